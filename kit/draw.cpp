// Drawing into the framebuffer: the framebuffer itself, the sampler state,
// rectangle fills and frames, lines, filled polygons and soft circle
// shadows (the row loops they blend with are in blend.cpp).
// Coverage follows the pixel-centre rule: pixel (px, py) is drawn when
// (px + 0.5, py + 0.5) lies inside the shape; nothing is antialiased.
#include "kit/internal.hpp"
#include "kit/raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace s3d {
namespace detail {

namespace {

Image& framebufferStore()
{
    static Image frame(640, 480, Color(0, 0, 0, 255));
    return frame;
}

Sampler currentSampler = Sampler::Linear;

}  // namespace

Image& framebuffer() { return framebufferStore(); }

void resizeFramebuffer(int32_t w, int32_t h)
{
    Image& fb = framebufferStore();
    if (fb.width() == w && fb.height() == h)
        return;
    fb = Image(w, h, Color(0, 0, 0, 255));
}

void resetDrawState() { currentSampler = Sampler::Linear; }

void coveredRange(double left, double right, int32_t limit, int32_t& first, int32_t& last)
{
    first = 0;
    last = 0;
    if (!(left < right) || limit <= 0)   // also false for NaN
        return;
    const double lo = std::ceil(left - 0.5);
    const double hi = std::ceil(right - 0.5);
    first = lo <= 0.0 ? 0 : (lo >= double(limit) ? limit : int32_t(lo));
    last = hi <= 0.0 ? 0 : (hi >= double(limit) ? limit : int32_t(hi));
}

namespace {

uint8_t* rowPtr(Image& fb, int32_t x, int32_t y)
{
    return reinterpret_cast<uint8_t*>(fb.data() + size_t(y) * size_t(fb.width()) + size_t(x));
}

// Fills the pixels whose centres lie in [x0, x1) x [y0, y1).
void fillArea(double x0, double x1, double y0, double y1, Color c)
{
    Image& fb = framebuffer();
    int32_t cx0, cx1, cy0, cy1;
    coveredRange(x0, x1, fb.width(), cx0, cx1);
    coveredRange(y0, y1, fb.height(), cy0, cy1);
    if (cx0 >= cx1 || cy0 >= cy1 || c.a == 0)
        return;
    const SolidColour solid = makeSolid(c);
    for (int32_t y = cy0; y < cy1; ++y)
        blendSpanConst(rowPtr(fb, cx0, y), cx1 - cx0, solid);
}

// Even-odd scanline fill of a closed outline (points in window pixels).
void fillOutline(const Vec2* pts, size_t count, Vec2 offset, Color c)
{
    Image& fb = framebuffer();
    if (count < 3 || c.a == 0 || fb.isEmpty())
        return;
    double top = pts[0].y, bottom = pts[0].y;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y))
            return;
        top = std::min(top, pts[i].y);
        bottom = std::max(bottom, pts[i].y);
    }
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    int32_t row0, row1;
    coveredRange(top + offset.y, bottom + offset.y, fb.height(), row0, row1);
    const SolidColour solid = makeSolid(c);
    std::vector<double> xs;
    xs.reserve(count);
    for (int32_t py = row0; py < row1; ++py) {
        const double y = py + 0.5 - offset.y;   // in the outline's own coordinates
        xs.clear();
        for (size_t i = 0; i < count; ++i) {
            const Vec2 a = pts[i];
            const Vec2 b = pts[(i + 1) % count];
            // half-open in y so that a vertex shared by two edges counts once
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
                xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            int32_t x0, x1;
            coveredRange(xs[k] + offset.x, xs[k + 1] + offset.x, fb.width(), x0, x1);
            if (x0 < x1)
                blendSpanConst(rowPtr(fb, x0, py), x1 - x0, solid);
        }
    }
}

// ------------------------------------------------------------ circle shadows

// Coverage of a blurred disc, cut into rows that skip the empty ends.
struct ShadowMask {
    int32_t left = 0, top = 0;      // pixel of cover[0], relative to the point it is drawn from
    int32_t w = 0, h = 0;           // pixels
    std::vector<uint8_t> cover;     // w * h coverages, 0..255
    std::vector<int32_t> first;     // per row: first column with coverage
    std::vector<int32_t> last;      // per row: one past the last column with coverage
    // Per least coverage that draws at all (1..128, made when first asked):
    // each row's columns cut to those from the first to the last that reach it.
    mutable std::vector<std::vector<std::pair<int32_t, int32_t>>> trimmed;
};

// The rows of a mask cut to the columns whose coverage reaches `least`.
const std::vector<std::pair<int32_t, int32_t>>& trimmedRows(const ShadowMask& m, uint8_t least)
{
    if (m.trimmed.size() <= least)
        m.trimmed.resize(size_t(least) + 1);
    auto& rows = m.trimmed[least];
    if (rows.empty() && m.h > 0) {
        rows.resize(size_t(m.h));
        for (int32_t y = 0; y < m.h; ++y) {
            const uint8_t* row = m.cover.data() + size_t(y) * size_t(m.w);
            int32_t first = m.first[size_t(y)], last = m.last[size_t(y)];
            while (first < last && row[first] < least)
                ++first;
            while (last > first && row[last - 1] < least)
                --last;
            rows[size_t(y)] = {first, last};
        }
    }
    return rows;
}

