#include "platform/image/Image.h"

#include "platform/image/ImagePixels.h"

#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace zelvo {

namespace {

constexpr double kHuge = 1e12;
constexpr double kAlignTolerance = 1e-6;

// The grid pixels whose centres lie in `r`.
PixelRect coverOf(const Rect& r) {
    if (r.isEmpty() || !std::isfinite(r.minX()) || !std::isfinite(r.minY()) || !std::isfinite(r.maxX()) ||
        !std::isfinite(r.maxY())) {
        return {};
    }
    const auto lo = [](double v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5), -1e8, 1e8)); };
    const int x0 = lo(r.minX());
    const int y0 = lo(r.minY());
    return {x0, y0, lo(r.maxX()) - x0, lo(r.maxY()) - y0};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

PixelRect grow(const PixelRect& r, int by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

bool nearInteger(double v) { return std::abs(v - std::round(v)) < kAlignTolerance; }

// Bilinear mix of four premultiplied words with weights summing to 256 * 256.
inline std::uint32_t mix4(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                          std::uint32_t w00, std::uint32_t w10, std::uint32_t w01, std::uint32_t w11) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t v = ((p00 >> shift) & 0xff) * w00 + ((p10 >> shift) & 0xff) * w10 +
                                ((p01 >> shift) & 0xff) * w01 + ((p11 >> shift) & 0xff) * w11;
        out |= ((v + 32768) >> 16) << shift;
    }
    return out;
}

// Bilinear resampling for a map that only scales and moves, in two passes per output row: the two
// source rows blended at the row's weight, then each output pixel from two neighbours of that
// blend. Several times cheaper than OpenCV's general warp, which works out both weights and all
// four taps for every pixel. Taps beyond the stored pixels read transparency, or the edge with
// `clamp`.
void scaleAxisAligned(const PixelBuffer& source, const PixelRect& sub, const AffineTransform& inv, bool clamp,
                      PixelBuffer& target, int x, int y, const PixelRect& visible) {
    const int w = sub.width, h = sub.height;
    // The left tap runs from -1 to n - 1; -1 and n are the pads beyond the edges.
    const auto tapOf = [](double u, int n) -> pixels::ColumnTap {
        const double left = std::floor(u);
        if (!(left >= -1)) return {-1, 0};  // also NaN: the left pad alone
        if (left > n - 1) return {n - 1, 256};
        return {static_cast<int>(left), static_cast<std::uint32_t>(std::lround((u - left) * 256))};
    };
    // A frame drawn a band of rows at a time asks for the same columns band after band. Each set is
    // immutable once made: a nested row loop may still read one while its thread makes the next.
    struct Columns {
        double a = 0, tx = 0;
        int start = 0, width = 0, sourceWidth = 0;
        std::vector<pixels::ColumnTap> taps;
        int first = 0, last = 0;  // the source columns the taps read
    };
    // A few sets are kept: a frame drawn in bands asks for the columns of each of its pictures in turn.
    thread_local std::array<std::shared_ptr<const Columns>, 4> kept;
    thread_local std::size_t oldest = 0;
    const int start = x + visible.x;
    const auto matches = [&](const std::shared_ptr<const Columns>& c) {
        return c && c->a == inv.a && c->tx == inv.tx && c->start == start && c->width == visible.width &&
               c->sourceWidth == w;
    };
    std::shared_ptr<const Columns> cached;
    for (const auto& c : kept)
        if (matches(c)) cached = c;
    if (!cached) {
        auto made = std::make_shared<Columns>();
        made->a = inv.a;
        made->tx = inv.tx;
        made->start = start;
        made->width = visible.width;
        made->sourceWidth = w;
        made->taps.resize(static_cast<std::size_t>(visible.width));
        made->first = w - 1;
        for (int col = 0; col < visible.width; ++col) {
            const pixels::ColumnTap tap = tapOf(inv.a * (start + col + 0.5) + inv.tx - 0.5, w);
            made->taps[static_cast<std::size_t>(col)] = tap;
            made->first = std::min(made->first, std::max(tap.index, 0));
            made->last = std::max(made->last, std::min(tap.index + 1, w - 1));
        }
        cached = std::move(made);
        kept[oldest] = cached;
        oldest = (oldest + 1) % kept.size();
    }
    const std::vector<pixels::ColumnTap>& columns = cached->taps;
    const int first = cached->first, last = cached->last;
    const std::vector<std::uint32_t> clear(static_cast<std::size_t>(w), 0u);
    const auto sourceRow = [&](int r) -> const std::uint32_t* {
        if (r < 0 || r >= h) {
            if (!clamp) return clear.data();
            r = std::clamp(r, 0, h - 1);
        }
        return reinterpret_cast<const std::uint32_t*>(source.row(sub.y + r)) + sub.x;
    };
    pixels::parallelRows(visible.height, visible.width, [&](int begin, int end) {
        // The blended source row between its two pads: blend[i + 1] is column i.
        std::vector<std::uint32_t> blend(static_cast<std::size_t>(w) + 2, 0u);
        std::uint32_t* blended = blend.data() + 1;
        for (int row = begin; row < end; ++row) {
            const pixels::ColumnTap tap = tapOf(inv.d * (y + visible.y + row + 0.5) + inv.ty - 0.5, h);
            pixels::blendRows(sourceRow(tap.index) + first, sourceRow(tap.index + 1) + first, tap.weight,
                              blended + first, last - first + 1);
            blended[-1] = clamp ? blended[0] : 0u;
            blended[w] = clamp ? blended[w - 1] : 0u;
            auto* out = reinterpret_cast<std::uint32_t*>(target.row(visible.y + row)) + visible.x;
            pixels::blendTaps(blended, columns.data(), out, visible.width);
        }
    });
}

}  // namespace

