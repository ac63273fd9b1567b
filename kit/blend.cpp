// The row blending loops of the kit's drawing: source-over of prepared
// texture rows, of one colour at its alpha (fills) and of one colour
// through a coverage row (shadows, glyphs). On x86-64 processors with AVX2
// they blend 8 pixels at a time in 16-bit lanes; elsewhere a plain loop
// does the same. Both compute the same integers, so the pixels never
// depend on the machine.
#include "kit/raster.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TOLVANE_AVX2 1
#endif

namespace s3d::detail {

namespace {

static_assert(std::endian::native == std::endian::little, "pixel words assume little-endian RGBA");

// ------------------------------------------------------------ plain loops

// x / 255 rounded down on 16-bit lanes (x <= 65534).
inline uint16_t div255u16(uint16_t x) { return uint16_t(uint16_t(x + 1 + (x >> 8)) >> 8); }

// One channel: (s * a + d * (255 - a) + 127) / 255.
inline uint8_t over(uint32_t s, uint32_t d, uint32_t a) { return uint8_t(div255(s * a + d * (255 - a) + 127)); }

// Pixel p (RGBA bytes, opaque) under colour bytes s at alpha a; alpha stays 255.
inline void overPixel(uint8_t* p, const uint8_t* s, uint32_t a)
{
    p[0] = over(s[0], p[0], a);
    p[1] = over(s[1], p[1], a);
    p[2] = over(s[2], p[2], a);
}

void blendWordsPlain(uint8_t* dst, const uint32_t* words, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint8_t s[4];
        std::memcpy(s, words + i, 4);
        if (s[3] != 0)
            overPixel(dst + size_t(i) * 4, s, s[3]);
    }
}

void blendConstPlain(uint8_t* dst, int32_t n, const SolidColour& s)
{
    for (int32_t i = 0; i < n; ++i)
        overPixel(dst + size_t(i) * 4, s.bytes, s.c.a);
}

void blendCoverPlain(uint8_t* dst, const uint8_t* cover, int32_t n, const SolidColour& s)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t a = div255(cover[i] * s.c.a + 127);
        if (a != 0)
            overPixel(dst + size_t(i) * 4, s.bytes, a);
    }
}

// ------------------------------------------------------------ AVX2 loops

#ifdef TOLVANE_AVX2

const bool kHasAvx2 = [] {
    __builtin_cpu_init();   // this runs before main: the processor's features are not read yet
    return __builtin_cpu_supports("avx2") != 0;
}();

#define TOLVANE_TARGET __attribute__((target("avx2"), always_inline)) inline

// x / 255 rounded down in 16-bit lanes: (x * 0x8081) >> 23 is exact for
// every 16-bit x.
TOLVANE_TARGET __m256i div255x(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(int16_t(0x8081))), 7);
}

// 8 pixels: colour bytes (alpha bytes 255) over the bytes d, each byte at
// the alpha in the same byte of a4; the colour comes widened to 16-bit
// lanes, sl and sh as the low and high halves unpack it. Unpacking and
// packing within 128-bit lanes keep the byte order.
TOLVANE_TARGET __m256i over8w(__m256i sl, __m256i sh, __m256i a4, __m256i d)
{
    const __m256i z = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255), c127 = _mm256_set1_epi16(127);
    const __m256i al = _mm256_unpacklo_epi8(a4, z), ah = _mm256_unpackhi_epi8(a4, z);
    const __m256i xl = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(sl, al),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), _mm256_sub_epi16(c255, al))),
        c127);
    const __m256i xh = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(sh, ah),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), _mm256_sub_epi16(c255, ah))),
        c127);
    return _mm256_packus_epi16(div255x(xl), div255x(xh));
}

// The same with the colour bytes s as they are.
TOLVANE_TARGET __m256i over8(__m256i s, __m256i a4, __m256i d)
{
    const __m256i z = _mm256_setzero_si256();
    return over8w(_mm256_unpacklo_epi8(s, z), _mm256_unpackhi_epi8(s, z), a4, d);
}

// Each pixel's alpha byte copied into all four of its bytes.
TOLVANE_TARGET __m256i spreadAlpha(__m256i w)
{
    const __m256i pick = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,
                                          3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    return _mm256_shuffle_epi8(w, pick);
}

