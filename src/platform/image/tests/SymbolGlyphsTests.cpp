#include "platform/image/SymbolGlyphs.h"

#include "ImageFixtures.h"
#include "platform/core/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zelvo {
namespace {

using fixture::alphaOf;

// Opaque pixels of a template.
int inkPixels(const Image& glyph) {
    int count = 0;
    const PixelRect b = glyph.pixelBounds();
    for (int y = b.y; y < b.maxY(); ++y) {
        for (int x = b.x; x < b.maxX(); ++x) count += alphaOf(glyph.pixelAt(x, y)) > 127;
    }
    return count;
}

TEST(SymbolGlyphs, PathAndFontSymbolsFillAboutTheirPointSize) {
    // Paths and Material Icons glyphs alike: about P high, ink black, growing with the size.
    for (const char* name : {"plus.circle", "plus", "viewfinder.rectangular", "arrow.up.and.down",
                             "cursorarrow", "hand.point.up.fill", "hand.raised.fill", "camera.fill"}) {
        SCOPED_TRACE(name);
        const Image glyph = symbolTemplate(name, 20, FontFaceWeight::Medium);
        ASSERT_FALSE(glyph.isEmpty());
        const Rect e = glyph.extent();
        EXPECT_EQ(e.minX(), 0);
        EXPECT_EQ(e.minY(), 0);
        EXPECT_LE(std::max(e.width(), e.height()), 21);
        EXPECT_GE(std::max(e.width(), e.height()), 14);
        const Rect twice = symbolTemplate(name, 40, FontFaceWeight::Medium).extent();
        EXPECT_NEAR(twice.width(), 2 * e.width(), 2);
        EXPECT_NEAR(twice.height(), 2 * e.height(), 2);
        // A template: its colour is black wherever it has alpha.
        const PixelRect b = glyph.pixelBounds();
        for (int y = b.y; y < b.maxY(); ++y) {
            for (int x = b.x; x < b.maxX(); ++x) ASSERT_EQ(glyph.pixelAt(x, y) & 0xffffff, 0u);
        }
        // Heavier weights draw thicker strokes.
        EXPECT_GT(inkPixels(symbolTemplate(name, 40, FontFaceWeight::Black)),
                  inkPixels(symbolTemplate(name, 40, FontFaceWeight::Thin)));
    }
}

TEST(SymbolGlyphs, CutsRingsAndDashesLeaveTheirGapsClear) {
    const auto centre = [](const Image& g) {
        return alphaOf(g.pixelAt(int(g.extent().width() / 2), int(g.extent().height() / 2)));
    };
    EXPECT_EQ(centre(symbolTemplate("circle.fill", 40)), 255);
    EXPECT_EQ(centre(symbolTemplate("circle.circle", 40)), 0);
    // The plus is cut out of the filled disc; drawn on an empty ring it is ink.
    EXPECT_EQ(centre(symbolTemplate("plus.circle.fill", 40)), 0);
    EXPECT_EQ(centre(symbolTemplate("plus.circle", 40)), 255);
    const Image fill = symbolTemplate("circle.fill", 40);
    const Image dashed = symbolTemplate("circle.dashed", 40);
    EXPECT_EQ(dashed.extent(), fill.extent());
    // Walking round the middle of the ring (its stroke is 4 pixels here) crosses dashes and gaps.
    const double c = dashed.extent().width() / 2, r = c - 2;
    int changes = 0;
    bool last = false;
    for (int k = 0; k <= 360; ++k) {
        const double a = k * std::numbers::pi / 180;
        const bool ink = alphaOf(dashed.pixelAt(int(c + r * std::cos(a)), int(c + r * std::sin(a)))) > 127;
        changes += k > 0 && ink != last;
        last = ink;
    }
    EXPECT_GE(changes, 20);
}

TEST(SymbolGlyphs, UnknownNamesAndEmptySizesDrawNothing) {
    EXPECT_TRUE(symbolTemplate("no.such.symbol", 20).isEmpty());
    EXPECT_TRUE(symbolTemplate("", 20).isEmpty());
    EXPECT_TRUE(symbolTemplate("circle.fill", 0).isEmpty());
    EXPECT_TRUE(symbolTemplate("hand.raised.fill", -3).isEmpty());
    EXPECT_FALSE(hasSymbol("no.such.symbol"));
    EXPECT_TRUE(hasSymbol("nosign"));
}

TEST(SymbolGlyphs, NamesFromOutsideAreOnlyLookedUpAndNeverLoggedAsGiven) {
    testing::LogCapture capture;
    const std::string hostile = "../../etc/passwd\n[RC] forged line " + std::string(4000, 'x');
    const QPixmap pixmap = symbolPixmap(QString::fromStdString(hostile), 20, Qt::red);
    EXPECT_TRUE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(13, 13).alpha() == 0);
    EXPECT_FALSE(capture.contains("passwd"));
    EXPECT_FALSE(capture.contains("forged"));
    EXPECT_TRUE(capture.contains("(not a symbol name)"));
    symbolPixmap(QStringLiteral("no.such.symbol"), 20, Qt::red);
    EXPECT_TRUE(capture.contains("Unknown symbol no.such.symbol"));
    EXPECT_TRUE(symbolTemplate(hostile, 20).isEmpty());
}

}  // namespace
}  // namespace zelvo
