"""Builds the game's three font files from faces of Debian font packages.

Each face is cut down to the characters the game's texts use, renamed to
the family the game asks for, and written with fixed timestamps so that
the same sources always give the same bytes.

Usage: build_fonts.py OUT_DIR    builds the three files into OUT_DIR
       build_fonts.py --list     prints each output name and its source face
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection
from fontTools.ttLib.tables._g_l_y_f import Glyph

# Characters every face keeps: printable ASCII, Latin-1, the typographic
# marks of the German texts, the multiplication sign, the note and the
# ideographic space of the yes/no prompt.
CHARS = (
    list(range(0x20, 0x7F))
    + list(range(0xA0, 0x100))
    + [0x152, 0x153,
       0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
       0x2022, 0x2026, 0x2039, 0x203A, 0x20AC, 0x266A, 0x3000]
)
IDEOGRAPHIC_SPACE = 0x3000
NOTE = 0x266A

# Fixed dates (seconds since 1904-01-01) for head.created and head.modified.
FIXED_TIME = 3786825600  # 2024-01-01

# One entry per file: where the face comes from and what it becomes.
FONTS = [
    {
        "out": "GEMELLI_.ttf",
        "source": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "index": 0,
        "family": "Gemelli",
        "postscript": "Gemelli-Regular",
        "languages": (0x409,),
    },
    {
        "out": "YomogiFont.ttf",
        "source": "/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf",
        "index": 0,
        "family": "よもぎフォント",
        "postscript": "YomogiFont-Regular",
        "languages": (0x409, 0x411),
        # The game draws "   ♪" in this face over the four-space gap that
        # follows the opening quote of a title set in the main face: a space
        # of 0.6 em and a note 0.62 em wide put the note into that gap.
        "space_em": 0.6,
        "note_em": 0.62,
    },
    {
        "out": "GenShinGothic-Normal.ttf",
        "source": "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "index": 0,  # the Japanese face of the collection
        "family": "源真ゴシック Normal",
        "typo_family": "源真ゴシック",
        "typo_sub": "Normal",
        "postscript": "GenShinGothic-Normal",
        "languages": (0x409, 0x411),
    },
]

# Name ids that carry the face's own name and are rewritten; every other
# entry (copyright, version, trademark, maker, licence) is kept as it is.
RENAMED_IDS = {1, 2, 3, 4, 6, 16, 17, 18, 20, 21, 22, 25}
DROPPED_IDS = {10, 19}  # description and sample text name the old face


def load_face(spec):
    path = spec["source"]
    if not os.path.exists(path):
        sys.exit(f"font source missing: {path} (run tools/setup.sh)")
    if path.endswith(".ttc"):
        return TTCollection(path, lazy=True).fonts[spec["index"]]
    return TTFont(path, lazy=True)


def cut_down(font):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    options.layout_features = ["kern", "liga", "ccmp", "locl", "mark", "mkmk"]
    sub = subset.Subsetter(options)
    sub.populate(unicodes=CHARS)
    sub.subset(font)


def add_ideographic_space(font):
    """Gives a face without U+3000 an empty glyph one em wide for it."""
    cmap_tables = [t for t in font["cmap"].tables if t.isUnicode()]
    if any(IDEOGRAPHIC_SPACE in t.cmap for t in cmap_tables):
        return
    name = "uni3000"
    em = font["head"].unitsPerEm
    order = font.getGlyphOrder() + [name]
    font.setGlyphOrder(order)
    if "glyf" in font:
        glyph = Glyph()
        glyph.numberOfContours = 0
        font["glyf"].glyphs[name] = glyph
        font["glyf"].glyphOrder = order
    font["hmtx"].metrics[name] = (em, 0)
    font["maxp"].numGlyphs = len(order)
    for t in cmap_tables:
        t.cmap[IDEOGRAPHIC_SPACE] = name


def set_advance(font, codepoint, em_fraction, centre_ink=False):
    """Sets a glyph's advance (in ems); with centre_ink its outline is
    moved so the ink sits in the middle of the new advance."""
    glyph_name = font.getBestCmap()[codepoint]
    em = font["head"].unitsPerEm
    advance = round(em * em_fraction)
    _, lsb = font["hmtx"].metrics[glyph_name]
    if centre_ink and "glyf" in font:
        glyf = font["glyf"]
        glyph = glyf[glyph_name]
        glyph.recalcBounds(glyf)
        ink = glyph.xMax - glyph.xMin
        shift = (advance - ink) // 2 - glyph.xMin
        if glyph.isComposite():
            for comp in glyph.components:
                comp.x += shift
        else:
            glyph.coordinates.translate((shift, 0))
        glyph.recalcBounds(glyf)
        lsb = glyph.xMin
    font["hmtx"].metrics[glyph_name] = (advance, lsb)


def rename(font, spec):
    table = font["name"]
    family = spec["family"]
    typo_family = spec.get("typo_family")
    typo_sub = spec.get("typo_sub")
    version = table.getDebugName(5) or "Version 1.0"
    values = {
        1: family,
        2: "Regular",
        3: f"{spec['postscript']};{version}",
        4: family,
        6: spec["postscript"],
    }
    if typo_family:
        values[16] = typo_family
        values[17] = typo_sub
    table.names = [n for n in table.names
                   if n.nameID not in RENAMED_IDS and n.nameID not in DROPPED_IDS
                   and n.platformID == 3]
    for name_id, text in values.items():
        # A Japanese-named face gets the same names as English and Japanese
        # records, so it is found by them whatever language a lookup prefers.
        for lang in spec["languages"]:
            table.setName(text, name_id, 3, 1, lang)
    table.names.sort(key=lambda n: (n.platformID, n.platEncID, n.langID, n.nameID))
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [spec["postscript"]]
        top = cff.topDictIndex[0]
        for key, text in (("FullName", spec["postscript"]), ("FamilyName", spec["postscript"])):
            if hasattr(top, key):
                setattr(top, key, text)
        if hasattr(top, "FDArray"):
            for fd in top.FDArray:
                if hasattr(fd, "FontName"):
                    fd.FontName = spec["postscript"]


def check_coverage(font, spec):
    """Stops the build when the face lacks a character the game needs."""
    cmap = font.getBestCmap()
    missing = [f"U+{c:04X}" for c in CHARS if c not in cmap]
    if missing:
        sys.exit(f"{spec['source']} lacks {' '.join(missing)}")


def build(spec, out_dir):
    font = load_face(spec)
    cut_down(font)
    add_ideographic_space(font)
    check_coverage(font, spec)
    if "space_em" in spec:
        set_advance(font, 0x20, spec["space_em"])
        set_advance(font, 0xA0, spec["space_em"])
    if "note_em" in spec:
        set_advance(font, NOTE, spec["note_em"], centre_ink=True)
    rename(font, spec)
    if "DSIG" in font:
        del font["DSIG"]  # a signature of the old face no longer fits
    font["head"].created = FIXED_TIME
    font["head"].modified = FIXED_TIME
    font.recalcTimestamp = False
    out = os.path.join(out_dir, spec["out"])
    tmp = out + ".tmp"
    font.save(tmp, reorderTables=True)
    os.replace(tmp, out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--list":
        for spec in FONTS:
            print(spec["out"], spec["source"])
        return
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for spec in FONTS:
        build(spec, out_dir)


if __name__ == "__main__":
    main()