Rect Image::infiniteExtent() { return {-kHuge / 2, -kHuge / 2, kHuge, kHuge}; }

bool Image::isInfinite() const { return extent_.width() >= kHuge / 4 || extent_.height() >= kHuge / 4; }

Image Image::fromPixels(PixelBufferRef pixels, Point origin) {
    Image out;
    if (!pixels) return out;
    out.sub_ = {0, 0, pixels->width(), pixels->height()};
    out.pixels_ = std::move(pixels);
    out.map_ = AffineTransform::translation(origin.x, origin.y);
    out.extent_ = {origin.x, origin.y, double(out.sub_.width), double(out.sub_.height)};
    return out;
}

Image Image::fromQImage(const QImage& image, Point origin) {
    if (image.isNull()) return {};
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto buffer = pixels::acquireBuffer(source.width(), source.height());
    const std::size_t rowBytes = static_cast<std::size_t>(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y) std::memcpy(buffer->row(y), source.constScanLine(y), rowBytes);
    return fromPixels(std::move(buffer), origin);
}

Image Image::solid(const Color& color, const Rect& extent) {
    Image out;
    out.outside_ = Outside::Color;
    out.color_ = color.premultipliedArgb();
    out.extent_ = extent.standardized().intersection(infiniteExtent());
    return out;
}

bool Image::isTranslation() const { return map_.a == 1 && map_.b == 0 && map_.c == 0 && map_.d == 1; }

bool Image::isAligned() const { return isTranslation() && nearInteger(map_.tx) && nearInteger(map_.ty); }

Rect Image::rasterRect() const { return map_.apply(Rect(0, 0, double(sub_.width), double(sub_.height))); }

PixelRect Image::rasterPixelRect() const {
    return {static_cast<int>(std::lround(map_.tx)), static_cast<int>(std::lround(map_.ty)), sub_.width,
            sub_.height};
}

PixelRect Image::pixelBounds() const {
    if (isEmpty() || isInfinite()) return {};
    return coverOf(extent_);
}

