// Textures: shared, immutable-by-default handles to decoded pictures, the
// regions of them that the game draws scaled and tinted into the
// framebuffer, and dynamic textures whose pixels can be replaced. The rows
// a draw prepares are kept and blended again when the same draw comes back.
// Destination pixel (px, py) is covered when its centre lies inside the
// drawn rectangle; it samples u = x + (px + 0.5 - left) / sx (v alike).
#include "kit/internal.hpp"
#include "kit/raster.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace s3d {

namespace {

// floor(u) wrapped into [0, n): point sampling repeats the texture.
int32_t wrapTexel(double u, int32_t n)
{
    const double t = std::floor(u);
    double m = t - std::floor(t / n) * n;
    if (!(m >= 0.0) || m >= n)   // rounding at huge values, or NaN
        m = 0.0;
    return int32_t(m);
}

// Linear sampling: the two texel centres around u (clamped to the
// texture) and the weight of the second one in 1/256.
struct LinearTap { int32_t i0 = 0, i1 = 0; uint32_t w1 = 0; };

LinearTap linearTap(double u, int32_t n)
{
    const double c = u - 0.5;
    const double f0 = std::floor(c);
    LinearTap t;
    const double lo = std::clamp(f0, 0.0, double(n - 1)), hi = std::clamp(f0 + 1.0, 0.0, double(n - 1));
    t.i0 = int32_t(lo);
    t.i1 = int32_t(hi);
    const double f = std::isfinite(c) ? c - f0 : 0.0;
    t.w1 = uint32_t(std::lround(std::clamp(f, 0.0, 1.0) * 256.0));
    return t;
}

// The linear mix of one row: pixel i from the four texel centres around
// taps[i] and ty, alpha-weighted so that clear texels lend no colour to the
// edge of a picture.
void mixRow(const Image& img, const LinearTap* taps, int32_t n, const LinearTap& ty, Color* texels)
{
    const int32_t tw = img.width();
    const Color* row0 = img.data() + size_t(ty.i0) * size_t(tw);
    const Color* row1 = img.data() + size_t(ty.i1) * size_t(tw);
    const uint64_t wy1 = ty.w1, wy0 = 256 - ty.w1;
    for (int32_t i = 0; i < n; ++i) {
        const LinearTap& tx = taps[i];
        const uint64_t wx1 = tx.w1, wx0 = 256 - tx.w1;
        const Color t[4] = {row0[tx.i0], row0[tx.i1], row1[tx.i0], row1[tx.i1]};
        const uint64_t w[4] = {wx0 * wy0, wx1 * wy0, wx0 * wy1, wx1 * wy1};   // sum 65536
        Color mix;
        if (t[0].a == t[1].a && t[0].a == t[2].a && t[0].a == t[3].a) {
            // equal alphas (the usual opaque case) weigh alike: no division
            mix.a = t[0].a;
            mix.r = uint8_t((w[0] * t[0].r + w[1] * t[1].r + w[2] * t[2].r + w[3] * t[3].r + 32768) >> 16);
            mix.g = uint8_t((w[0] * t[0].g + w[1] * t[1].g + w[2] * t[2].g + w[3] * t[3].g + 32768) >> 16);
            mix.b = uint8_t((w[0] * t[0].b + w[1] * t[1].b + w[2] * t[2].b + w[3] * t[3].b + 32768) >> 16);
        } else {
            uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                const uint64_t wa = w[k] * t[k].a;
                sa += wa;
                sr += wa * t[k].r;
                sg += wa * t[k].g;
                sb += wa * t[k].b;
            }
            mix = Color(0, 0, 0, uint8_t((sa + 32768) >> 16));
            if (sa != 0) {
                mix.r = uint8_t((sr + sa / 2) / sa);
                mix.g = uint8_t((sg + sa / 2) / sa);
                mix.b = uint8_t((sb + sa / 2) / sa);
            }
        }
        texels[i] = mix;
    }
}

// Where a region lands and how it samples: destination columns [c0, c1)
// and rows [r0, r1), and whether it is point sampled.
struct Footprint {
    int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    bool point = false;
};

