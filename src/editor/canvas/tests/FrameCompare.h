#pragma once
// How alike two frames are, for the canvas's tests against the export.

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvo::editor::testing {

// The peak signal-to-noise ratio of `b` against `a` over `area` in decibels, leaving out the pixels
// of `leftOut`; 99 when they are the same.
inline double psnr(const QImage& a, const QImage& b, const QRect& area, const std::vector<QRect>& leftOut = {}) {
    double sum = 0;
    long count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::any_of(leftOut.begin(), leftOut.end(), [&](const QRect& r) { return r.contains(x, y); }))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += double(d) * d;
                ++count;
            }
        }
    const double mse = sum / double(std::max(count, 1L));
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace zelvo::editor::testing
