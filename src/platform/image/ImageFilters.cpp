// Image: filters over neighbourhoods (Gaussian and motion blur, luminance sharpening, vignette).
#include "platform/image/Image.h"
#include "platform/image/ImagePixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

// Above this sigma the blur runs on a reduced copy: the kernel would otherwise grow with the radius.
constexpr double kDirectSigma = 5.0;
constexpr double kMaxBlurRadius = 500;
constexpr double kMaxMotionRadius = 200;

void gaussianBlurBuffer(PixelBuffer& buffer, double sigma, int border) {
    cv::Mat mat = pixels::matOf(buffer);
    if (sigma <= kDirectSigma) {
        cv::GaussianBlur(mat, mat, cv::Size(0, 0), sigma, sigma, border);
        return;
    }
    // Area-average down by f, blur what is left of the variance, and scale back up bilinearly. The
    // box of f pixels and the bilinear upscale each add their own spread, which is taken off.
    const int f = std::max(2, static_cast<int>(sigma / 4));
    const double spent = (double(f) * f - 1) / 12.0 + double(f) * f / 6.0;
    const double rest = std::sqrt(std::max(sigma * sigma - spent, 0.25 * f * f)) / f;
    cv::Mat small;
    cv::resize(mat, small, cv::Size((mat.cols + f - 1) / f, (mat.rows + f - 1) / f), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(small, small, cv::Size(0, 0), rest, rest, border);
    cv::resize(small, mat, mat.size(), 0, 0, cv::INTER_LINEAR);
}

}  // namespace

template <typename Filter>
Image Image::filteredArea(int grow, Filter filter) const {
    if (!isInfinite()) {
        const Image base = rendered();
        if (base.isEmpty()) return {};
        const PixelRect bounds = base.pixelBounds();
        const PixelRect area{bounds.x - grow, bounds.y - grow, bounds.width + 2 * grow,
                             bounds.height + 2 * grow};
        if (!pixels::fits(area.width, area.height)) return {};
        auto buffer = pixels::acquireBuffer(area.width, area.height);
        base.renderInto(*buffer, area.x, area.y);
        filter(*buffer, cv::BORDER_CONSTANT);
        Image out = fromPixels(std::move(buffer), Point{double(area.x), double(area.y)});
        out.extent_ = extent_.insetBy(-grow, -grow).intersection(out.extent_);
        return out;
    }
    // Infinite: evaluate the stored part with a margin of its own extension, and keep extending it.
    const PixelRect stored = storedCover();
    const PixelRect area{stored.x - grow, stored.y - grow, stored.width + 2 * grow, stored.height + 2 * grow};
    if (!pixels::fits(area.width, area.height)) return *this;
    auto buffer = pixels::acquireBuffer(area.width, area.height);
    renderInto(*buffer, area.x, area.y);
    filter(*buffer, cv::BORDER_REPLICATE);
    Image out = fromPixels(std::move(buffer), Point{double(area.x), double(area.y)});
    out.outside_ = outside_;
    out.color_ = color_;
    out.extent_ = extent_;
    return out;
}