void Image::renderInto(PixelBuffer& target, int x, int y) const {
    const int width = target.width();
    const int height = target.height();
    const PixelRect visible = coverOf(extent_);
    // Columns and rows of the target that the extent covers.
    const int c0 = std::clamp(visible.x - x, 0, width);
    const int c1 = std::clamp(visible.maxX() - x, c0, width);
    const int r0 = std::clamp(visible.y - y, 0, height);
    const int r1 = std::clamp(visible.maxY() - y, r0, height);
    const bool aligned = pixels_ && isAligned();
    // Moved by a fraction of a pixel, the raster takes the two-pass resampler's vector rows too.
    if (pixels_ && (!isTranslation() || (!aligned && outside_ != Outside::Color))) {
        warpInto(target, x, y, PixelRect{c0, r0, c1 - c0, r1 - r0});
        return;
    }
    const int ix = aligned ? static_cast<int>(std::lround(map_.tx)) : 0;
    const int iy = aligned ? static_cast<int>(std::lround(map_.ty)) : 0;
    // Bilinear weights are the same for every pixel: the offset of the raster from the grid is fixed.
    const double u0 = x + 0.5 - map_.tx - 0.5;
    const double v0 = y + 0.5 - map_.ty - 0.5;
    const double fu = u0 - std::floor(u0);
    const double fv = v0 - std::floor(v0);
    const auto wu = static_cast<std::uint32_t>(std::lround(fu * 256));
    const auto wv = static_cast<std::uint32_t>(std::lround(fv * 256));
    const int baseU = static_cast<int>(std::floor(u0));
    const int baseV = static_cast<int>(std::floor(v0));

    const auto fetch = [this](int sx, int sy) -> std::uint32_t {
        if (sx < 0 || sy < 0 || sx >= sub_.width || sy >= sub_.height) {
            if (outside_ == Outside::Transparent) return 0;
            if (outside_ == Outside::Color) return color_;
            sx = std::clamp(sx, 0, sub_.width - 1);
            sy = std::clamp(sy, 0, sub_.height - 1);
        }
        return pixels_->pixel(sub_.x + sx, sub_.y + sy);
    };

    pixels::parallelRows(height, width, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(target.row(row));
            if (row < r0 || row >= r1) {
                std::memset(out, 0, static_cast<std::size_t>(width) * 4);
                continue;
            }
            std::fill(out, out + c0, 0u);
            std::fill(out + c1, out + width, 0u);
            if (!pixels_) {
                std::fill(out + c0, out + c1, color_);
                continue;
            }
            if (aligned) {
                int sy = y + row - iy;
                const bool onStored = sy >= 0 && sy < sub_.height;
                if (!onStored && outside_ != Outside::Clamp) {
                    std::fill(out + c0, out + c1, outside_ == Outside::Color ? color_ : 0u);
                    continue;
                }
                sy = std::clamp(sy, 0, sub_.height - 1);
                const auto* source =
                    reinterpret_cast<const std::uint32_t*>(pixels_->row(sub_.y + sy)) + sub_.x;
                // The stored part of the row is copied; beyond it lies the edge pixel, the colour or
                // nothing.
                const int inside0 = std::clamp(ix - x, c0, c1);
                const int inside1 = std::clamp(ix + sub_.width - x, inside0, c1);
                const std::uint32_t before = outside_ == Outside::Clamp   ? source[0]
                                             : outside_ == Outside::Color ? color_
                                                                          : 0u;
                const std::uint32_t after = outside_ == Outside::Clamp ? source[sub_.width - 1] : before;
                std::fill(out + c0, out + inside0, before);
                if (inside1 > inside0) {
                    std::memcpy(out + inside0, source + (x + inside0 - ix),
                                static_cast<std::size_t>(inside1 - inside0) * 4);
                }
                std::fill(out + std::max(inside1, inside0), out + c1, after);
                continue;
            }
            const int sy = baseV + row;
            const std::uint32_t w00 = (256 - wu) * (256 - wv), w10 = wu * (256 - wv);
            const std::uint32_t w01 = (256 - wu) * wv, w11 = wu * wv;
            for (int col = c0; col < c1; ++col) {
                const int sx = baseU + col;
                out[col] = mix4(fetch(sx, sy), fetch(sx + 1, sy), fetch(sx, sy + 1), fetch(sx + 1, sy + 1),
                                w00, w10, w01, w11);
            }
        }
    });
}

std::shared_ptr<PixelBuffer> Image::acquireBuffer(int width, int height) {
    if (!pixels::fits(width, height)) return nullptr;
    return pixels::acquireBuffer(width, height);
}

void Image::renderInto(PixelBuffer& target, int x, int y, const PixelRect& area) const {
    if (isEmpty()) return;
    const PixelRect cover = isInfinite() ? PixelRect{x, y, target.width(), target.height()} : coverOf(extent_);
    // In target pixels: the area, within the target and the image's extent.
    const int x0 = std::max({area.x, 0, cover.x - x}), y0 = std::max({area.y, 0, cover.y - y});
    const int x1 = std::min({area.maxX(), target.width(), cover.maxX() - x});
    const int y1 = std::min({area.maxY(), target.height(), cover.maxY() - y});
    if (x1 <= x0 || y1 <= y0) return;
    const PixelRect visible{x0, y0, x1 - x0, y1 - y0};
    if (pixels_ && !isTranslation() && map_.b == 0 && map_.c == 0 && map_.a > 0 && map_.d > 0 &&
        outside_ != Outside::Color) {
        scaleAxisAligned(*pixels_, sub_, map_.inverted(), outside_ == Outside::Clamp, target, x, y, visible);
        return;
    }
    constexpr int kBand = 32;
    if (!pixels::fits(visible.width, kBand)) return;
    const int bands = (visible.height + kBand - 1) / kBand;
    pixels::parallelRows(bands, long(visible.width) * kBand, [&](int first, int last) {
        auto band = pixels::acquireBuffer(visible.width, kBand, pixels::Fill::Any);
        for (int b = first; b < last; ++b) {
            const int r0 = b * kBand, r1 = std::min(visible.height, r0 + kBand);
            renderInto(*band, x + visible.x, y + visible.y + r0);
            for (int row = r0; row < r1; ++row)
                std::memcpy(target.row(visible.y + row) + std::size_t(visible.x) * 4, band->row(row - r0),
                            std::size_t(visible.width) * 4);
        }
    });
}

