#include "compositor/AnimatedGradientRenderer.h"
#include "compositor/BackgroundRenderer.h"
#include "compositor/ImagePalette.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace zelvo {
namespace {

using Style = BackgroundSettings::AnimatedGradientStyle;
constexpr Style kStyles[] = {Style::aurora, Style::flow, Style::waves};

const std::vector<CodableColor> kColors{{0.9, 0.1, 0.2, 1}, {0.1, 0.7, 0.3, 1}, {0.2, 0.3, 0.95, 1}};

TEST(AnimatedGradient, PackedColorsTakeSixPadWithTheLastAndDefaultToDarkBlue) {
    std::vector<CodableColor> seven;
    for (int i = 0; i < 7; ++i) seven.push_back({i / 10.0, 0, 0, 0.5});
    const GradientStops many = packedColors(seven);
    EXPECT_EQ(many.count, 6);
    EXPECT_FLOAT_EQ(many.stops[5][0], 0.5f);

    const GradientStops one = packedColors({{0.3, 0.4, 0.5, 0.2}});
    EXPECT_EQ(one.count, 1);
    for (const auto& stop : one.stops) EXPECT_EQ(stop, (std::array<float, 3>{0.3f, 0.4f, 0.5f}));

    const GradientStops none = packedColors({});
    EXPECT_EQ(none.count, 1);
    for (const auto& stop : none.stops) EXPECT_EQ(stop, (std::array<float, 3>{0.1f, 0.1f, 0.2f}));
}

TEST(AnimatedGradient, SizeIsRoundedWithAMinimumOfTwo) {
    const GradientStops stops = packedColors(kColors);
    const struct {
        Size asked;
        Rect extent;
    } cases[] = {
        {{1, 1}, {0, 0, 2, 2}}, {{1919.5, 1080}, {0, 0, 1920, 1080}}, {{191.4, 107.6}, {0, 0, 191, 108}}};
    for (const auto& c : cases)
        EXPECT_EQ(renderAnimatedGradient(stops, Style::flow, 0, c.asked).extent(), c.extent);
}

TEST(AnimatedGradient, EveryPixelOpaqueAndTheSameInputsGiveTheSamePixels) {
    const GradientStops stops = packedColors(kColors);
    for (Style style : kStyles) {
        const Image a = renderAnimatedGradient(stops, style, 3.25, {192, 108});
        const Image b = renderAnimatedGradient(stops, style, 3.25, {192, 108});
        const Image later = renderAnimatedGradient(stops, style, 9.0, {192, 108});
        bool moved = false;
        for (int y = 0; y < 108; ++y)
            for (int x = 0; x < 192; ++x) {
                ASSERT_EQ(a.pixelAt(x, y) >> 24, 255u);
                ASSERT_EQ(a.pixelAt(x, y), b.pixelAt(x, y));
                moved = moved || a.pixelAt(x, y) != later.pixelAt(x, y);
            }
        EXPECT_TRUE(moved) << int(style);
    }
}

TEST(AnimatedGradient, WritesEveryPixelOfATargetFrame) {
    auto target = PixelBuffer::create(97, 41);
    target->fill(0x12345678);
    const GradientStops stops = packedColors(kColors);
    renderAnimatedGradientInto(*target, stops, Style::aurora, 4);
    const Image same = renderAnimatedGradient(stops, Style::aurora, 4, {97, 41});
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 97; ++x) ASSERT_EQ(target->pixel(x, y), same.pixelAt(x, y)) << x << "," << y;
}

TEST(AnimatedGradient, FrameFollowsTheShadingFunctionClosely) {
    // The frame is shaded on a coarser grid; it must still match the shading at every pixel centre.
    const GradientStops stops = packedColors(kColors);
    const double w = 960, h = 540;
    for (Style style : kStyles) {
        const Image frame = renderAnimatedGradient(stops, style, 1.5, {w, h});
        int worst = 0;
        for (int y = 0; y < 540; y += 7)
            for (int x = 0; x < 960; x += 7) {
                const auto c = animatedGradientColor(stops, style, 1.5, x + 0.5, y + 0.5, w, h);
                const std::uint32_t px = frame.pixelAt(x, y);
                const int channels[] = {int(px >> 16 & 0xff), int(px >> 8 & 0xff), int(px & 0xff)};
                for (int k = 0; k < 3; ++k)
                    worst = std::max(
                        worst, std::abs(channels[k] - int(std::lround(std::clamp(c[k], 0.f, 1.f) * 255))));
            }
        EXPECT_LE(worst, 3) << int(style);
    }
}