// How a draw samples its destination rows (point: gathered texels;
// linear: the mix), worked out once for all of its rows.
struct RowSampler {
    const TextureRegion& r;
    double left = 0.0, top = 0.0;
    Footprint f;
    std::vector<int32_t> cols;      // point: texel column per pixel
    bool contiguous = false;        // point: the columns run on by one
    std::vector<LinearTap> taps;    // linear: taps per pixel

    RowSampler(const TextureRegion& region, double l, double t, const Footprint& fp) : r(region), left(l), top(t), f(fp)
    {
        const int32_t n = f.c1 - f.c0, tw = r.image->width();
        if (f.point) {
            cols.resize(size_t(n));
            for (int32_t i = 0; i < n; ++i)
                cols[size_t(i)] = wrapTexel(r.x + (f.c0 + i + 0.5 - left) / r.sx, tw);
            contiguous = true;
            for (int32_t i = 0; i < n; ++i)
                contiguous &= cols[size_t(i)] == cols[0] + i;
        } else {
            taps.resize(size_t(n));
            for (int32_t i = 0; i < n; ++i)
                taps[size_t(i)] = linearTap(r.x + (f.c0 + i + 0.5 - left) / r.sx, tw);
        }
    }
    // Point sampling: the texture row of destination row py.
    int32_t textureRow(int32_t py) const { return wrapTexel(r.y + (py + 0.5 - top) / r.sy, r.image->height()); }
    // Prepares destination row py, tinted, into room for the padded words and their kinds.
    void prepare(int32_t py, Color tint, uint32_t* words, uint8_t* kinds, std::vector<Color>& scratch) const
    {
        const Image& img = *r.image;
        const int32_t n = f.c1 - f.c0;
        if (f.point) {
            const Color* src = img.data() + size_t(textureRow(py)) * size_t(img.width());
            detail::prepareRowInto(words, kinds, contiguous ? src + cols[0] : src, contiguous ? nullptr : cols.data(), n,
                                   tint);
            return;
        }
        scratch.resize(size_t(n));
        mixRow(img, taps.data(), n, linearTap(r.y + (py + 0.5 - top) / r.sy, img.height()), scratch.data());
        detail::prepareRowInto(words, kinds, scratch.data(), nullptr, n, tint);
    }
};

// The footprint of a region drawn with its top-left at (left, top) into a
// w x h frame; false when nothing is drawn.
bool footprint(const TextureRegion& r, double left, double top, int32_t w, int32_t h, Footprint& f)
{
    using namespace detail;
    if (!r.image || r.image->isEmpty())
        return false;
    const double dw = r.w * r.sx, dh = r.h * r.sy;
    if (!(dw > 0.0) || !(dh > 0.0) || !std::isfinite(dw) || !std::isfinite(dh) || !std::isfinite(r.x) ||
        !std::isfinite(r.y) || !std::isfinite(left) || !std::isfinite(top))
        return false;
    coveredRange(left, left + dw, w, f.c0, f.c1);
    coveredRange(top, top + dh, h, f.r0, f.r1);
    if (f.c0 >= f.c1 || f.r0 >= f.r1)
        return false;
    // Linear sampling that lands every pixel centre on a texel centre (scale
    // 1, whole-pixel offset, inside the texture) mixes nothing: it is point
    // sampling, done the fast way. The captured screen is drawn like this.
    const int32_t tw = r.image->width(), th = r.image->height();
    const bool texelAligned = r.sx == 1.0 && r.sy == 1.0 && std::floor(left - r.x) == left - r.x &&
                              std::floor(top - r.y) == top - r.y && r.x + (f.c0 + 0.5 - left) >= 0.0 &&
                              r.y + (f.r0 + 0.5 - top) >= 0.0 && r.x + (f.c1 - 0.5 - left) < tw &&
                              r.y + (f.r1 - 0.5 - top) < th;
    f.point = getSampler() == Sampler::Point || texelAligned;
    return true;
}

// ------------------------------------------------------------ prepared draws

// Textures never change once made (a dynamic texture's fill forgets what
// was kept of it), so the prepared rows of a draw are kept and blended
// again when the same region is drawn the same way: same scale, tint,
// sampling, place and frame size. Nothing else goes into them.
struct DrawKey {
    std::array<uint64_t, 11> v{};   // the image, the region, scale, place, tint, sampling, frame size
    bool operator==(const DrawKey&) const = default;
};