void Image::drawOnto(PixelBuffer& target, int x, int y) const {
    if (isEmpty()) return;
    const PixelRect frame{x, y, target.width(), target.height()};
    PixelRect area = isInfinite() ? frame : coverOf(extent_);
    const int x0 = std::max(area.x, frame.x), y0 = std::max(area.y, frame.y);
    const int x1 = std::min(area.maxX(), frame.maxX()), y1 = std::min(area.maxY(), frame.maxY());
    if (x1 <= x0 || y1 <= y0) return;
    area = {x0, y0, x1 - x0, y1 - y0};
    const auto targetRow = [&](int planeY) {
        return reinterpret_cast<std::uint32_t*>(target.row(planeY - y)) + (area.x - x);
    };
    if (!pixels_) {
        const std::uint32_t c = color_;
        if (c == 0) return;
        pixels::parallelRows(area.height, area.width, [&](int begin, int end) {
            // A translucent colour goes through the vector blend, a run of it at a time.
            constexpr int kRun = 256;
            std::uint32_t run[kRun];
            std::fill(run, run + kRun, c);
            for (int row = begin; row < end; ++row) {
                std::uint32_t* d = targetRow(area.y + row);
                if (c >> 24 == 255) {
                    std::fill(d, d + area.width, c);
                } else {
                    for (int i = 0; i < area.width; i += kRun)
                        pixels::overRow(run, d + i, std::min(kRun, area.width - i));
                }
            }
        });
        return;
    }
    if (isAligned() && outside_ == Outside::Transparent) {
        // Stored pixels on the grid: blend straight from them, only where they are.
        const PixelRect r = rasterPixelRect();
        const int sx0 = std::max(r.x, area.x), sx1 = std::min(r.maxX(), area.maxX());
        const int sy0 = std::max(r.y, area.y), sy1 = std::min(r.maxY(), area.maxY());
        if (sx1 <= sx0 || sy1 <= sy0) return;
        pixels::parallelRows(sy1 - sy0, sx1 - sx0, [&](int begin, int end) {
            for (int row = begin; row < end; ++row) {
                const int py = sy0 + row;
                auto* d = reinterpret_cast<std::uint32_t*>(target.row(py - y)) + (sx0 - x);
                const auto* s = reinterpret_cast<const std::uint32_t*>(pixels_->row(sub_.y + py - r.y)) +
                                sub_.x + (sx0 - r.x);
                pixels::overRow(s, d, sx1 - sx0);
            }
        });
        return;
    }
    // Resampled a band of rows at a time, each laid over while it is still in the cache, instead of
    // the whole area written out and read back.
    constexpr int kBand = 32;
    if (!pixels::fits(area.width, kBand)) return;
    const int bands = (area.height + kBand - 1) / kBand;
    pixels::parallelRows(bands, long(area.width) * kBand, [&](int first, int last) {
        auto band = pixels::acquireBuffer(area.width, kBand, pixels::Fill::Any);
        for (int b = first; b < last; ++b) {
            const int r0 = b * kBand, r1 = std::min(area.height, r0 + kBand);
            renderInto(*band, area.x, area.y + r0);
            for (int row = r0; row < r1; ++row)
                pixels::overRow(reinterpret_cast<const std::uint32_t*>(band->row(row - r0)),
                                targetRow(area.y + row), area.width);
        }
    });
}

