#include "compositor/PerspectiveWarp.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace zelvo {

Image perspectiveWarped(const Image& image, const Homography& m) {
    const PixelRect source = image.pixelBounds();
    if (source.isEmpty() || image.isInfinite()) return {};
    const auto apply = [&](double x, double y, Point& out) {
        const double w = m[6] * x + m[7] * y + m[8];
        if (!(w > 1e-6)) return false;
        out = {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
        return true;
    };
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const double corners[4][2] = {{double(source.x), double(source.y)},
                                  {double(source.maxX()), double(source.y)},
                                  {double(source.x), double(source.maxY())},
                                  {double(source.maxX()), double(source.maxY())}};
    for (const auto& c : corners) {
        Point p;
        if (!apply(c[0], c[1], p)) return {};
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const int ox = int(std::floor(x0)), oy = int(std::floor(y0));
    const int w = int(std::ceil(x1)) - ox, h = int(std::ceil(y1)) - oy;
    if (w < 1 || h < 1 || double(w) * h > 64e6) return {};
    const PixelBufferRef pixels = image.render(source);
    if (!pixels) return {};
    // From output pixel grid to source pixel grid: shift, homography, shift back.
    const cv::Matx33d toOutput(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    const cv::Matx33d fromSourceGrid(1, 0, source.x, 0, 1, source.y, 0, 0, 1);
    const cv::Matx33d toOutputGrid(1, 0, -ox, 0, 1, -oy, 0, 0, 1);
    const cv::Matx33d forward = toOutputGrid * toOutput * fromSourceGrid;
    const cv::Mat src(pixels->height(), pixels->width(), CV_8UC4, const_cast<std::uint8_t*>(pixels->data()),
                      pixels->bytesPerRow());
    auto out = PixelBuffer::create(w, h);
    cv::Mat dst(h, w, CV_8UC4, out->data(), out->bytesPerRow());
    // Pixel centres: the grid maps pixel (i, j) to its centre (i + 0.5, j + 0.5) on both sides.
    const cv::Matx33d centre(1, 0, 0.5, 0, 1, 0.5, 0, 0, 1), uncentre(1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    cv::warpPerspective(src, dst, cv::Mat(uncentre * forward * centre), dst.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
    return Image::fromPixels(std::move(out), {double(ox), double(oy)});
}

}  // namespace zelvo