// Each pixel's coverage byte (8 at m) as alpha (m * ca + 127) / 255, spread
// over the pixel's four bytes.
TOLVANE_TARGET __m256i coverAlpha(const uint8_t* m, __m256i ca)
{
    const __m256i m32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
    const __m256i a = div255x(_mm256_add_epi16(_mm256_mullo_epi16(m32, ca), _mm256_set1_epi32(127)));
    const __m256i pick = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12,
                                          0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    return _mm256_shuffle_epi8(a, pick);
}

TOLVANE_TARGET __m256i load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
TOLVANE_TARGET void store8(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// Lanes [0, count) of 8 set, for the masked loads and stores of a span's end.
TOLVANE_TARGET __m256i firstLanes(int32_t count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

#undef TOLVANE_TARGET
#define TOLVANE_LOOP __attribute__((target("avx2")))

// Runs BLOCK(p, i, count) on every 8 pixels of a span, the last short
// group on a copy (read and written back with masks, so that no pixel
// past the span is touched; BLOCK reads no source beyond `count`).
#define TOLVANE_FOR_EIGHTS(dst, n, BLOCK)                                                         \
    do {                                                                                          \
        int32_t i_ = 0;                                                                           \
        for (; i_ + 8 <= (n); i_ += 8)                                                            \
            BLOCK((dst) + size_t(i_) * 4, i_, 8);                                                 \
        if (i_ < (n)) {                                                                           \
            const __m256i lanes_ = firstLanes((n) - i_);                                          \
            int* at_ = reinterpret_cast<int*>((dst) + size_t(i_) * 4);                            \
            alignas(32) uint8_t tmp_[32];                                                         \
            store8(tmp_, _mm256_maskload_epi32(at_, lanes_));                                     \
            BLOCK(tmp_, i_, (n) - i_);                                                            \
            _mm256_maskstore_epi32(at_, lanes_, load8(tmp_));                                     \
        }                                                                                         \
    } while (0)

TOLVANE_LOOP void blendPreparedAvx2(uint8_t* dst, const uint32_t* words, const uint8_t* kinds, int32_t n)
{
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xff000000u));
    const int32_t blocks = (n + kBlock - 1) / kBlock;
    for (int32_t k = 0; k < blocks;) {
        const int32_t i = k * kBlock;
        if (kinds[k] == 0) {
            ++k;
            continue;
        }
        if (kinds[k] == 1) {   // a run of opaque blocks is one copy
            int32_t end = k + 1;
            while (end < blocks && kinds[end] == 1)
                ++end;
            std::memcpy(dst + size_t(i) * 4, words + i, size_t(std::min(n, end * kBlock) - i) * 4);
            k = end;
            continue;
        }
        // mixed: the words are padded to whole blocks, so 8 can always be read
        for (int32_t j = i; j < i + kBlock && j < n; j += 8) {
            const __m256i w = load8(words + j);
            uint8_t* p = dst + size_t(j) * 4;
            if (j + 8 <= n) {
                store8(p, over8(_mm256_or_si256(w, opaque), spreadAlpha(w), load8(p)));
            } else {   // the row's end: masked, so that no pixel past it is touched
                const __m256i lanes = firstLanes(n - j);
                int* at = reinterpret_cast<int*>(p);
                const __m256i d = _mm256_maskload_epi32(at, lanes);
                _mm256_maskstore_epi32(at, lanes, over8(_mm256_or_si256(w, opaque), spreadAlpha(w), d));
            }
        }
        ++k;
    }
}

TOLVANE_LOOP void blendConstAvx2(uint8_t* dst, int32_t n, const SolidColour& s)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i bytes = load8(s.bytes);
    const __m256i a = _mm256_set1_epi16(s.c.a), inv = _mm256_set1_epi16(int16_t(255 - s.c.a));
    const __m256i c127 = _mm256_set1_epi16(127);
    const __m256i termL = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(bytes, z), a), c127);
    const __m256i termH = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(bytes, z), a), c127);
#define BLOCK(p, i, count)                                                                           \
    do {                                                                                             \
        const __m256i d = load8(p);                                                                  \
        const __m256i xl = _mm256_add_epi16(termL, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), inv)); \
        const __m256i xh = _mm256_add_epi16(termH, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), inv)); \
        store8((p), _mm256_packus_epi16(div255x(xl), div255x(xh)));                                  \
    } while (0)
    TOLVANE_FOR_EIGHTS(dst, n, BLOCK);
#undef BLOCK
}