void Image::drawMaskedOnto(PixelBuffer& target, int x, int y, const Image& mask) const {
    if (isEmpty() || mask.isEmpty()) return;
    const Image top = mask.isInfinite() ? *this : cropped(mask.extent_);
    if (top.isEmpty()) return;
    const PixelRect frame{x, y, target.width(), target.height()};
    PixelRect area = top.isInfinite() ? frame : coverOf(top.extent_);
    const int x0 = std::max(area.x, frame.x), y0 = std::max(area.y, frame.y);
    const int x1 = std::min(area.maxX(), frame.maxX()), y1 = std::min(area.maxY(), frame.maxY());
    if (x1 <= x0 || y1 <= y0) return;
    area = {x0, y0, x1 - x0, y1 - y0};
    // A mask already on the grid is read where it is stored.
    const bool maskStored = mask.pixels_ && mask.isAligned() && mask.outside_ == Outside::Transparent;
    const PixelRect mr = maskStored ? mask.rasterPixelRect() : area;
    // Columns of the area the mask covers; beyond them the mask is empty and nothing is drawn.
    const int c0 = std::clamp(mr.x - area.x, 0, area.width);
    const int c1 = std::clamp(mr.maxX() - area.x, c0, area.width);
    if (c1 <= c0) return;
    const int width = c1 - c0;
    const auto targetRow = [&](int row) {
        return reinterpret_cast<std::uint32_t*>(target.row(area.y + row - y)) + (area.x + c0 - x);
    };
    if (maskStored && top.pixels_ && top.isAligned() && top.outside_ == Outside::Transparent) {
        // Stored pixels on the grid too: both are read where they are, without a copy of the image.
        const PixelRect r = top.rasterPixelRect();
        const int sx0 = std::max(r.x, area.x + c0), sx1 = std::min(r.maxX(), area.x + c1);
        const int sy0 = std::max({r.y, area.y, mr.y}), sy1 = std::min({r.maxY(), area.maxY(), mr.maxY()});
        if (sx1 <= sx0 || sy1 <= sy0) return;
        pixels::parallelRows(sy1 - sy0, sx1 - sx0, [&](int begin, int end) {
            for (int row = begin; row < end; ++row) {
                const int py = sy0 + row;
                const auto* s = reinterpret_cast<const std::uint32_t*>(top.pixels_->row(top.sub_.y + py - r.y)) +
                                top.sub_.x + (sx0 - r.x);
                const auto* k = reinterpret_cast<const std::uint32_t*>(mask.pixels_->row(mask.sub_.y + py - mr.y)) +
                                mask.sub_.x + (sx0 - mr.x);
                auto* d = reinterpret_cast<std::uint32_t*>(target.row(py - y)) + (sx0 - x);
                pixels::maskedOverRow(s, k, d, sx1 - sx0);
            }
        });
        return;
    }
    if (maskStored) {
        // The image is made a band of rows at a time, each laid over while it is still in the cache,
        // instead of a whole frame written out and read back.
        constexpr int kBand = 32;
        if (!pixels::fits(width, kBand)) return;
        const int bands = (area.height + kBand - 1) / kBand;
        pixels::parallelRows(bands, long(width) * kBand, [&](int first, int last) {
            auto band = pixels::acquireBuffer(width, kBand, pixels::Fill::Any);
            for (int b = first; b < last; ++b) {
                const int r0 = b * kBand, r1 = std::min(area.height, r0 + kBand);
                top.renderInto(*band, area.x + c0, area.y + r0);
                for (int row = r0; row < r1; ++row) {
                    const int my = area.y + row - mr.y;
                    if (my < 0 || my >= mr.height) continue;
                    const auto* k =
                        reinterpret_cast<const std::uint32_t*>(mask.pixels_->row(mask.sub_.y + my)) +
                        mask.sub_.x + (area.x + c0 - mr.x);
                    pixels::maskedOverRow(reinterpret_cast<const std::uint32_t*>(band->row(row - r0)), k,
                                          targetRow(row), width);
                }
            }
        });
        return;
    }
    const PixelBufferRef src = top.render(area);
    const PixelBufferRef m = mask.render(area);
    if (!src || !m) return;
    pixels::parallelRows(area.height, area.width, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            pixels::maskedOverRow(reinterpret_cast<const std::uint32_t*>(src->row(row)) + c0,
                                  reinterpret_cast<const std::uint32_t*>(m->row(row)) + c0, targetRow(row),
                                  width);
        }
    });
}

PixelBufferRef Image::render(const PixelRect& area) const {
    if (!pixels::fits(area.width, area.height)) return nullptr;
    auto buffer = pixels::acquireBuffer(area.width, area.height);
    renderInto(*buffer, area.x, area.y);
    return buffer;
}

std::uint32_t Image::pixelAt(int x, int y) const {
    auto buffer = pixels::acquireBuffer(1, 1);
    renderInto(*buffer, x, y);
    return buffer->pixel(0, 0);
}

Image Image::rendered() const {
    if (isEmpty() || isInfinite()) return *this;
    const PixelRect bounds = pixelBounds();
    if (pixels_ && isAligned() && outside_ == Outside::Transparent && rasterPixelRect() == bounds)
        return *this;
    PixelBufferRef pixels = render(bounds);
    if (!pixels) return {};
    Image out = fromPixels(std::move(pixels), Point{double(bounds.x), double(bounds.y)});
    out.extent_ = extent_;
    return out;
}

