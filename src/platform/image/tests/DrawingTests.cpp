#include "platform/image/Drawing.h"
#include "platform/image/Fonts.h"
#include "platform/image/ImageSurface.h"
#include "platform/image/TextLayout.h"

#include "ImageFixtures.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>


namespace zelvo {
namespace {

using fixture::alphaOf;
using fixture::argb;
using fixture::blueOf;
using fixture::filled;
using fixture::near;
using fixture::redOf;

TEST(Drawing, FilledPathsKeepPlaneCoordinates) {
    QPainterPath triangle;
    triangle.moveTo(20, 10);
    triangle.lineTo(40, 30);
    triangle.lineTo(20, 30);
    triangle.closeSubpath();
    const Image im = fillPath(triangle, QBrush(Qt::red), PixelRect{10, 10, 40, 30});
    EXPECT_EQ(im.extent(), Rect(10, 10, 40, 30));
    EXPECT_EQ(im.pixelAt(22, 28), 0xffff0000u);
    EXPECT_EQ(im.pixelAt(38, 12), 0u);
    EXPECT_TRUE(fillPath(triangle, QBrush(Qt::red), PixelRect{0, 0, 0, 5}).isEmpty());
}

TEST(Drawing, RoundedRectsLimitTheirRadius) {
    const Image card = roundedRect(Rect(0, 0, 100, 40), 10, Color{0, 0, 1, 1});
    EXPECT_EQ(card.pixelAt(0, 0), 0u);
    EXPECT_EQ(card.pixelAt(50, 20), 0xff0000ffu);
    EXPECT_EQ(card.pixelAt(50, 0), 0xff0000ffu);
    // A radius beyond half the height makes half circles at the ends.
    const Image pill = roundedRect(Rect(0, 0, 100, 40), 500, Color::white());
    EXPECT_EQ(pill.pixelAt(50, 0), 0xffffffffu);
    EXPECT_EQ(pill.pixelAt(3, 3), 0u);
    EXPECT_EQ(pill.pixelAt(1, 20), 0xffffffffu);
}

TEST(Drawing, ShadowsTakeTheShapeAlphaAndTheirOffset) {
    const Image shape = filled(10, 10, argb(128, 128, 128, 128), {20, 20});
    const Shadow shadow{Color::black().withAlpha(0.5), 0, {5, 5}};
    const Image sh = shadowOf(shape, shadow);
    EXPECT_EQ(sh.extent(), Rect(25, 25, 10, 10));
    EXPECT_TRUE(near(sh.pixelAt(33, 33), argb(64, 0, 0, 0), 1));
    const Image both =
        withShadow(filled(10, 10, 0xffffffffu, {20, 20}), Shadow{Color{1, 0, 0, 1}, 2, {4, 0}});
    EXPECT_EQ(both.pixelAt(25, 25), 0xffffffffu) << "the image lies over its shadow";
    EXPECT_GT(redOf(both.pixelAt(31, 25)), 100);
    EXPECT_EQ(blueOf(both.pixelAt(31, 25)), 0);
    EXPECT_TRUE(shadowOf(shape, Shadow{Color::clear(), 3, {}}).isEmpty());
}

TEST(Fonts, MissingFamiliesFallBackThroughTheTable) {
    struct Case {
        const char* requested;
        const char* family;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"SF Pro", "Inter", QFont::Normal},
        {"SF Pro Display", "Inter Display", QFont::Normal},
        {"sf mono", "DejaVu Sans Mono", QFont::Normal},
        {"Menlo Bold", "DejaVu Sans Mono", QFont::Bold},
        {"Helvetica Neue Light", "Inter", QFont::Light},
        {"Avenir Next Condensed Heavy", "Inter", QFont::ExtraBold},
        {"New York Large", "Noto Serif Display", QFont::Normal},
        {"DejaVu Serif", "DejaVu Serif", QFont::Normal},
        {"No Such Family", "Inter", QFont::Normal},
        {"", "Inter", QFont::Normal},
    };
    for (const Case& c : cases) {
        const QFont font = fontFor(QString::fromUtf8(c.requested), FontFaceWeight::Regular, 24);
        EXPECT_EQ(font.family().toStdString(), c.family) << c.requested;
        EXPECT_EQ(font.weight(), c.weight) << c.requested;
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.requested << " is installed";
    }
    EXPECT_EQ(systemFont(20, FontFaceWeight::Semibold).family().toStdString(), "Inter");
    EXPECT_EQ(systemFont(20, FontFaceWeight::Semibold).weight(), QFont::DemiBold);
    EXPECT_EQ(monospacedSystemFont(20).family().toStdString(), "DejaVu Sans Mono");
    EXPECT_DOUBLE_EQ(systemFont(21.5).pointSizeF(), 21.5);
}

TEST(TextLayout, MeasuresWrapsAndAligns) {
    const QFont font = systemFont(40, FontFaceWeight::Bold);
    const TextLayout one(TextBlock{{{"Hello", Color::white()}}, font, TextAlignment::Left}, 0);
    EXPECT_EQ(one.lineCount(), 1);
    EXPECT_GT(one.size().width, 60);
    EXPECT_LT(one.size().width, 200);
    EXPECT_NEAR(one.size().height, 48, 10) << "about one line of a 40-pixel font";

    const TextLayout wrapped(
        TextBlock{
            {{"the quick brown fox jumps over the lazy dog", Color::white()}}, font, TextAlignment::Center},
        250);
    EXPECT_GT(wrapped.lineCount(), 2);
    EXPECT_LE(wrapped.size().width, 250);
    EXPECT_NEAR(wrapped.size().height, one.size().height * wrapped.lineCount(), wrapped.lineCount());

    // Right-aligned in a wide box: the left part of the box stays clear.
    ImageSurface surface(400, 60);
    {
        QPainter painter(&surface.qimage());
        surface.preparePainter(painter);
        one.draw(painter, Rect(0, 0, 400, 60));
        TextLayout(TextBlock{{{"Hello", Color::white()}}, font, TextAlignment::Right}, 0)
            .draw(painter, Rect(0, 0, 400, 60));
    }
    const Image drawn = surface.finish();
    int leftInk = 0, middleInk = 0, rightInk = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (alphaOf(drawn.pixelAt(x, y)) == 0) continue;
            (x < 200 - 60 ? leftInk : x < 200 + 60 ? middleInk : rightInk) += 1;
        }
    }
    EXPECT_GT(leftInk, 100);
    EXPECT_EQ(middleInk, 0);
    EXPECT_GT(rightInk, 100);
}