struct DrawKeyHash {
    size_t operator()(const DrawKey& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint64_t x : k.v) {
            h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            h *= 1099511628211ull;
        }
        return size_t(h);
    }
};

// Every row of one draw, prepared; rows that repeat (a texel scaled up) are kept once.
struct PreparedDraw {
    std::weak_ptr<const Image> image;   // expired: the texture is gone and the entry is stale
    Footprint f;
    int32_t stride = 0;                 // words per kept row (whole blocks)
    std::vector<uint32_t> words;        // the kept rows' pixel words
    std::vector<uint8_t> kinds;         // the kept rows' block kinds
    std::vector<int32_t> rowOf;         // per destination row from r0: its kept row
    uint64_t lastUse = 0;               // draw count when last used
    size_t bytes() const { return words.size() * 4 + kinds.size() + rowOf.size() * 4; }
};

constexpr size_t kMaxPreparedBytes = size_t(32) << 20;   // all kept draws together
constexpr size_t kMaxPreparedDraws = 4096;

// The kept draws (the game draws on one thread).
struct PreparedDraws {
    std::unordered_map<DrawKey, PreparedDraw, DrawKeyHash> draws;
    size_t bytes = 0;
    uint64_t uses = 0;
    std::vector<Color> texels;     // scratch for the linear mix
};

// Never destroyed: textures in static objects may go after it.
PreparedDraws& preparedDraws()
{
    static PreparedDraws* p = new PreparedDraws();
    return *p;
}

uint64_t bitsOf(double d) { return std::bit_cast<uint64_t>(d); }

// Drops the least recently used draws until the store is at half its limits.
void trimPreparedDraws(PreparedDraws& p)
{
    std::vector<std::pair<uint64_t, const DrawKey*>> byAge;
    byAge.reserve(p.draws.size());
    for (const auto& [key, d] : p.draws)
        byAge.emplace_back(d.lastUse, &key);
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DrawKey> drop;
    size_t bytes = p.bytes, count = p.draws.size();
    for (const auto& [use, key] : byAge) {
        if (bytes <= kMaxPreparedBytes / 2 && count <= kMaxPreparedDraws / 2)
            break;
        bytes -= p.draws.at(*key).bytes();
        --count;
        drop.push_back(*key);
    }
    for (const DrawKey& k : drop)
        p.draws.erase(k);
    p.bytes = bytes;
}

const PreparedDraw& prepareDraw(const TextureRegion& r, double left, double top, Color tint, const Footprint& f)
{
    PreparedDraws& p = preparedDraws();
    const Image& fb = detail::framebuffer();
    DrawKey key;
    key.v = {uint64_t(reinterpret_cast<uintptr_t>(r.image.get())), bitsOf(r.x), bitsOf(r.y), bitsOf(r.w), bitsOf(r.h),
             bitsOf(r.sx), bitsOf(r.sy), bitsOf(left), bitsOf(top),
             uint64_t(std::bit_cast<uint32_t>(tint)) | uint64_t(f.point) << 32,
             uint64_t(uint32_t(fb.width())) | uint64_t(uint32_t(fb.height())) << 32};
    auto it = p.draws.find(key);
    if (it != p.draws.end() && !it->second.image.expired()) {
        it->second.lastUse = ++p.uses;
        return it->second;
    }
    if (it != p.draws.end()) {   // a texture made where a freed one was
        p.bytes -= it->second.bytes();
        p.draws.erase(it);
    }

    PreparedDraw d;
    d.image = r.image;
    d.f = f;
    const int32_t n = f.c1 - f.c0;
    const int32_t blocks = (n + detail::kBlock - 1) / detail::kBlock;
    d.stride = blocks * detail::kBlock;
    const RowSampler sampler(r, left, top, f);
    // point: rows of a scaled texel share one kept row
    d.rowOf.resize(size_t(f.r1 - f.r0));
    int32_t lastRow = -1, kept = 0;
    for (int32_t py = f.r0; py < f.r1; ++py) {
        const int32_t ty = f.point ? sampler.textureRow(py) : -1;
        if (!f.point || ty != lastRow)
            ++kept;
        lastRow = ty;
        d.rowOf[size_t(py - f.r0)] = kept - 1;
    }
    d.words.resize(size_t(kept) * size_t(d.stride));
    d.kinds.resize(size_t(kept) * size_t(blocks));
    for (int32_t py = f.r0, k = -1; py < f.r1; ++py) {
        if (d.rowOf[size_t(py - f.r0)] == k)
            continue;
        k = d.rowOf[size_t(py - f.r0)];
        sampler.prepare(py, tint, d.words.data() + size_t(k) * size_t(d.stride), d.kinds.data() + size_t(k) * size_t(blocks),
                        p.texels);
    }
    d.lastUse = ++p.uses;
    p.bytes += d.bytes();
    if (p.bytes > kMaxPreparedBytes || p.draws.size() >= kMaxPreparedDraws)
        trimPreparedDraws(p);
    return p.draws.insert_or_assign(key, std::move(d)).first->second;
}

