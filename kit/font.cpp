// Fonts: TrueType/OpenType faces registered from archive memory, looked up
// by any family name in their name table, and text measured and drawn with
// FreeType's hinted glyphs into the framebuffer or an image. Each face says
// in its own tables how it is set at each size: grey or bi-level (gasp) and
// whole-pixel or scaled advances (head). Every glyph is rasterised once per
// face and pixel size and then cached, so drawing the same text every frame
// only blends pixels.
#include "kit/internal.hpp"
#include "kit/raster.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GASP_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace s3d {

namespace {

// The largest pixel size a font may have; larger asks give an empty font.
constexpr int32_t kMaxPixelSize = 1024;

// One rasterised glyph: its coverage bitmap and where it sits.
struct Glyph {
    int32_t left = 0;            // bitmap's left edge from the pen, pixels
    int32_t top = 0;             // bitmap's top edge above the baseline, pixels
    int32_t w = 0, h = 0;        // bitmap size, pixels
    int32_t advance = 0;         // pen advance, 1/64 pixel
    // Coverage values 0..255, rows top down, each row padded with zeros to
    // whole groups of 8 for the blit that blends 8 pixels at a time.
    std::vector<uint8_t> cov;
    int32_t stride8 = 0;         // coverages per padded row (w rounded up to a multiple of 8)
};

// A registered face at one pixel size, with its glyph cache.
struct SizedFace {
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // keeps the font file alive for FreeType
    FT_Face face = nullptr;
    int32_t size = 0;            // pixel size
    int32_t height = 0;          // line height, pixels
    int32_t baseline = 0;        // baseline below the line top, pixels
    int32_t missingAdvance = 0;  // advance of a character the face lacks, 1/64 pixel
    bool bilevel = false;        // glyphs drawn with full or no coverage (the face's gasp asks no grey here)
    bool scaledAdvances = false; // pen advances by the design widths scaled to the size, not whole pixels
    std::unordered_map<char32_t, Glyph> glyphs;
    std::array<const Glyph*, 256> latin{};  // glyphs of U+0000..U+00FF once looked up (nodes of `glyphs`)
};

// A font file's face as registered: its bytes, names and sized instances.
struct RegisteredFace {
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // the whole font file
    long index = 0;                                      // face index inside the file
    std::vector<String> families;  // family names (name ids 1, 16, 21, FreeType's own)
    std::vector<String> fullNames; // full names and "family subfamily" pairs
    std::map<int32_t, std::shared_ptr<SizedFace>> sizes;
};

// All registered faces; never destroyed, so fonts kept in static objects
// stay valid until the program ends.
struct Registry {
    std::mutex mutex;
    FT_Library library = nullptr;
    bool libraryFailed = false;
    std::vector<std::unique_ptr<RegisteredFace>> faces;
    uint64_t rasterCount = 0;    // glyphs rasterised so far
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

FT_Library library(Registry& r) {
    if (!r.library && !r.libraryFailed) {
        if (FT_Init_FreeType(&r.library) != 0) {
            r.library = nullptr;
            r.libraryFailed = true;
        }
    }
    return r.library;
}

// Mac Roman bytes 0x80..0xFF as Unicode.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Decodes one name-table string; false for encodings we cannot read.
bool decodeName(const FT_SfntName& n, String& out) {
    out.clear();
    const bool utf16 = n.platform_id == TT_PLATFORM_APPLE_UNICODE ||
                       n.platform_id == TT_PLATFORM_ISO ||
                       (n.platform_id == TT_PLATFORM_MICROSOFT &&
                        (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_UCS_4 ||
                         n.encoding_id == TT_MS_ID_SYMBOL_CS));
    if (utf16) {
        for (FT_UInt i = 0; i + 1 < n.string_len; i += 2)
            out.push_back(char16_t((n.string[i] << 8) | n.string[i + 1]));
    } else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN) {
        for (FT_UInt i = 0; i < n.string_len; ++i) {
            const uint8_t b = n.string[i];
            out.push_back(b < 0x80 ? char16_t(b) : kMacRoman[b - 0x80]);
        }
    } else {
        return false;
    }
    // Some fonts pad their names with NULs.
    while (!out.empty() && out.back() == 0) out.pop_back();
    return !out.empty();
}

void addUnique(std::vector<String>& list, const String& s) {
    if (!s.empty() && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

// Reads every family, subfamily and full name of the face, in every
// platform, encoding and language it carries.
void readNames(FT_Face face, RegisteredFace& rf) {
    struct Group { String family, subfamily, typoFamily, typoSubfamily; };
    std::map<std::tuple<int, int, int>, Group> groups;  // by platform, encoding, language
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n{};
        if (FT_Get_Sfnt_Name(face, i, &n) != 0) continue;
        String s;
        if (!decodeName(n, s)) continue;
        Group& g = groups[{n.platform_id, n.encoding_id, n.language_id}];
        switch (n.name_id) {
            case TT_NAME_ID_FONT_FAMILY: g.family = s; addUnique(rf.families, s); break;
            case TT_NAME_ID_FONT_SUBFAMILY: g.subfamily = s; break;
            case TT_NAME_ID_FULL_NAME: addUnique(rf.fullNames, s); break;
            case TT_NAME_ID_TYPOGRAPHIC_FAMILY: g.typoFamily = s; addUnique(rf.families, s); break;
            case TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY: g.typoSubfamily = s; break;
            case TT_NAME_ID_WWS_FAMILY: addUnique(rf.families, s); break;
            default: break;
        }
    }
    for (const auto& [key, g] : groups) {
        if (!g.family.empty() && !g.subfamily.empty()) addUnique(rf.fullNames, g.family + u" " + g.subfamily);
        if (!g.typoFamily.empty() && !g.typoSubfamily.empty())
            addUnique(rf.fullNames, g.typoFamily + u" " + g.typoSubfamily);
    }
    if (face->family_name) {
        String s;
        for (const char* p = face->family_name; *p; ++p) s.push_back(char16_t(uint8_t(*p)));
        addUnique(rf.families, s);
    }
}

bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x20000;
}

// The pen advance of the glyph just loaded into the slot, 1/64 pixel: its
// design width scaled to the size, or its hinted whole-pixel advance.
int32_t penAdvance(const SizedFace& sf, FT_GlyphSlot slot) {
    return sf.scaledAdvances ? int32_t((slot->linearHoriAdvance + 512) >> 10) : int32_t(slot->advance.x);
}

// Loads, rasterises and caches the glyph of one character. The caller
// holds the registry's lock.
const Glyph& glyphFor(SizedFace& sf, char32_t cp) {
    auto it = sf.glyphs.find(cp);
    if (it != sf.glyphs.end()) return it->second;
    Glyph g;
    if (cp < 0x20 || cp == 0x7F) {
        // Control characters take no room.
    } else if (const FT_UInt index = FT_Get_Char_Index(sf.face, cp); index == 0) {
        // Missing in this face: nothing is drawn, but the text keeps its room.
        g.advance = isWide(cp) ? sf.size * 64 : sf.missingAdvance;
    } else {
        FT_Error err = FT_Load_Glyph(sf.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        if (err != 0) err = FT_Load_Glyph(sf.face, index, FT_LOAD_DEFAULT);
        if (err == 0) {
            FT_GlyphSlot slot = sf.face->glyph;
            // The advance comes from the normal load, so a bi-level size
            // sets its text exactly where the grey one would.
            g.advance = penAdvance(sf, slot);
            FT_Render_Mode mode = FT_RENDER_MODE_NORMAL;
            if (sf.bilevel && slot->format == FT_GLYPH_FORMAT_OUTLINE &&
                FT_Load_Glyph(sf.face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) == 0)
                mode = FT_RENDER_MODE_MONO;  // stems hinted for, and snapped to, whole pixels
            if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
                ++registry().rasterCount;
                err = FT_Render_Glyph(slot, mode);
            }
            const FT_Bitmap& bm = slot->bitmap;
            const bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
            const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
            if (err == 0 && (gray || mono) && bm.width > 0 && bm.rows > 0 && bm.buffer) {
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.w = int32_t(bm.width);
                g.h = int32_t(bm.rows);
                g.stride8 = (g.w + 7) / 8 * 8;
                g.cov.assign(size_t(g.stride8) * size_t(g.h), 0);
                const int maxGray = gray && bm.num_grays > 1 ? bm.num_grays - 1 : 255;
                for (int32_t y = 0; y < g.h; ++y) {
                    const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
                    uint8_t* out = g.cov.data() + size_t(y) * size_t(g.stride8);
                    for (int32_t x = 0; x < g.w; ++x) {
                        if (mono) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                        else out[x] = maxGray == 255 ? row[x] : uint8_t(std::min(255, row[x] * 255 / maxGray));
                    }
                }
            }
        } else {
            g.advance = sf.missingAdvance;
        }
    }
    return sf.glyphs.emplace(cp, std::move(g)).first->second;
}

std::shared_ptr<SizedFace> makeSized(Registry& r, RegisteredFace& rf, int32_t size) {
    auto found = rf.sizes.find(size);
    if (found != rf.sizes.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library(r), rf.bytes->data(), FT_Long(rf.bytes->size()), rf.index, &face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto sf = std::make_shared<SizedFace>();
    sf->bytes = rf.bytes;
    sf->face = face;
    sf->size = size;
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
        const double scale = double(size) / double(face->units_per_EM);
        sf->height = int32_t(std::lround(double(face->ascender - face->descender) * scale));
        sf->baseline = int32_t(std::lround(double(face->ascender) * scale));
    } else {
        sf->height = int32_t((face->size->metrics.ascender - face->size->metrics.descender + 32) >> 6);
        sf->baseline = int32_t((face->size->metrics.ascender + 32) >> 6);
    }
    // The face's gasp table may ask for no grey at this size: its glyphs
    // are then hinted for and drawn as whole pixels.
    const FT_Int gasp = FT_Get_Gasp(face, FT_UInt(size));
    sf->bilevel = gasp != FT_GASP_NO_TABLE && (gasp & FT_GASP_DO_GRAY) == 0;
    // A TrueType face whose instructions may change advance widths (head
    // flag bit 4) keeps its hinted whole-pixel advances; any other face
    // advances by its design widths, so its spacing scales evenly.
    const TT_Header* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    sf->scaledAdvances = head && FT_IS_SCALABLE(face) && (head->Flags & 0x10) == 0;
    // A missing character takes the room of the face's "missing" glyph,
    // or half an em when that glyph has none.
    sf->missingAdvance = size * 32;
    if (FT_Load_Glyph(face, 0, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 && face->glyph->advance.x > 0)
        sf->missingAdvance = penAdvance(*sf, face->glyph);
    rf.sizes.emplace(size, sf);
    return sf;
}

// Decodes the next code point of UTF-16 text; lone surrogates become U+FFFD.
char32_t nextCodePoint(const String& text, size_t& i) {
    const char16_t u = text[i++];
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
        return 0xFFFD;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return 0xFFFD;
    return u;
}

// A pixel coordinate from a drawing position, kept in a safe range.
int32_t toPixel(double v) {
    if (!std::isfinite(v)) return std::numeric_limits<int32_t>::min() / 2;
    return int32_t(std::floor(std::clamp(v, -1.0e9, 1.0e9) + 0.5));
}

// Source-over onto a pixel of any alpha; for an opaque destination this is
// exactly the kit's framebuffer formula.
inline void blendOver(Color& d, const Color& c, uint32_t a) {
    if (d.a == 255) {
        d.r = uint8_t((c.r * a + d.r * (255 - a) + 127) / 255);
        d.g = uint8_t((c.g * a + d.g * (255 - a) + 127) / 255);
        d.b = uint8_t((c.b * a + d.b * (255 - a) + 127) / 255);
        return;
    }
    const uint32_t rest = d.a * (255 - a);                  // destination weight, 0..65025
    const uint32_t outA255 = a * 255 + rest;                // out alpha times 255
    if (outA255 == 0) return;
    d.r = uint8_t((c.r * a * 255 + d.r * rest + outA255 / 2) / outA255);
    d.g = uint8_t((c.g * a * 255 + d.g * rest + outA255 / 2) / outA255);
    d.b = uint8_t((c.b * a * 255 + d.b * rest + outA255 / 2) / outA255);
    d.a = uint8_t((outA255 + 127) / 255);
}

// The glyph of a character from the face's cache, the first 256 code
// points without a hash lookup.
const Glyph& cachedGlyph(SizedFace& sf, char32_t cp) {
    if (cp >= sf.latin.size()) return glyphFor(sf, cp);
    const Glyph*& g = sf.latin[cp];
    if (!g) g = &glyphFor(sf, cp);
    return *g;
}

// Lays the text out and composites every glyph into dst. A glyph whose
// rows lie wholly inside dst, with room for their groups of 8, is blended
// 8 pixels at a time (the same formula) where those are opaque; any other
// pixel one by one. Each pixel of a glyph is in one group, so the order of
// the two does not matter.
void renderText(SizedFace& sf, Image& dst, const String& text, Vec2 topLeft, Color c, double lineSpacing) {
    if (c.a == 0 || dst.isEmpty() || text.empty()) return;
    const int32_t dw = dst.width(), dh = dst.height();
    const int32_t x0 = toPixel(topLeft.x);
    Color* px = dst.data();
    const detail::SolidColour solid = detail::makeSolid(c);
    // per group of 8 of a glyph: left to the pixel-by-pixel blend (kept
    // between calls; every caller holds the registry's lock)
    static std::vector<uint8_t> skipped;
    auto blendPixels = [&](Color* row, const uint8_t* cov, int32_t from, int32_t to) {
        for (int32_t x = from; x < to; ++x) {
            const uint32_t a = detail::div255(c.a * cov[x] + 127);
            if (a != 0) blendOver(row[x], c, a);
        }
    };
    int line = 0;
    int32_t pen = 0;  // 1/64 pixel
    int32_t baseY = toPixel(topLeft.y) + sf.baseline;
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = nextCodePoint(text, i);
        if (cp == u'\n') {
            ++line;
            pen = 0;
            baseY = toPixel(topLeft.y + double(line) * double(sf.height) * lineSpacing) + sf.baseline;
            continue;
        }
        const Glyph& g = cachedGlyph(sf, cp);
        if (!g.cov.empty()) {
            const int32_t gx = x0 + ((pen + 32) >> 6) + g.left;
            const int32_t gy = baseY - g.top;
            const int32_t xa = std::max(0, -gx), xb = std::min(g.w, dw - gx);
            const int32_t ya = std::max(0, -gy), yb = std::min(g.h, dh - gy);
            // whole rows with room for their groups of 8: groups over opaque
            // pixels all at once, the others (flagged) pixel by pixel
            const bool inGroups = xa == 0 && ya < yb && int64_t(gx) + g.stride8 <= dw;
            const uint8_t* cov = g.cov.data();
            if (inGroups) {
                const int32_t groups = g.stride8 / 8;
                skipped.resize(size_t(groups) * size_t(yb - ya));
                uint8_t* first = reinterpret_cast<uint8_t*>(px + size_t(gy + ya) * size_t(dw) + gx);
                if (detail::blendGlyphRows(first, size_t(dw) * 4, cov + size_t(ya) * size_t(g.stride8), g.stride8,
                                           yb - ya, solid, skipped.data()) != 0) {
                    for (int32_t y = ya; y < yb; ++y)
                        for (int32_t k = 0; k < groups; ++k)
                            if (skipped[size_t(y - ya) * size_t(groups) + size_t(k)])
                                blendPixels(px + size_t(gy + y) * size_t(dw) + gx, cov + size_t(y) * size_t(g.stride8),
                                            8 * k, std::min(g.w, 8 * k + 8));
                }
            } else {
                for (int32_t y = ya; y < yb; ++y)
                    blendPixels(px + size_t(gy + y) * size_t(dw) + gx, cov + size_t(y) * size_t(g.stride8), xa, xb);
            }
        }
        pen += g.advance;
    }
}

RectF measure(SizedFace& sf, const String& text, double lineSpacing) {
    int64_t widest = 0, pen = 0;
    int lines = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = nextCodePoint(text, i);
        if (cp == u'\n') {
            widest = std::max(widest, pen);
            pen = 0;
            ++lines;
            continue;
        }
        pen += cachedGlyph(sf, cp).advance;
    }
    widest = std::max(widest, pen);
    return RectF{0.0, 0.0, double((widest + 32) >> 6), double(sf.height) * (1.0 + double(lines - 1) * lineSpacing)};
}

}  // namespace