TEST(TextLayout, RunsKeepTheirColours) {
    const QFont font = systemFont(40, FontFaceWeight::Black);
    const TextLayout layout(
        TextBlock{{{"MMM", Color{1, 0, 0, 1}}, {" ", Color::white()}, {"MMM", Color{0, 0, 1, 1}}}, font}, 0);
    const int width = static_cast<int>(layout.size().width);
    ImageSurface surface(width, static_cast<int>(layout.size().height));
    {
        QPainter painter(&surface.qimage());
        surface.preparePainter(painter);
        layout.draw(painter, Rect(0, 0, width, layout.size().height));
    }
    const Image drawn = surface.finish();
    int redLeft = 0, blueLeft = 0, redRight = 0, blueRight = 0;
    for (int y = 0; y < drawn.pixelBounds().height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = drawn.pixelAt(x, y);
            if (alphaOf(p) < 200) continue;
            const bool left = x < width / 2;
            if (redOf(p) > 200 && blueOf(p) < 50) (left ? redLeft : redRight) += 1;
            if (blueOf(p) > 200 && redOf(p) < 50) (left ? blueLeft : blueRight) += 1;
        }
    }
    EXPECT_GT(redLeft, 50);
    EXPECT_GT(blueRight, 50);
    EXPECT_EQ(blueLeft, 0);
    EXPECT_EQ(redRight, 0);
}

TEST(ImageSurface, TinySizesGiveNullSurfaces) {
    ImageSurface surface(0, 10);
    EXPECT_TRUE(surface.isNull());
    EXPECT_TRUE(surface.finish().isEmpty());
    ImageSurface placed(3, 2, {7, 8});
    placed.qimage().fill(Qt::red);
    const Image im = placed.finish();
    EXPECT_EQ(im.extent(), Rect(7, 8, 3, 2));
    EXPECT_EQ(im.pixelAt(9, 9), 0xffff0000u);
    EXPECT_TRUE(placed.isNull());
}

}  // namespace
}  // namespace zelvo
