// CPU pictures: RGBA images decoded from PNG bytes (any PNG colour type,
// through libpng, read from memory), filled, painted tinted onto another
// image, turned, scaled and written back out as PNG files.
#include "kit/internal.hpp"
#include "kit/raster.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace s3d {

namespace {

constexpr int32_t kMaxSide = 8192;   // pixels; larger pictures become empty

bool sizeAllowed(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }

// What the PNG reader works on; kept outside the function that calls
// setjmp so that nothing it changes lives in that function's registers.
struct PngRead {
    const uint8_t* data = nullptr;
    size_t size = 0;                  // bytes
    size_t pos = 0;                   // bytes consumed
    std::vector<Color> pixels;
    std::vector<png_bytep> rows;
    uint32_t w = 0, h = 0;            // pixels
};

void pngReadBytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (n > r->size - r->pos)
        png_error(png, "truncated");   // never reads past the end
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarn(png_structp, png_const_charp) {}

bool decodePngInto(PngRead& r)
{
    if (r.size < 8 || png_sig_cmp(r.data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_read_fn(png, &r, pngReadBytes);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (!sizeAllowed(w, h))
        png_error(png, "size");
    // every colour type becomes 8-bit RGBA, values as stored (no gamma)
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        png_error(png, "layout");
    r.w = w;
    r.h = h;
    r.pixels.resize(size_t(w) * size_t(h));
    r.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        r.rows[y] = reinterpret_cast<png_bytep>(r.pixels.data() + size_t(y) * w);
    png_read_image(png, r.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

Image::Image(int32_t w, int32_t h, Color fill)
{
    if (!sizeAllowed(w, h))
        return;
    w_ = w;
    h_ = h;
    px_.assign(size_t(w) * size_t(h), fill);
}

Image::Image(const ArchivedFileReader& png)
{
    if (!png.isOpen())
        return;
    PngRead r;
    r.data = png.data();
    r.size = png.size();
    if (!decodePngInto(r))
        return;
    w_ = int32_t(r.w);
    h_ = int32_t(r.h);
    px_ = std::move(r.pixels);
}

void Image::fill(Color c)
{
    // one pixel, then doubling copies: memcpy runs at full width, where a
    // loop over four-byte pixels would not
    if (px_.empty())
        return;
    px_[0] = c;
    size_t done = 1;
    while (done < px_.size()) {
        const size_t n = std::min(done, px_.size() - done);
        std::memcpy(px_.data() + done, px_.data(), n * sizeof(Color));
        done += n;
    }
}

void Image::paint(Image& dst, int32_t x, int32_t y, Color tint) const
{
    if (isEmpty() || dst.isEmpty())
        return;
    if (&dst == this) {   // onto itself: read from a copy
        const Image copy = *this;
        copy.paint(dst, x, y, tint);
        return;
    }
    // the overlap in destination pixels (64-bit so that far offsets cannot wrap)
    const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(dst.width(), int64_t(x) + w_);
    const int64_t y1 = std::min<int64_t>(dst.height(), int64_t(y) + h_);
    for (int64_t dy = y0; dy < y1; ++dy) {
        for (int64_t dx = x0; dx < x1; ++dx) {
            const Color s = at(int32_t(dx - x), int32_t(dy - y));
            // tinted source, straight (not premultiplied) alpha
            const uint32_t sa = detail::div255(s.a * tint.a + 127);
            if (sa == 0)
                continue;
            const uint32_t sr = detail::div255(s.r * tint.r + 127);
            const uint32_t sg = detail::div255(s.g * tint.g + 127);
            const uint32_t sb = detail::div255(s.b * tint.b + 127);
            Color& d = dst.at(int32_t(dx), int32_t(dy));
            // source over destination, both with alpha:
            //   A = sa + da (1 - sa),  C = (sc sa + dc da (1 - sa)) / A
            // in units of 255 * 255 so that an opaque destination gets the
            // framebuffer's formula exactly and a clear one the source as is
            const uint32_t ws = sa * 255, wd = uint32_t(d.a) * (255 - sa);
            const uint32_t den = ws + wd;
            d.r = uint8_t((sr * ws + d.r * wd + den / 2) / den);
            d.g = uint8_t((sg * ws + d.g * wd + den / 2) / den);
            d.b = uint8_t((sb * ws + d.b * wd + den / 2) / den);
            d.a = uint8_t((den + 127) / 255);
        }
    }
}

Image Image::rotated90() const
{
    if (isEmpty())
        return Image();
    Image out(h_, w_);
    // clockwise: the left column becomes the top row
    for (int32_t y = 0; y < h_; ++y)
        for (int32_t x = 0; x < w_; ++x)
            out.at(h_ - 1 - y, x) = at(x, y);
    return out;
}

Image Image::scaled(int32_t w, int32_t h) const
{
    if (isEmpty() || !sizeAllowed(w, h))
        return Image();
    Image out(w, h);
    std::vector<int32_t> col(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x)   // the source pixel under each target pixel's centre
        col[size_t(x)] = int32_t((int64_t(2 * x + 1) * w_) / (int64_t(2) * w));
    for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = int32_t((int64_t(2 * y + 1) * h_) / (int64_t(2) * h));
        for (int32_t x = 0; x < w; ++x)
            out.at(x, y) = at(col[size_t(x)], sy);
    }
    return out;
}

bool Image::savePng(const std::string& file) const
{
    if (isEmpty())
        return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w_);
    img.height = png_uint_32(h_);
    img.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&img, file.c_str(), 0, px_.data(), 0, nullptr);
    png_image_free(&img);
    return ok != 0;
}

}  // namespace s3d
