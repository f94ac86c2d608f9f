#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <cstdlib>

#include "state/BundleResources.h"

namespace zelvo {
namespace {

// The folder the build drew into, as the program finds it: <resources>/Backgrounds/D<n>.jpg.
const std::filesystem::path kResources = std::filesystem::path(ZELVO_WALLPAPER_FOLDER).parent_path();

QImage preview(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setScaledSize({480, 270});
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

TEST(BundledWallpapers, EightPicturesAtFourK) {
    const auto files = BundleResources(kResources).bundledBackgrounds();
    ASSERT_EQ(files.size(), 8u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].filename(), "D" + std::to_string(i + 1) + ".jpg");
        QImageReader reader(QString::fromStdString(files[i].string()));
        EXPECT_EQ(reader.size(), QSize(3840, 2160)) << files[i];
        EXPECT_EQ(reader.format(), "jpeg") << files[i];
    }
}

TEST(BundledWallpapers, SmoothAndEachItsOwn) {
    const auto files = BundleResources(kResources).bundledBackgrounds();
    std::vector<QImage> previews;
    for (const auto& file : files) previews.push_back(preview(file));
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const QImage& image = previews[i];
        ASSERT_FALSE(image.isNull()) << files[i];
        // No noise and no hard edges: neighbours at the preview's size differ by little.
        int steepest = 0;
        for (int y = 0; y + 1 < image.height(); ++y)
            for (int x = 0; x + 1 < image.width(); ++x) {
                const QRgb p = image.pixel(x, y), right = image.pixel(x + 1, y), below = image.pixel(x, y + 1);
                for (QRgb q : {right, below})
                    steepest = std::max({steepest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                         std::abs(qBlue(p) - qBlue(q))});
            }
        EXPECT_LE(steepest, 24) << files[i];
        for (std::size_t j = 0; j < i; ++j) {
            double difference = 0;
            for (int y = 0; y < image.height(); y += 9)
                for (int x = 0; x < image.width(); x += 9) {
                    const QRgb a = image.pixel(x, y), b = previews[j].pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                }
            EXPECT_GT(difference / (image.width() / 9 * (image.height() / 9)), 30) << files[i] << " and " << files[j];
        }
    }
}

}  // namespace
}  // namespace zelvo