struct Font::Impl {
    std::shared_ptr<SizedFace> face;  // shared with every font of this face and size
};

bool registerFont(const ArchivedFileReader& file) {
    if (!file.isOpen() || file.size() == 0) return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!library(r)) return false;
    // The game registers its fonts anew on every pass: the same file again
    // is already there and keeps its glyph cache.
    for (const auto& rf : r.faces) {
        if (rf->bytes->size() == file.size() && std::equal(rf->bytes->begin(), rf->bytes->end(), file.data()))
            return true;
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(file.data(), file.data() + file.size());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(r.library, bytes->data(), FT_Long(bytes->size()), 0, &face) != 0) return false;
    const long faceCount = std::max<long>(1, face->num_faces);
    bool any = false;
    for (long index = 0; index < faceCount; ++index) {
        if (index > 0 && FT_New_Memory_Face(r.library, bytes->data(), FT_Long(bytes->size()), index, &face) != 0)
            continue;
        auto rf = std::make_unique<RegisteredFace>();
        rf->bytes = bytes;
        rf->index = index;
        readNames(face, *rf);
        FT_Done_Face(face);
        r.faces.push_back(std::move(rf));
        any = true;
    }
    return any;
}

Font::Font(int32_t pixelSize, const String& family) : size_(pixelSize) {
    if (pixelSize <= 0 || pixelSize > kMaxPixelSize || family.empty()) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Best match first: a family name, then a full name or "family style",
    // then a family name that contains the asked one.
    RegisteredFace* chosen = nullptr;
    auto pick = [&](auto matches) {
        for (const auto& rf : r.faces)
            if (!chosen && matches(*rf)) chosen = rf.get();
    };
    auto has = [&](const std::vector<String>& names) {
        return std::find(names.begin(), names.end(), family) != names.end();
    };
    pick([&](const RegisteredFace& rf) { return has(rf.families); });
    pick([&](const RegisteredFace& rf) { return has(rf.fullNames); });
    pick([&](const RegisteredFace& rf) {
        return std::any_of(rf.families.begin(), rf.families.end(),
                           [&](const String& n) { return n.find(family) != String::npos; });
    });
    if (!chosen) return;
    if (auto sf = makeSized(r, *chosen, pixelSize)) {
        impl_ = std::make_shared<Impl>();
        impl_->face = std::move(sf);
    }
}

