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
from fontTools.ttLib import TTFont, TTCollection, newTable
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

# gasp flags: hint (grid-fit) the outlines, and draw them with grey edges.
GASP_GRIDFIT, GASP_DOGRAY, GASP_SYMMETRIC_GRIDFIT, GASP_SYMMETRIC_SMOOTHING = 1, 2, 4, 8
# head flag: the face's instructions may change advance widths, so its
# text is set with the hinted whole-pixel advances; a face without it is
# set with its design widths scaled to the size.
HEAD_HINTED_ADVANCES = 1 << 4
# Up to this pixel size every face is hinted and drawn bi-level (no grey):
# the text sizes of the small window (7, 8, 9 and 10 px, the accent font's
# 6 and 10 px) then read as crisp pixel letters instead of grey smears.
BILEVEL_UP_TO = 10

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
        # follows the opening quote of a title set in the main face, both
        # from the title's left (tips list, tip reader) and centred on the
        # title's centre with as many spaces as the title is long (unlock
        # announcement). This face advances by its design widths (it does
        # not ask for hinted advances), so these widths scale evenly to the
        # accent sizes 10 and 6 px: a space of 0.63 em, and a note of
        # 0.28 em advance whose ink starts 0.3 em after the pen, put the
        # note into the gap in all three places at both sizes.
        "space_em": 0.63,
        "note_em": 0.28,
        "note_ink_em": 0.3,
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
        # Set like the main face, with hinted whole-pixel advances: the
        # short labels keep their even letter spacing at 8 and 10 px.
        "whole_pixel_advances": True,
    },
]

# Name ids that carry the face's own name and are rewritten; every other
# entry (copyright, version, trademark, maker, licence) is kept as it is.
RENAMED_IDS = {1, 2, 3, 4, 6, 16, 17, 18, 20, 21, 22, 25}
DROPPED_IDS = {10, 19}  # description and sample text name the old face


def load_face(face_entry):
    path = face_entry["source"]
    if not os.path.exists(path):
        sys.exit(f"font source missing: {path} (run tools/setup.sh)")
    if path.endswith(".ttc"):
        return TTCollection(path, lazy=True).fonts[face_entry["index"]]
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


def set_advance(font, codepoint, em_fraction, ink_em=None):
    """Sets a glyph's advance (in ems); with ink_em its outline is moved so
    that its ink starts that many ems after the pen."""
    glyph_name = font.getBestCmap()[codepoint]
    em = font["head"].unitsPerEm
    advance = round(em * em_fraction)
    _, lsb = font["hmtx"].metrics[glyph_name]
    if ink_em is not None and "glyf" in font:
        glyf = font["glyf"]
        glyph = glyf[glyph_name]
        glyph.recalcBounds(glyf)
        shift = round(em * ink_em) - glyph.xMin
        if glyph.isComposite():
            for comp in glyph.components:
                comp.x += shift
        else:
            glyph.coordinates.translate((shift, 0))
        glyph.recalcBounds(glyf)
        lsb = glyph.xMin
    font["hmtx"].metrics[glyph_name] = (advance, lsb)


def set_gasp(font):
    """Writes the face's rendering table: hinted and bi-level up to
    BILEVEL_UP_TO pixels, hinted and grey above."""
    gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {
        BILEVEL_UP_TO: GASP_GRIDFIT | GASP_SYMMETRIC_GRIDFIT,
        0xFFFF: GASP_GRIDFIT | GASP_DOGRAY | GASP_SYMMETRIC_GRIDFIT | GASP_SYMMETRIC_SMOOTHING,
    }
    font["gasp"] = gasp


def rename(font, face_entry):
    table = font["name"]
    family = face_entry["family"]
    typo_family = face_entry.get("typo_family")
    typo_sub = face_entry.get("typo_sub")
    version = table.getDebugName(5) or "Version 1.0"
    values = {
        1: family,
        2: "Regular",
        3: f"{face_entry['postscript']};{version}",
        4: family,
        6: face_entry["postscript"],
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
        for lang in face_entry["languages"]:
            table.setName(text, name_id, 3, 1, lang)
    table.names.sort(key=lambda n: (n.platformID, n.platEncID, n.langID, n.nameID))
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [face_entry["postscript"]]
        top = cff.topDictIndex[0]
        for key, text in (("FullName", face_entry["postscript"]), ("FamilyName", face_entry["postscript"])):
            if hasattr(top, key):
                setattr(top, key, text)
        if hasattr(top, "FDArray"):
            for fd in top.FDArray:
                if hasattr(fd, "FontName"):
                    fd.FontName = face_entry["postscript"]


def check_coverage(font, face_entry):
    """Stops the build when the face lacks a character the game needs."""
    cmap = font.getBestCmap()
    missing = [f"U+{c:04X}" for c in CHARS if c not in cmap]
    if missing:
        sys.exit(f"{face_entry['source']} lacks {' '.join(missing)}")


def build(face_entry, out_dir):
    font = load_face(face_entry)
    cut_down(font)
    add_ideographic_space(font)
    check_coverage(font, face_entry)
    if "space_em" in face_entry:
        set_advance(font, 0x20, face_entry["space_em"])
        set_advance(font, 0xA0, face_entry["space_em"])
    if "note_em" in face_entry:
        set_advance(font, NOTE, face_entry["note_em"], face_entry["note_ink_em"])
    set_gasp(font)
    if face_entry.get("whole_pixel_advances"):
        font["head"].flags |= HEAD_HINTED_ADVANCES
    rename(font, face_entry)
    if "DSIG" in font:
        del font["DSIG"]  # a signature of the old face no longer fits
    font["head"].created = FIXED_TIME
    font["head"].modified = FIXED_TIME
    font.recalcTimestamp = False
    out = os.path.join(out_dir, face_entry["out"])
    tmp = out + ".tmp"
    font.save(tmp, reorderTables=True)
    os.replace(tmp, out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--list":
        for face_entry in FONTS:
            print(face_entry["out"], face_entry["source"])
        return
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for face_entry in FONTS:
        build(face_entry, out_dir)


if __name__ == "__main__":
    main()