QImage Image::toQImage() const {
    const Image ready = rendered();
    if (!ready.pixels_ || ready.isInfinite()) return {};
    // The QImage keeps the pixels alive through its cleanup hook; it is read-only, so writing to
    // it detaches into a copy and never changes this image.
    auto* keep = new PixelBufferRef(ready.pixels_);
    const std::uint8_t* first = ready.pixels_->row(ready.sub_.y) + static_cast<std::size_t>(ready.sub_.x) * 4;
    return QImage(
        first, ready.sub_.width, ready.sub_.height, static_cast<qsizetype>(ready.pixels_->bytesPerRow()),
        QImage::Format_ARGB32_Premultiplied, [](void* info) { delete static_cast<PixelBufferRef*>(info); },
        keep);
}

Image Image::translated(double dx, double dy) const {
    if (isEmpty()) return *this;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return {};
    Image out = *this;
    out.map_ = map_.concatenated(AffineTransform::translation(dx, dy));
    if (!isInfinite()) out.extent_ = extent_.offsetBy(dx, dy);
    return out;
}

Image Image::cropped(const Rect& rect) const {
    Image out = *this;
    out.extent_ = extent_.intersection(rect.standardized());
    if (out.extent_.isEmpty()) return {};
    if (pixels_ && outside_ == Outside::Transparent) {
        // Keep only the stored pixels whose centres stay inside; the rest would never show.
        const double u0 = std::ceil(out.extent_.minX() - map_.tx - 0.5);
        const double v0 = std::ceil(out.extent_.minY() - map_.ty - 0.5);
        const double u1 = std::ceil(out.extent_.maxX() - map_.tx - 0.5);
        const double v1 = std::ceil(out.extent_.maxY() - map_.ty - 0.5);
        if (isAligned()) {
            const int a0 = std::clamp(static_cast<int>(u0), 0, sub_.width);
            const int b0 = std::clamp(static_cast<int>(v0), 0, sub_.height);
            const int a1 = std::clamp(static_cast<int>(u1), a0, sub_.width);
            const int b1 = std::clamp(static_cast<int>(v1), b0, sub_.height);
            if (a1 <= a0 || b1 <= b0) return {};
            out.sub_ = {sub_.x + a0, sub_.y + b0, a1 - a0, b1 - b0};
            out.map_ = AffineTransform::translation(map_.tx + a0, map_.ty + b0);
        }
    }
    return out;
}

Image Image::clampedToExtent() const {
    if (isEmpty() || isInfinite()) return *this;
    Image base = rendered();
    base.outside_ = Outside::Clamp;
    base.extent_ = infiniteExtent();
    return base;
}

Image Image::transformed(const AffineTransform& t) const {
    if (isEmpty()) return *this;
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) return translated(t.tx, t.ty);
    const double det = t.a * t.d - t.b * t.c;
    if (!std::isfinite(det) || det == 0) return {};
    if (!pixels_) {
        Image out = *this;
        if (!isInfinite()) out.extent_ = t.apply(extent_);
        return out;
    }
    if (!isInfinite() && outside_ != Outside::Transparent) return rendered().transformed(t);

    // Lazy: the pixels are resampled when they are rendered, and only where they are asked for.
    Image out = *this;
    out.map_ = map_.concatenated(t);
    if (!isInfinite()) out.extent_ = t.apply(extent_);
    // Shrinking below half size: average whole blocks now, once, so that sampling does not alias.
    const double scale = std::max(std::hypot(out.map_.a, out.map_.b), std::hypot(out.map_.c, out.map_.d));
    // Blocks stop at 256 pixels a side, where the sums would outgrow their lanes; sampling shrinks the
    // rest of the way.
    const int block = scale > 0 ? static_cast<int>(std::min(256.0, std::floor(1.0 / scale))) : 1;
    if (block >= 2 && outside_ == Outside::Transparent) {
        auto small =
            pixels::acquireBuffer((sub_.width + block - 1) / block, (sub_.height + block - 1) / block);
        pixels::averageBlocks(*pixels_, sub_.x, sub_.y, sub_.width, sub_.height, block, *small);
        out.sub_ = {0, 0, small->width(), small->height()};
        out.pixels_ = std::move(small);
        out.map_ = AffineTransform::scale(block, block).concatenated(out.map_);
    }
    return out;
}