int32_t Font::height() const { return impl_ ? impl_->face->height : 0; }

RectF Font::region(const String& text, double lineSpacing) const {
    if (!impl_) return RectF{};
    std::lock_guard lock(registry().mutex);
    return measure(*impl_->face, text, lineSpacing);
}

void Font::draw(const String& text, Vec2 topLeft, Color c, double lineSpacing) const {
    if (!impl_) return;
    std::lock_guard lock(registry().mutex);
    renderText(*impl_->face, detail::framebuffer(), text, topLeft, c, lineSpacing);
}

void Font::drawCentered(const String& text, Vec2 center, Color c, double lineSpacing) const {
    if (!impl_) return;
    std::lock_guard lock(registry().mutex);
    const RectF r = measure(*impl_->face, text, lineSpacing);
    renderText(*impl_->face, detail::framebuffer(), text, Vec2{center.x - r.w / 2.0, center.y - r.h / 2.0}, c,
               lineSpacing);
}

void Font::drawToImage(Image& dst, const String& text, Vec2 topLeft, Color c, double lineSpacing) const {
    if (!impl_) return;
    std::lock_guard lock(registry().mutex);
    renderText(*impl_->face, dst, text, topLeft, c, lineSpacing);
}

namespace detail {

uint64_t fontRasterCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.rasterCount;
}

}  // namespace detail

}  // namespace s3d
