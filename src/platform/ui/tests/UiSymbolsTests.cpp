// The symbol names the editor's panels ask for: each one resolves and draws one glyph in its square.
#include "platform/ui/UiSymbols.h"

#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QImage>

#include <algorithm>

namespace zelvo {
namespace {

// Every symbol the layer, camera and cursor inspectors, the background, brand and settings panels,
// the layouts, opening-slide, audio and keyboard panels and the touch panel name.
const QStringList& panelSymbols() {
    static const QStringList names{
        // Layer, camera and cursor inspectors.
        "lock.fill", "lock.open", "plus", "plus.circle", "minus.circle", "minus.circle.fill", "xmark",
        "xmark.circle.fill", "photo.badge.plus", "camera.slash", "slider.horizontal.3", "square.fill",
        "rectangle.fill", "rectangle.portrait.fill", "circle.fill", "seal.fill", "octagon.fill", "triangle.fill",
        "star.fill", "parallelogram.fill", "diamond.fill", "drop.fill", "archivebox.fill", "oval.fill",
        "cursorarrow", "character.cursor.ibeam", "hand.point.up.fill", "hand.raised.fill", "questionmark", "photo",
        "circle.bottomhalf.filled", "circle.dashed", "circle.circle", "plus.rectangle", "plus.circle.fill",
        "viewfinder", "viewfinder.circle", "viewfinder.circle.fill", "viewfinder.rectangular",
        // Background, brand and settings panels.
        "sparkles", "checkmark", "checkmark.circle", "checkmark.circle.fill", "chevron.up.chevron.down", "trash",
        "arrow.counterclockwise", "film",
        // Layouts, opening slide, audio and keyboard panels.
        "person.fill", "rectangle.split.2x1", "rectangle.split.2x1.fill", "pip.fill", "rectangle.3.group",
        "diamond", "photo.tv", "rectangle.arrowtriangle.2.outward", "text.alignleft", "text.aligncenter",
        "text.alignright", "mic", "speaker", "speaker.wave.2", "speaker.wave.3", "music.note",
        // Touch panel.
        "hand.tap", "hand.tap.fill", "hand.point.up.left.fill", "hand.draw", "hand.draw.fill", "arrow.clockwise",
        "arrow.down.right.and.arrow.up.left", "arrow.up.left.and.arrow.down.right",
        "arrow.up.and.down.and.arrow.left.and.right", "arrow.right.circle.fill", "arrow.up", "arrow.down",
        "arrow.left", "arrow.right",
    };
    return names;
}

TEST(UiSymbols, EveryNameThePanelsUseResolves) {
    for (const QString& name : panelSymbols()) EXPECT_TRUE(hasUiSymbol(name)) << name.toStdString();
    EXPECT_FALSE(hasUiSymbol(QStringLiteral("no.such.symbol")));
}

TEST(UiSymbols, EachDrawsOneGlyphInsideItsSquare) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Material Icons"))) GTEST_SKIP() << "no Material Icons font";
    // A ligature the font lacks would spell its name across the whole square instead.
    for (const QString& name : panelSymbols()) {
        SCOPED_TRACE(name.toStdString());
        const QImage picture = uiSymbolPixmap(name, 20, Qt::white).toImage();
        int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) < 128) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "no ink";
        EXPECT_GT(left, 0);
        EXPECT_LT(right, picture.width() - 1);
        EXPECT_GE(std::max(right - left, bottom - top) + 1, 12);
    }
}

}  // namespace
}  // namespace zelvo