void Image::warpInto(PixelBuffer& target, int x, int y, const PixelRect& visible) const {
    const auto clearRows = [&](int begin, int end) {
        for (int row = begin; row < end; ++row) std::memset(target.row(row), 0, target.bytesPerRow());
    };
    if (visible.isEmpty()) {
        clearRows(0, target.height());
        return;
    }
    clearRows(0, visible.y);
    clearRows(visible.maxY(), target.height());
    for (int row = visible.y; row < visible.maxY(); ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(target.row(row));
        std::fill(out, out + visible.x, 0u);
        std::fill(out + visible.maxX(), out + target.width(), 0u);
    }
    // Target pixel centre -> stored pixel coordinate (centres on integers), for OpenCV's inverse map.
    const AffineTransform inv = map_.inverted();
    if (map_.b == 0 && map_.c == 0 && map_.a > 0 && map_.d > 0 && outside_ != Outside::Color) {
        scaleAxisAligned(*pixels_, sub_, inv, outside_ == Outside::Clamp, target, x, y, visible);
        return;
    }
    const double px = x + visible.x + 0.5;
    const double py = y + visible.y + 0.5;
    const double m[6] = {inv.a, inv.c, inv.a * px + inv.c * py + inv.tx - 0.5,
                         inv.b, inv.d, inv.b * px + inv.d * py + inv.ty - 0.5};
    const cv::Mat mat(2, 3, CV_64F, const_cast<double*>(m));
    cv::Mat outMat = pixels::matOf(target)(cv::Rect(visible.x, visible.y, visible.width, visible.height));
    const cv::Mat view = pixels::matOf(*pixels_)(cv::Rect(sub_.x, sub_.y, sub_.width, sub_.height));
    int border = cv::BORDER_CONSTANT;
    cv::Scalar borderValue = cv::Scalar::all(0);
    if (outside_ == Outside::Clamp) border = cv::BORDER_REPLICATE;
    if (outside_ == Outside::Color) {
        borderValue = cv::Scalar(color_ & 0xff, (color_ >> 8) & 0xff, (color_ >> 16) & 0xff, color_ >> 24);
    }
    cv::warpAffine(view, outMat, mat, outMat.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, border,
                   borderValue);
}

namespace {

// Where an image has stored pixels or a finite extent: the part that must be evaluated.
PixelRect finitePartOf(const Image& im, const PixelRect& storedCover) {
    if (im.isEmpty()) return {};
    if (!im.isInfinite()) return coverOf(im.extent());
    return storedCover.isEmpty() ? PixelRect{} : grow(storedCover, 1);
}

}  // namespace

PixelRect Image::storedCover() const { return pixels_ ? coverOf(rasterRect()) : PixelRect{}; }

std::uint32_t Image::beyondColor() const { return isInfinite() && outside_ == Outside::Color ? color_ : 0; }

bool Image::clampsBeyond() const { return isInfinite() && outside_ == Outside::Clamp; }

template <typename Blend>
Image Image::combined(const Image& top, const Image& background, const Image* mask, Blend blend,
                      RowBlend rowBlend) {
    const bool infinite = top.isInfinite() || background.isInfinite();
    const Rect extent = infinite               ? infiniteExtent()
                        : top.isEmpty()        ? background.extent_
                        : background.isEmpty() ? top.extent_
                                               : top.extent_.unionWith(background.extent_);
    if (extent.isEmpty()) return {};
    const std::uint32_t noMask = 0xffffffffu;
    PixelRect area;
    Outside outside = Outside::Transparent;
    std::uint32_t outsideColor = 0;
    if (!infinite) {
        area = coverOf(extent);
    } else {
        // Evaluate where any input has stored pixels or a finite extent; beyond that, the inputs'
        // extensions combined (exact for constant colours, edge repetition otherwise).
        area =
            unite(finitePartOf(top, top.storedCover()), finitePartOf(background, background.storedCover()));
        if (mask) area = unite(area, finitePartOf(*mask, mask->storedCover()));
        if (top.clampsBeyond() || background.clampsBeyond() || (mask && mask->clampsBeyond())) {
            outside = Outside::Clamp;
        } else {
            outside = Outside::Color;
            outsideColor =
                blend(top.beyondColor(), background.beyondColor(), mask ? mask->beyondColor() : noMask);
        }
        if (area.isEmpty()) return solid(Color::fromPremultipliedArgb(outsideColor));
    }
    if (!pixels::fits(area.width, area.height)) return {};
    auto out = pixels::acquireBuffer(area.width, area.height);
    background.renderInto(*out, area.x, area.y);
    if (!mask && top.pixels_ && top.isAligned() && top.outside_ == Outside::Transparent) {
        // Stored pixels on the grid: blend straight from them, and only where they are (a clear
        // source leaves the background as it is).
        const PixelRect r = top.rasterPixelRect();
        const int x0 = std::max(r.x, area.x);
        const int x1 = std::min(r.maxX(), area.maxX());
        const int y0 = std::max(r.y, area.y);
        const int y1 = std::min(r.maxY(), area.maxY());
        if (x1 > x0 && y1 > y0) {
            pixels::parallelRows(y1 - y0, x1 - x0, [&](int begin, int end) {
                for (int row = begin; row < end; ++row) {
                    auto* d = reinterpret_cast<std::uint32_t*>(out->row(y0 - area.y + row)) + (x0 - area.x);
                    const auto* s = reinterpret_cast<const std::uint32_t*>(
                                        top.pixels_->row(top.sub_.y + y0 - r.y + row)) +
                                    top.sub_.x + (x0 - r.x);
                    if (rowBlend) {
                        rowBlend(s, d, x1 - x0);
                    } else {
                        for (int col = 0; col < x1 - x0; ++col) d[col] = blend(s[col], d[col], noMask);
                    }
                }
            });
        }
    } else {
        const PixelBufferRef src = top.render(area);
        const PixelBufferRef m = mask ? mask->render(area) : nullptr;
        pixels::parallelRows(area.height, area.width, [&](int begin, int end) {
            for (int row = begin; row < end; ++row) {
                auto* d = reinterpret_cast<std::uint32_t*>(out->row(row));
                const auto* s = reinterpret_cast<const std::uint32_t*>(src->row(row));
                const auto* k = m ? reinterpret_cast<const std::uint32_t*>(m->row(row)) : nullptr;
                for (int col = 0; col < area.width; ++col)
                    d[col] = blend(s[col], d[col], k ? k[col] : noMask);
            }
        });
    }
    Image result = fromPixels(std::move(out), Point{double(area.x), double(area.y)});
    result.outside_ = outside;
    result.color_ = outsideColor;
    result.extent_ = extent;
    return result;
}