Image Image::gaussianBlurred(double radius) const {
    if (isEmpty() || !(radius > 0) || (!pixels_ && isInfinite())) return *this;
    radius = std::min(radius, kMaxBlurRadius);
    if (clampsBeyond() && isAligned() && radius <= kDirectSigma) {
        // Clamping is edge replication, which the blur does by itself: it reads the stored pixels
        // straight, with no grown copy of them. Isolated, so that a part of a larger buffer never
        // reads its neighbours.
        auto out = pixels::acquireBuffer(sub_.width, sub_.height);
        const cv::Mat source = pixels::matOf(*pixels_)(cv::Rect(sub_.x, sub_.y, sub_.width, sub_.height));
        cv::Mat target = pixels::matOf(*out);
        cv::GaussianBlur(source, target, cv::Size(0, 0), radius, radius, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
        Image result = *this;
        result.pixels_ = std::move(out);
        result.sub_ = {0, 0, sub_.width, sub_.height};
        return result;
    }
    const int grow = static_cast<int>(std::ceil(3 * radius));
    return filteredArea(
        grow, [radius](PixelBuffer& buffer, int border) { gaussianBlurBuffer(buffer, radius, border); });
}

Image Image::motionBlurred(double radius, double radians) const {
    if (isEmpty() || !(radius > 0) || (!pixels_ && isInfinite())) return *this;
    radius = std::min(radius, kMaxMotionRadius);
    const int grow = static_cast<int>(std::ceil(radius));
    const int size = 2 * grow + 1;
    cv::Mat kernel = cv::Mat::zeros(size, size, CV_32F);
    // The line drawn with 8x sub-pixel precision and anti-aliasing, then normalised to sum 1.
    constexpr int kShift = 3;
    const double dx = std::cos(radians) * radius;
    const double dy = std::sin(radians) * radius;
    const auto fixed = [](double v) { return static_cast<int>(std::lround(v * (1 << kShift))); };
    cv::line(kernel, cv::Point(fixed(grow - dx), fixed(grow - dy)),
             cv::Point(fixed(grow + dx), fixed(grow + dy)), cv::Scalar(1.0), 1, cv::LINE_AA, kShift);
    const double sum = cv::sum(kernel)[0];
    if (sum <= 0) return *this;
    kernel /= sum;
    return filteredArea(grow, [&kernel](PixelBuffer& buffer, int border) {
        cv::Mat mat = pixels::matOf(buffer);
        cv::filter2D(mat, mat, -1, kernel, cv::Point(-1, -1), 0, border);
    });
}

Image Image::luminanceSharpened(double sharpness, double radius) const {
    if (isEmpty() || sharpness == 0 || !pixels_) return *this;
    if (!isInfinite() && (outside_ != Outside::Transparent || !isTranslation())) {
        return rendered().luminanceSharpened(sharpness, radius);
    }
    auto blurred = pixels::acquireBuffer(sub_.width, sub_.height);
    cv::Mat source = pixels::matOf(*pixels_)(cv::Rect(sub_.x, sub_.y, sub_.width, sub_.height));
    cv::Mat blurMat = pixels::matOf(*blurred);
    cv::GaussianBlur(source, blurMat, cv::Size(0, 0), radius, radius, cv::BORDER_REPLICATE);
    const auto luma = [](std::uint32_t p) {
        const float a = float(p >> 24);
        if (a <= 0) return 0.0f;
        return (0.2125f * float((p >> 16) & 0xff) + 0.7154f * float((p >> 8) & 0xff) +
                0.0721f * float(p & 0xff)) /
               a;
    };
    auto out = pixels::acquireBuffer(sub_.width, sub_.height);
    const float k = static_cast<float>(sharpness);
    pixels::parallelRows(sub_.height, sub_.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const auto* s = reinterpret_cast<const std::uint32_t*>(pixels_->row(sub_.y + y)) + sub_.x;
            const auto* b = reinterpret_cast<const std::uint32_t*>(blurred->row(y));
            auto* d = reinterpret_cast<std::uint32_t*>(out->row(y));
            for (int x = 0; x < sub_.width; ++x) {
                const std::uint32_t a = s[x] >> 24;
                if (a == 0) {
                    d[x] = s[x];
                    continue;
                }
                // Straight luminance difference, added back on premultiplied channels.
                const float delta = k * (luma(s[x]) - luma(b[x])) * float(a);
                std::uint32_t word = a << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    const float v = std::clamp(float((s[x] >> shift) & 0xff) + delta, 0.0f, float(a));
                    word |= static_cast<std::uint32_t>(v + 0.5f) << shift;
                }
                d[x] = word;
            }
        }
    });
    Image result = *this;
    result.pixels_ = std::move(out);
    result.sub_ = {0, 0, sub_.width, sub_.height};
    return result;
}

Image Image::vignetted(double intensity, double radius) const {
    if (isEmpty() || intensity == 0 || isInfinite() || !(radius > 0)) return *this;
    const Image base = rendered();
    if (base.isEmpty()) return base;
    const PixelRect bounds = base.pixelBounds();
    auto out = pixels::acquireBuffer(bounds.width, bounds.height);
    base.renderInto(*out, bounds.x, bounds.y);
    const double cx = extent_.midX();
    const double cy = extent_.midY();
    const double reach = radius * 0.5 * std::hypot(extent_.width(), extent_.height());
    pixels::parallelRows(bounds.height, bounds.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* d = reinterpret_cast<std::uint32_t*>(out->row(y));
            const double py = bounds.y + y + 0.5 - cy;
            for (int x = 0; x < bounds.width; ++x) {
                const double px = bounds.x + x + 0.5 - cx;
                const double t = std::min(std::hypot(px, py) / reach, 1.0);
                const double keep = std::clamp(1 - intensity * t * t, 0.0, 1.0);
                const auto f = static_cast<std::uint32_t>(std::lround(keep * 256));
                // Colour darkens, alpha stays.
                d[x] = (d[x] & 0xff000000u) | (pixels::lerpWord(d[x], 0, f) & 0x00ffffffu);
            }
        }
    });
    Image result = fromPixels(std::move(out), Point{double(bounds.x), double(bounds.y)});
    result.extent_ = extent_;
    return result;
}

}  // namespace zelvo
