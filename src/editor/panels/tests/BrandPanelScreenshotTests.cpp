// The brand column's sections as the right-hand panel shows them, 296 px wide, painted under Xvfb
// when a display is there and written into the test's working folder for people to look at.

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <cstdlib>

#include "editor/controls/ToggleSwitch.h"
#include "editor/panels/BrandPanel.h"
#include "editor/panels/CloserSection.h"
#include "editor/panels/LogoPictureCache.h"
#include "editor/panels/LogoSection.h"
#include "editor/panels/tests/BrandFixture.h"
#include "state/CloserClips.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

[[maybe_unused]] const bool kOnX = [] {
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 0);
    return true;
}();

using testing::settle;

// A mark of a brand: a rounded badge with a letter.
Data badge(QColor fill, QColor letter) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(fill);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(16, 16, 224, 224), 56, 56);
        QFont font = painter.font();
        font.setPixelSize(150);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(letter);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Z"));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Data(png.begin(), png.end());
}

void shoot(QWidget& panel, const char* file) {
    panel.setPalette(Theme::palette());
    panel.setAutoFillBackground(true);
    panel.resize(296, 600);
    panel.show();
    settle();
    testing::waitUntil([] { return LogoPictureCache::shared().pending() == 0; });
    settle();
    panel.resize(296, panel.sizeHint().height());
    settle();
    const QImage picture = panel.grab().toImage();
    ASSERT_TRUE(picture.save(file));
    EXPECT_EQ(picture.width() / picture.devicePixelRatio(), 296);
}

TEST(BrandPanelScreenshot, TheLogoSectionWithASet) {
    testing::BrandFixture f;
    LogoVariantSet set;
    set.name = "Zelvo";
    set.darkImageData = badge(QColor(30, 30, 34), Qt::white);
    set.lightImageData = badge(Qt::white, QColor(30, 30, 34));
    set.colorImageData = badge(QColor(221, 176, 0), QColor(30, 30, 34));
    f.editor().setLogoSets({set});
    BrandPanel panel(f.editor(), f.services, {});
    panel.setPalette(Theme::palette());
    panel.show();
    QTest::mouseClick(panel.logoRow()->toggle(), Qt::LeftButton);
    settle();
    LogoOverlay overlay = *f.editor().logoOverlay();
    overlay.autoSwitch = false;
    overlay.imageData = set.lightImageData;
    overlay.size = 0.12;
    overlay.opacity = 0.85;
    overlay.preset = LogoPosition::bottomRight;
    f.editor().setLogoOverlay(overlay);
    shoot(panel, "brand-logo-section.png");
}

TEST(BrandPanelScreenshot, TheNewSetForm) {
    testing::BrandFixture f;
    LogoVariantSet set;
    set.name = "Zelvo";
    set.lightImageData = badge(Qt::white, QColor(30, 30, 34));
    f.editor().setLogoSets({set});
    BrandPanel panel(f.editor(), f.services, {});
    panel.show();
    QTest::mouseClick(panel.logoRow()->toggle(), Qt::LeftButton);
    settle();
    LogoSection* section = panel.logoSection();
    for (QAction* action : section->setMenu()->actions())
        if (action->text() == "New Set...") action->trigger();
    settle();
    testing::writeBytes(f.files / "dark.png", badge(QColor(30, 30, 34), Qt::white));
    f.media.queueAnswer(f.files / "dark.png");
    QTest::mouseClick(section->uploadWell(0), Qt::LeftButton, {}, section->uploadWell(0)->rect().center());
    testing::waitUntil([&] { return section->newSetImage(0).has_value(); });
    QTest::keyClicks(section->setNameField(), "Acme");
    shoot(panel, "brand-new-set-form.png");
}

TEST(BrandPanelScreenshot, TheCloserSection) {
    testing::BrandFixture f;
    BrandPanel panel(f.editor(), f.services, {});
    panel.show();
    QTest::mouseClick(panel.closerRow()->toggle(), Qt::LeftButton);
    settle();
    const std::filesystem::path movie = f.files / "Acme Outro (final cut).mp4";
    testing::writeClip(movie, 640, 360, 10);
    f.media.queueAnswer(movie);
    QTest::mouseClick(panel.closerSection()->chooseButton(), Qt::LeftButton);
    settle();
    testing::waitUntil([&] { return !f.editor().closerClips().isBusy(); });
    testing::waitUntil([&] { return panel.closerSection()->hasThumbnail(); });
    shoot(panel, "brand-closer-section.png");
}

}  // namespace
}  // namespace zelvo
