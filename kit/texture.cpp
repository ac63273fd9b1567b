// Textures: shared, immutable-by-default handles to decoded pictures, the
// regions of them that the game draws scaled and tinted into the
// framebuffer, and dynamic textures whose pixels can be replaced.
// Destination pixel (px, py) is covered when its centre lies inside the
// drawn rectangle; it samples u = x + (px + 0.5 - left) / sx (v alike).
#include "kit/internal.hpp"
#include "kit/raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Row buffers reused between draws (the game draws on one thread).
struct RowBuffers {
    std::vector<Color> texels;    // linear: the mixed pixels of one row
    std::vector<int32_t> cols;    // point: texel column per pixel
    std::vector<LinearTap> taps;  // linear: taps per pixel
    detail::PreparedRow prepared;
};

RowBuffers& rowBuffers()
{
    static RowBuffers b;
    return b;
}

void drawRegion(const TextureRegion& r, double left, double top, Color tint)
{
    using namespace detail;
    if (!r.image || r.image->isEmpty() || tint.a == 0)
        return;
    const Image& img = *r.image;
    const double dw = r.w * r.sx, dh = r.h * r.sy;
    if (!(dw > 0.0) || !(dh > 0.0) || !std::isfinite(dw) || !std::isfinite(dh) ||
        !std::isfinite(r.x) || !std::isfinite(r.y))
        return;
    Image& fb = framebuffer();
    int32_t c0, c1, r0, r1;
    coveredRange(left, left + dw, fb.width(), c0, c1);
    coveredRange(top, top + dh, fb.height(), r0, r1);
    if (c0 >= c1 || r0 >= r1)
        return;
    const int32_t n = c1 - c0;
    const int32_t tw = img.width(), th = img.height();
    RowBuffers& buf = rowBuffers();
    buf.texels.resize(size_t(n));
    Color* texels = buf.texels.data();
    auto dstRow = [&](int32_t py) {
        return reinterpret_cast<uint8_t*>(fb.data() + size_t(py) * size_t(fb.width()) + size_t(c0));
    };

    // Linear sampling that lands every pixel centre on a texel centre (scale
    // 1, whole-pixel offset, inside the texture) mixes nothing: it is point
    // sampling, done the fast way. The captured screen is drawn like this.
    const bool texelAligned = r.sx == 1.0 && r.sy == 1.0 && std::floor(left - r.x) == left - r.x &&
                              std::floor(top - r.y) == top - r.y && r.x + (c0 + 0.5 - left) >= 0.0 &&
                              r.y + (r0 + 0.5 - top) >= 0.0 && r.x + (c1 - 0.5 - left) < tw &&
                              r.y + (r1 - 0.5 - top) < th;
    if (getSampler() == Sampler::Point || texelAligned) {
        buf.cols.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i)
            buf.cols[size_t(i)] = wrapTexel(r.x + (c0 + i + 0.5 - left) / r.sx, tw);
        const int32_t* cols = buf.cols.data();
        // unscaled and unwrapped: the texels are read in a row, not gathered
        bool contiguous = true;
        for (int32_t i = 0; i < n; ++i)
            contiguous &= cols[i] == cols[0] + i;
        const int32_t firstCol = cols[0];
        if (contiguous)
            cols = nullptr;
        int32_t lastRow = -1;
        for (int32_t py = r0; py < r1; ++py) {
            const int32_t ty = wrapTexel(r.y + (py + 0.5 - top) / r.sy, th);
            if (ty != lastRow) {   // rows of a scaled texel share one prepared row
                lastRow = ty;
                const Color* src = img.data() + size_t(ty) * size_t(tw);
                prepareRow(buf.prepared, contiguous ? src + firstCol : src, cols, n, tint);
            }
            blendPrepared(dstRow(py), buf.prepared);
        }
        return;
    }

    // Linear: the alpha-weighted mix of the four nearest texel centres, so
    // that clear texels lend no colour to the edge of a picture.
    buf.taps.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        buf.taps[size_t(i)] = linearTap(r.x + (c0 + i + 0.5 - left) / r.sx, tw);
    for (int32_t py = r0; py < r1; ++py) {
        const LinearTap ty = linearTap(r.y + (py + 0.5 - top) / r.sy, th);
        const Color* row0 = img.data() + size_t(ty.i0) * size_t(tw);
        const Color* row1 = img.data() + size_t(ty.i1) * size_t(tw);
        const uint64_t wy1 = ty.w1, wy0 = 256 - ty.w1;
        for (int32_t i = 0; i < n; ++i) {
            const LinearTap& tx = buf.taps[size_t(i)];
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
        prepareRow(buf.prepared, texels, nullptr, n, tint);
        blendPrepared(dstRow(py), buf.prepared);
    }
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
        img_ = std::make_shared<Image>(std::move(img));
}

Texture::Texture(const Image& image)
{
    if (!image.isEmpty())
        img_ = std::make_shared<Image>(image);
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
        img_ = std::make_shared<Image>(image);
        return true;
    }
    if (image.width() != img_->width() || image.height() != img_->height())
        return false;
    // in place: copies and regions taken earlier show the new pixels, as a
    // texture on a graphics card would
    *img_ = image;
    return true;
}

}  // namespace s3d