// Smooth profile across the blurred edge: 1 at x = -1 (blur/2 inside),
// 0 at x = +1 (blur/2 outside), shaped like the integral of a Gaussian.
double edgeProfile(double x)
{
    if (x <= -1.0)
        return 1.0;
    if (x >= 1.0)
        return 0.0;
    static const double tail = 0.5 * std::erfc(2.0);
    return (0.5 * std::erfc(2.0 * x) - tail) / (1.0 - 2.0 * tail);
}

// The mask of a disc of radius r centred at (fx, fy), blurred over `blur`
// pixels, for the pixels [left, right) x [top, bottom) of the same frame.
void buildShadowMask(ShadowMask& m, double fx, double fy, double r, double blur,
                     int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const double half = blur > 0.0 ? blur * 0.5 : 0.0;
    m.left = left;
    m.top = top;
    m.w = std::max(0, right - left);
    m.h = std::max(0, bottom - top);
    m.cover.assign(size_t(m.w) * size_t(m.h), 0);
    m.first.assign(size_t(m.h), 0);
    m.last.assign(size_t(m.h), 0);
    for (int32_t y = 0; y < m.h; ++y) {
        const double dy = (m.top + y) + 0.5 - fy;
        int32_t lo = m.w, hi = 0;
        for (int32_t x = 0; x < m.w; ++x) {
            const double dx = (m.left + x) + 0.5 - fx;
            const double d = std::sqrt(dx * dx + dy * dy);
            double v;
            if (half > 0.0)
                v = edgeProfile((d - r) / half);
            else
                v = d < r ? 1.0 : 0.0;
            const auto cov = uint8_t(std::lround(v * 255.0));
            m.cover[size_t(y) * size_t(m.w) + size_t(x)] = cov;
            if (cov != 0) {
                lo = std::min(lo, x);
                hi = x + 1;
            }
        }
        m.first[size_t(y)] = lo < hi ? lo : 0;
        m.last[size_t(y)] = lo < hi ? hi : 0;
    }
}

// Sub-pixel positions are kept to quarters of a pixel, so that a moving
// shadow reuses at most 16 masks per parameter set.
constexpr double kPhases = 4.0;
// Masks larger than this on a side are not kept (drawn from a fresh mask).
constexpr int32_t kMaxCachedSide = 1024;
constexpr size_t kMaxCachedMasks = 512;

using MaskKey = std::tuple<double, double, double, double>;   // r, blur, phase x, phase y

std::map<MaskKey, ShadowMask>& maskCache()
{
    static std::map<MaskKey, ShadowMask> cache;
    return cache;
}

void blendMask(const ShadowMask& m, int32_t ox, int32_t oy, Color c)
{
    Image& fb = framebuffer();
    // coverage below this gives alpha 0 at the colour's alpha: (m a + 127) / 255 < 1
    const uint8_t least = uint8_t((128 + c.a - 1) / c.a);
    const SolidColour solid = makeSolid(c);
    const auto& rows = trimmedRows(m, least);
    for (int32_t y = 0; y < m.h; ++y) {
        const int64_t py = int64_t(oy) + m.top + y;
        if (py < 0 || py >= fb.height())
            continue;
        const uint8_t* row = m.cover.data() + size_t(y) * size_t(m.w);
        const auto [first, last] = rows[size_t(y)];
        int64_t x0 = int64_t(ox) + m.left + first;
        int64_t x1 = int64_t(ox) + m.left + last;
        const int64_t skip = x0 < 0 ? -x0 : 0;
        x0 += skip;
        x1 = std::min<int64_t>(x1, fb.width());
        if (x0 >= x1)
            continue;
        blendSpanCover(rowPtr(fb, int32_t(x0), int32_t(py)), row + first + skip, int32_t(x1 - x0), solid);
    }
}

}  // namespace
}  // namespace detail

// ---------------------------------------------------------------- public drawing

Sampler getSampler() { return detail::currentSampler; }
void setSampler(Sampler s) { detail::currentSampler = s; }

void fillRect(const Rect& r, Color c)
{
    // a negative size spans back from the edge: the area between x and x + w
    const double x0 = std::min<double>(r.x, double(r.x) + r.w), x1 = std::max<double>(r.x, double(r.x) + r.w);
    const double y0 = std::min<double>(r.y, double(r.y) + r.h), y1 = std::max<double>(r.y, double(r.y) + r.h);
    detail::fillArea(x0, x1, y0, y1, c);
}

