// The opening slide's editor as the brand column shows it, 296 px wide, painted under Xvfb when a
// display is there and written into the test's working folder for people to look at.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <cstdlib>

#include "editor/panels/BrandPanel.h"
#include "editor/panels/OpeningSlideMedia.h"
#include "editor/panels/ThumbnailSettingsSection.h"
#include "editor/panels/tests/BrandFixture.h"
#include "Screenshots.h"

namespace zelvo {
namespace {

[[maybe_unused]] const bool kOnX = [] {
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 0);
    return true;
}();

using Slide = ThumbnailSettings;

// A recorded desktop: a window with a title bar over a blue backdrop.
Data desktopJpeg() {
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor(36, 72, 140));
    QPainter painter(&image);
    painter.fillRect(QRect(160, 100, 960, 520), QColor(245, 245, 245));
    painter.fillRect(QRect(160, 100, 960, 40), QColor(60, 60, 66));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return Data(jpeg.begin(), jpeg.end());
}

struct Case {
    const char* file;
    Slide::ThumbnailMode mode;
};

class OpeningSlideScreenshot : public ::testing::TestWithParam<Case> {};

TEST_P(OpeningSlideScreenshot, TheSectionUnderTheOpenerSwitch) {
    testing::BrandFixture f;
    Slide slide;
    slide.isEnabled = true;
    slide.mode = GetParam().mode;
    slide.overlayText = "Quarterly review\nJanuary 2027";
    slide.frameTime = 12.5;
    slide.frameImageData = desktopJpeg();
    slide.imageData = desktopJpeg();
    slide.imageTextEnabled = true;
    slide.videoURL = f.files / "opening-titles-final-version-2.mp4";
    slide.videoDuration = 12.4;
    f.editor().setThumbnailSettings(slide);
    BrandPanel panel(f.editor(), f.services, [&f](QWidget* parent) -> QWidget* {
        return new ThumbnailSettingsSection(f.editor(), f.services, parent);
    });
    panel.resize(296, 400);
    panel.show();
    auto* section = static_cast<ThumbnailSettingsSection*>(panel.openerSection());
    ASSERT_NE(section, nullptr);
    const bool picture = slide.mode == Slide::ThumbnailMode::currentFrame || slide.mode == Slide::ThumbnailMode::uploadedImage;
    if (picture) {
        ASSERT_TRUE(testing::waitUntil([&] {
            return !section->framePreview().isNull() || !section->imagePreview().isNull();
        }));
    }
    const QImage shot = test::writeScreenshot(panel, QSize(296, 200), QString::fromLatin1(GetParam().file));
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(test::noLabelCutOff(panel));
}

INSTANTIATE_TEST_SUITE_P(Modes, OpeningSlideScreenshot,
                         ::testing::Values(Case{"opening-slide-text.png", Slide::ThumbnailMode::textOverlay},
                                           Case{"opening-slide-frame.png", Slide::ThumbnailMode::currentFrame},
                                           Case{"opening-slide-image.png", Slide::ThumbnailMode::uploadedImage},
                                           Case{"opening-slide-video.png", Slide::ThumbnailMode::video}),
                         [](const ::testing::TestParamInfo<Case>& shot) {
                             std::string name = shot.param.file;
                             name = name.substr(std::string("opening-slide-").size());
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace zelvo