Image Image::composited(const Image& background) const {
    if (isEmpty()) return background;
    if (background.isEmpty()) return *this;
    if (!pixels_ && !background.pixels_ && extent_ == background.extent_) {
        return solid(Color::fromPremultipliedArgb(pixels::over(color_, background.color_)), extent_);
    }
    return combined(
        *this, background, nullptr,
        [](std::uint32_t s, std::uint32_t d, std::uint32_t) { return pixels::over(s, d); }, &pixels::overRow);
}

Image Image::screenBlended(const Image& background) const {
    if (isEmpty()) return background;
    if (background.isEmpty()) return *this;
    return combined(*this, background, nullptr, [](std::uint32_t s, std::uint32_t d, std::uint32_t) {
        // s + d - s * d on every premultiplied channel, alpha included.
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t a = (s >> shift) & 0xff;
            const std::uint32_t b = (d >> shift) & 0xff;
            out |= (a + b - pixels::mul255(a, b)) << shift;
        }
        return out;
    });
}

Image Image::blendedWithMask(const Image& background, const Image& mask, MaskChannel channel) const {
    // Beyond the mask's extent the mask is empty, so only the part of the input inside it matters.
    const Image top = mask.isInfinite() ? *this : cropped(mask.extent_);
    if (top.isEmpty()) return background;
    const bool alphaMask = channel == MaskChannel::Alpha;
    return combined(top, background, &mask, [alphaMask](std::uint32_t s, std::uint32_t d, std::uint32_t mk) {
        std::uint32_t level;
        if (alphaMask) {
            level = mk >> 24;
        } else {
            // Luminance of the premultiplied mask: a white mask at alpha a reads a.
            level = (((mk >> 16) & 0xff) * 54 + ((mk >> 8) & 0xff) * 183 + (mk & 0xff) * 19 + 128) >> 8;
        }
        if (level >= 255) return s;
        if (level == 0) return d;
        const std::uint32_t f = level + (level >> 7);  // 0..256
        return pixels::lerpWord(s, d, f);
    });
}

Color Image::areaAverage(const Rect& rect) const {
    const PixelRect area = coverOf(rect.standardized().intersection(infiniteExtent()));
    if (area.isEmpty()) return Color::clear();
    // Only what lies inside the extent is read; the rest counts as transparent.
    const PixelRect inside = coverOf(rect.standardized().intersection(extent_));
    if (inside.isEmpty()) return Color::clear();
    const PixelBufferRef buffer = render(inside);
    if (!buffer) return Color::clear();
    double sum[4] = {0, 0, 0, 0};
    for (int y = 0; y < inside.height; ++y) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(buffer->row(y));
        std::uint64_t row[4] = {0, 0, 0, 0};
        for (int x = 0; x < inside.width; ++x) {
            row[0] += (p[x] >> 16) & 0xff;
            row[1] += (p[x] >> 8) & 0xff;
            row[2] += p[x] & 0xff;
            row[3] += p[x] >> 24;
        }
        for (int i = 0; i < 4; ++i) sum[i] += double(row[i]);
    }
    const double n = double(area.width) * double(area.height) * 255.0;
    const double a = sum[3] / n;
    if (a <= 0) return Color::clear();
    return {std::min(1.0, sum[0] / n / a), std::min(1.0, sum[1] / n / a), std::min(1.0, sum[2] / n / a), a};
}

}  // namespace zelvo