TEST(AnimatedGradient, OneColourIsThatColourInEveryStyle) {
    const GradientStops stops = packedColors({{0.2, 0.6, 0.4, 1}});
    for (Style style : kStyles) {
        const Image frame = renderAnimatedGradient(stops, style, 2, {64, 36});
        EXPECT_EQ(frame.pixelAt(0, 0), Color(0.2, 0.6, 0.4, 1).premultipliedArgb());
        EXPECT_EQ(frame.pixelAt(63, 35), Color(0.2, 0.6, 0.4, 1).premultipliedArgb());
    }
}

TEST(AnimatedGradient, BackgroundMovesWithTheCompositionTime) {
    BackgroundSettings bg;
    bg.type = BackgroundSettings::BackgroundType::gradient;
    bg.gradientColors = kColors;
    EXPECT_FALSE(backgroundChangesOverTime(bg));
    bg.animatedGradient = Style::waves;
    EXPECT_TRUE(backgroundChangesOverTime(bg));
    const Size size{192, 108};
    const Image at2 = renderBackground(bg, std::nullopt, 0, size, 2);
    const Image direct = renderAnimatedGradient(packedColors(kColors), Style::waves, 2, size);
    EXPECT_EQ(at2.extent(), (Rect{0, 0, 192, 108}));
    bool moved = false;
    const Image at7 = renderBackground(bg, std::nullopt, 0, size, 7);
    for (int y = 0; y < 108; y += 9)
        for (int x = 0; x < 192; x += 9) {
            ASSERT_EQ(at2.pixelAt(x, y), direct.pixelAt(x, y));
            moved = moved || at2.pixelAt(x, y) != at7.pixelAt(x, y);
        }
    EXPECT_TRUE(moved);
    // A wallpaper never changes over time, whatever its stored gradient style.
    bg.type = BackgroundSettings::BackgroundType::wallpaper;
    EXPECT_FALSE(backgroundChangesOverTime(bg));
}

class ImagePaletteTest : public ::testing::Test {
protected:
    // Four quadrants: red, green on top; blue, white below.
    QString writeFixture() {
        QImage image(40, 20, QImage::Format_ARGB32);
        QPainter p(&image);
        p.fillRect(0, 0, 20, 10, Qt::red);
        p.fillRect(20, 0, 20, 10, Qt::green);
        p.fillRect(0, 10, 20, 10, Qt::blue);
        p.fillRect(20, 10, 20, 10, Qt::white);
        p.end();
        const QString path = dir.filePath("quadrants.png");
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ImagePaletteTest, ReadsTheGridRowByRow) {
    const auto colors = ImagePalette::colors(writeFixture().toStdString(), 2, 2);
    ASSERT_EQ(colors.size(), 4u);
    const CodableColor expected[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(colors[i].red, expected[i].red, 0.02) << i;
        EXPECT_NEAR(colors[i].green, expected[i].green, 0.02) << i;
        EXPECT_NEAR(colors[i].blue, expected[i].blue, 0.02) << i;
        EXPECT_EQ(colors[i].alpha, 1);
    }
}

TEST_F(ImagePaletteTest, ZeroGridIsOneAveragedColourAndNonImagesGiveNothing) {
    const auto one = ImagePalette::colors(writeFixture().toStdString(), 0, 0);
    ASSERT_EQ(one.size(), 1u);
    // The mean of the four quadrants.
    EXPECT_NEAR(one[0].red, 0.5, 0.05);
    EXPECT_NEAR(one[0].green, 0.5, 0.05);
    EXPECT_NEAR(one[0].blue, 0.5, 0.05);

    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image at all");
    text.close();
    EXPECT_TRUE(ImagePalette::colors(text.fileName().toStdString(), 3, 3).empty());
    EXPECT_TRUE(ImagePalette::colors(dir.filePath("missing.png").toStdString(), 3, 3).empty());
    EXPECT_TRUE(ImagePalette::colors(Image(), 3, 3).empty());
}

}  // namespace
}  // namespace zelvo