void frameRect(const Rect& r, double innerThickness, double outerThickness, Color c)
{
    if (c.a == 0 || !std::isfinite(innerThickness) || !std::isfinite(outerThickness))
        return;
    const double in = std::max(0.0, innerThickness), out = std::max(0.0, outerThickness);
    const double x0 = std::min<double>(r.x, double(r.x) + r.w), x1 = std::max<double>(r.x, double(r.x) + r.w);
    const double y0 = std::min<double>(r.y, double(r.y) + r.h), y1 = std::max<double>(r.y, double(r.y) + r.h);
    const double ox0 = x0 - out, ox1 = x1 + out, oy0 = y0 - out, oy1 = y1 + out;   // outer edge
    const double ix0 = x0 + in, ix1 = x1 - in, iy0 = y0 + in, iy1 = y1 - in;       // inner edge
    if (!(ix0 < ix1) || !(iy0 < iy1)) {   // the border meets itself: all filled
        detail::fillArea(ox0, ox1, oy0, oy1, c);
        return;
    }
    detail::fillArea(ox0, ox1, oy0, iy0, c);    // top band
    detail::fillArea(ox0, ox1, iy1, oy1, c);    // bottom band
    detail::fillArea(ox0, ix0, iy0, iy1, c);    // left side
    detail::fillArea(ix1, ox1, iy0, iy1, c);    // right side
}

void drawLine(Vec2 from, Vec2 to, double thickness, Color c)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0) || !(thickness > 0.0) || !std::isfinite(len) || !std::isfinite(thickness))
        return;
    const double nx = -dy / len * thickness * 0.5, ny = dx / len * thickness * 0.5;
    const Vec2 quad[4] = {{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny},
                          {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}};
    detail::fillOutline(quad, 4, Vec2{}, c);
}

void drawCircleShadow(Vec2 center, double radius, Vec2 offset, double blur, double spread, Color c)
{
    using namespace detail;
    const double r = radius + spread;
    const double cx = center.x + offset.x, cy = center.y + offset.y;
    if (c.a == 0 || !std::isfinite(r) || !std::isfinite(blur) || !std::isfinite(cx) || !std::isfinite(cy))
        return;
    blur = std::max(0.0, blur);
    const double reach = r + blur * 0.5;
    Image& fb = framebuffer();
    if (reach <= 0.0 || fb.isEmpty())
        return;
    // entirely off screen (also keeps the integer positions below in range)
    if (cx + reach < 0.0 || cy + reach < 0.0 || cx - reach > fb.width() || cy - reach > fb.height())
        return;
    const double qx = std::round(cx * kPhases) / kPhases, qy = std::round(cy * kPhases) / kPhases;
    const double wx = std::floor(qx), wy = std::floor(qy);
    const double fx = qx - wx, fy = qy - wy;
    if (reach * 2.0 + 4.0 > double(kMaxCachedSide)) {
        // A huge disc: a fresh mask of the visible pixels only, unquantised.
        ShadowMask m;
        const double l = std::max(0.0, std::floor(cx - reach)), t = std::max(0.0, std::floor(cy - reach));
        const double rr = std::min<double>(fb.width(), std::ceil(cx + reach) + 1.0);
        const double bb = std::min<double>(fb.height(), std::ceil(cy + reach) + 1.0);
        buildShadowMask(m, cx, cy, r, blur, int32_t(l), int32_t(t), int32_t(rr), int32_t(bb));
        blendMask(m, 0, 0, c);
        return;
    }
    auto& cache = maskCache();
    const MaskKey key{r, blur, fx, fy};
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= kMaxCachedMasks)
            cache.clear();
        it = cache.emplace(key, ShadowMask{}).first;
        const int32_t k = int32_t(std::ceil(reach)) + 2;   // reach plus the phase, rounded out
        buildShadowMask(it->second, fx, fy, r, blur, -k, -k, k + 1, k + 1);
    }
    blendMask(it->second, int32_t(wx), int32_t(wy), c);
}

// ---------------------------------------------------------------- polygons

Polygon::Polygon(std::initializer_list<Vec2> pts)
    : pts_(std::make_shared<const std::vector<Vec2>>(pts)) {}

Polygon::Polygon(std::vector<Vec2> pts)
    : pts_(std::make_shared<const std::vector<Vec2>>(std::move(pts))) {}

const std::vector<Vec2>& Polygon::points() const
{
    static const std::vector<Vec2> none;
    return pts_ ? *pts_ : none;
}

void Polygon::draw(Vec2 offset, Color c) const
{
    if (pts_)
        detail::fillOutline(pts_->data(), pts_->size(), offset, c);
}

bool Polygon::contains(Vec2 p) const
{
    // the same even-odd, half-open rule as the fill: a point is inside
    // exactly when a pixel centre there would be drawn
    if (!pts_ || pts_->size() < 3)
        return false;
    const auto& v = *pts_;
    bool inside = false;
    for (size_t i = 0, n = v.size(); i < n; ++i) {
        const Vec2 a = v[i], b = v[(i + 1) % n];
        if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x <= p.x)
                inside = !inside;
        }
    }
    return inside;
}

bool Polygon::mouseOver() const
{
    // the cursor names a pixel; test that pixel's centre, as drawing does
    const Point cur = cursorPos();
    return contains(Vec2{cur.x + 0.5, cur.y + 0.5});
}

bool Polygon::leftClicked() const { return mouseLeftClicked() && mouseOver(); }

}  // namespace s3d