TOLVANE_LOOP void blendCoverAvx2(uint8_t* dst, const uint8_t* cover, int32_t n, const SolidColour& s)
{
    const __m256i bytes = load8(s.bytes), z = _mm256_setzero_si256();
    const __m256i sl = _mm256_unpacklo_epi8(bytes, z), sh = _mm256_unpackhi_epi8(bytes, z);
    const __m256i ca = _mm256_set1_epi32(s.c.a);
#define BLOCK(p, i, count)                                                          \
    do {                                                                            \
        const uint8_t* m = cover + (i);                                             \
        uint64_t m_ = 0;                                                            \
        if ((count) < 8) {                                                          \
            for (int32_t k_ = 0; k_ < (count); ++k_)                                \
                m_ |= uint64_t(m[k_]) << (8 * k_);                                  \
            m = reinterpret_cast<const uint8_t*>(&m_);                              \
        }                                                                           \
        const __m256i a4 = coverAlpha(m, ca);                                       \
        if (!_mm256_testz_si256(a4, a4))                                            \
            store8((p), over8w(sl, sh, a4, load8(p)));                              \
    } while (0)
    TOLVANE_FOR_EIGHTS(dst, n, BLOCK);
#undef BLOCK
}

TOLVANE_LOOP int32_t blendGlyphAvx2(uint8_t* dst, size_t stride, const uint8_t* cover, int32_t stride8, int32_t rows,
                                    const SolidColour& s, uint8_t* skipped)
{
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xff000000u));
    const __m256i bytes = load8(s.bytes), z = _mm256_setzero_si256();
    const __m256i sl = _mm256_unpacklo_epi8(bytes, z), sh = _mm256_unpackhi_epi8(bytes, z);
    const __m256i ca = _mm256_set1_epi32(s.c.a);
    int32_t left = 0;
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = dst + size_t(y) * stride;
        const uint8_t* m = cover + size_t(y) * size_t(stride8);
        for (int32_t x = 0; x < stride8; x += 8) {
            const __m256i d = load8(row + size_t(x) * 4);
            const bool isOpaque = _mm256_testc_si256(d, opaque);
            skipped[y * (stride8 / 8) + x / 8] = !isOpaque;
            left += !isOpaque;
            if (isOpaque)
                store8(row + size_t(x) * 4, over8w(sl, sh, coverAlpha(m + x, ca), d));
        }
    }
    return left;
}

// The kind of each block of 16 words: 0 all clear, 1 all opaque, 2 mixed.
TOLVANE_LOOP void classifyAvx2(const uint32_t* words, uint8_t* kinds, int32_t blocks)
{
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xff000000u));
    for (int32_t k = 0; k < blocks; ++k) {
        const __m256i a = load8(words + size_t(k) * kBlock), b = load8(words + size_t(k) * kBlock + 8);
        const bool clear = _mm256_testz_si256(_mm256_or_si256(a, b), alpha);
        const bool opaque = _mm256_testc_si256(_mm256_and_si256(a, b), alpha);
        kinds[k] = clear ? 0 : (opaque ? 1 : 2);
    }
}

// words[i] = px[cols[i]] for n pixels.
TOLVANE_LOOP void gatherAvx2(uint32_t* words, const Color* px, const int32_t* cols, int32_t n)
{
    const int* base = reinterpret_cast<const int*>(px);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        store8(words + i, _mm256_i32gather_epi32(base, load8(cols + i), 4));
    for (; i < n; ++i)
        std::memcpy(&words[i], px + cols[i], 4);
}

#undef TOLVANE_LOOP
#undef TOLVANE_FOR_EIGHTS

#else
constexpr bool kHasAvx2 = false;
#endif

}  // namespace