void drawRegion(const TextureRegion& r, double left, double top, Color tint)
{
    Image& fb = detail::framebuffer();
    Footprint f;
    if (tint.a == 0 || !footprint(r, left, top, fb.width(), fb.height(), f))
        return;
    const PreparedDraw& d = prepareDraw(r, left, top, tint, f);
    const int32_t n = f.c1 - f.c0, blocks = d.stride / detail::kBlock;
    for (int32_t py = f.r0; py < f.r1; ++py) {
        const size_t k = size_t(d.rowOf[size_t(py - f.r0)]);
        detail::blendPreparedWords(reinterpret_cast<uint8_t*>(fb.data() + size_t(py) * size_t(fb.width()) + size_t(f.c0)),
                                   d.words.data() + k * size_t(d.stride), d.kinds.data() + k * size_t(blocks), n);
    }
}

// Drops every kept draw of an image whose pixels change or that goes.
void forgetPreparedDraws(const Image* image)
{
    PreparedDraws& p = preparedDraws();
    for (auto it = p.draws.begin(); it != p.draws.end();) {
        if (it->first.v[0] == uint64_t(reinterpret_cast<uintptr_t>(image))) {
            p.bytes -= it->second.bytes();
            it = p.draws.erase(it);
        } else {
            ++it;
        }
    }
}

// A texture's pixels, shared; their kept draws go with them.
std::shared_ptr<Image> holdImage(Image&& image)
{
    return std::shared_ptr<Image>(new Image(std::move(image)), [](const Image* img) {
        forgetPreparedDraws(img);
        delete img;
    });
}

}  // namespace

// ---------------------------------------------------------------- regions

TextureRegion TextureRegion::scaled(double fx, double fy) const
{
    TextureRegion out = *this;
    out.sx *= fx;
    out.sy *= fy;
    return out;
}

void TextureRegion::draw(Vec2 topLeft, Color tint) const { drawRegion(*this, topLeft.x, topLeft.y, tint); }

void TextureRegion::drawAt(Vec2 center, Color tint) const
{
    drawRegion(*this, center.x - w * sx * 0.5, center.y - h * sy * 0.5, tint);
}

// ---------------------------------------------------------------- textures

Texture::Texture(const ArchivedFileReader& png)
{
    Image img(png);
    if (!img.isEmpty())
        img_ = holdImage(std::move(img));
}

Texture::Texture(const Image& image)
{
    if (!image.isEmpty())
        img_ = holdImage(Image(image));
}

TextureRegion Texture::region(double x, double y, double w, double h) const
{
    TextureRegion r;
    r.image = img_;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    return r;
}

TextureRegion Texture::whole() const { return region(0.0, 0.0, width(), height()); }

bool DynamicTexture::fill(const Image& image)
{
    if (image.isEmpty())
        return false;
    if (!img_) {
        img_ = holdImage(Image(image));
        return true;
    }
    if (image.width() != img_->width() || image.height() != img_->height())
        return false;
    // in place: copies and regions taken earlier show the new pixels, as a
    // texture on a graphics card would
    *img_ = image;
    forgetPreparedDraws(img_.get());
    return true;
}

}  // namespace s3d