void prepareRowInto(uint32_t* words, uint8_t* kinds, const Color* px, const int32_t* cols, int32_t n, Color tint)
{
    n = std::max(0, n);
    const int32_t blocks = (n + kBlock - 1) / kBlock;
    const size_t padded = size_t(blocks) * kBlock;
    // first the plain copy (or gather), then the tint and the block kinds
    if (cols) {
#ifdef TOLVANE_AVX2
        if (kHasAvx2)
            gatherAvx2(words, px, cols, n);
        else
#endif
            for (int32_t i = 0; i < n; ++i)
                std::memcpy(&words[i], px + cols[i], 4);
    } else if (n > 0) {
        std::memcpy(words, px, size_t(n) * 4);
    }
    for (size_t i = size_t(n); i < padded; ++i)
        words[i] = 0;   // the padding is clear
    if (!(tint == Color(255, 255, 255, 255))) {
        // whole blocks (the padding stays clear), each in 16-bit lanes with a
        // fixed trip count, so that g++ -O2 turns the loop into vector code
        uint8_t* b = reinterpret_cast<uint8_t*>(words);
        const uint8_t chan[4] = {tint.r, tint.g, tint.b, tint.a};
        uint8_t t[kBlock * 4];
        for (int j = 0; j < kBlock * 4; ++j)
            t[j] = chan[j & 3];
        for (size_t k = 0; k < padded * 4; k += kBlock * 4)
            for (int j = 0; j < kBlock * 4; ++j)
                b[k + size_t(j)] = uint8_t(div255u16(uint16_t(b[k + size_t(j)] * t[j] + 127)));
    }
#ifdef TOLVANE_AVX2
    if (kHasAvx2)
        return classifyAvx2(words, kinds, blocks);
#endif
    for (int32_t k = 0; k < blocks; ++k) {
        uint32_t all = 0xff000000u, any = 0;
        for (int32_t i = 0; i < kBlock; ++i) {
            const uint32_t w = words[size_t(k) * kBlock + size_t(i)];
            all &= w;
            any |= w;
        }
        any &= 0xff000000u;
        kinds[k] = any == 0 ? 0 : (all == 0xff000000u ? 1 : 2);
    }
}

void blendPreparedWords(uint8_t* dst, const uint32_t* words, const uint8_t* kinds, int32_t n)
{
#ifdef TOLVANE_AVX2
    if (kHasAvx2)
        return blendPreparedAvx2(dst, words, kinds, n);
#endif
    for (int32_t k = 0; k * kBlock < n; ++k) {
        const int32_t i = k * kBlock, count = std::min(kBlock, n - i);
        if (kinds[k] == 1)
            std::memcpy(dst + size_t(i) * 4, words + i, size_t(count) * 4);
        else if (kinds[k] == 2)
            blendWordsPlain(dst + size_t(i) * 4, words + i, count);
    }
}

SolidColour makeSolid(Color c)
{
    SolidColour s;
    s.c = c;
    const uint8_t chan[4] = {c.r, c.g, c.b, 255};
    for (int j = 0; j < kBlock * 4; ++j)
        s.bytes[j] = chan[j & 3];
    return s;
}

void blendSpanConst(uint8_t* dst, int32_t n, const SolidColour& s)
{
    if (n <= 0 || s.c.a == 0)
        return;
    if (s.c.a == 255) {
        int32_t i = 0;
        for (; i + kBlock <= n; i += kBlock)
            std::memcpy(dst + size_t(i) * 4, s.bytes, sizeof s.bytes);
        std::memcpy(dst + size_t(i) * 4, s.bytes, size_t(n - i) * 4);
        return;
    }
#ifdef TOLVANE_AVX2
    if (kHasAvx2)
        return blendConstAvx2(dst, n, s);
#endif
    blendConstPlain(dst, n, s);
}

void blendSpanCover(uint8_t* dst, const uint8_t* cover, int32_t n, const SolidColour& s)
{
    if (n <= 0 || s.c.a == 0)
        return;
#ifdef TOLVANE_AVX2
    if (kHasAvx2)
        return blendCoverAvx2(dst, cover, n, s);
#endif
    blendCoverPlain(dst, cover, n, s);
}

int32_t blendGlyphRows(uint8_t* dst, size_t stride, const uint8_t* cover, int32_t stride8, int32_t rows,
                       const SolidColour& s, uint8_t* skipped)
{
#ifdef TOLVANE_AVX2
    if (kHasAvx2)
        return blendGlyphAvx2(dst, stride, cover, stride8, rows, s, skipped);
#endif
    int32_t left = 0;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < stride8; x += 8) {
            uint8_t* p = dst + size_t(y) * stride + size_t(x) * 4;
            bool isOpaque = true;
            for (int k = 0; k < 8; ++k)
                isOpaque &= p[k * 4 + 3] == 255;
            skipped[y * (stride8 / 8) + x / 8] = !isOpaque;
            left += !isOpaque;
            if (isOpaque)
                blendCoverPlain(p, cover + size_t(y) * size_t(stride8) + size_t(x), 8, s);
        }
    return left;
}

}  // namespace s3d::detail
