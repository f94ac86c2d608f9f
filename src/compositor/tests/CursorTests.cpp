#include "compositor/CursorRenderer.h"

#include "platform/core/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelvo {
namespace {

CursorEvent move(double t, Point p, CursorShape shape = CursorShape::arrow) {
    CursorEvent e;
    e.timestamp = t;
    e.position = p;
    e.cursorShape = shape;
    return e;
}

CursorVariant symbolVariant(CursorVariantKind kind, CodableColor fill, CodableColor stroke,
                            std::optional<std::string> name = std::nullopt) {
    CursorVariant v;
    v.kind = kind;
    v.fillColor = fill;
    v.strokeColor = stroke;
    v.sfSymbolName = std::move(name);
    return v;
}

// Settings whose active set is `set`; scale 10 makes the cursor 20 pixels at 108 lines.
CursorSettings settingsWith(CursorSet set) {
    CursorSettings settings;
    set.id = "test";
    settings.selectedSetID = set.id;
    settings.customSets = {std::move(set)};
    settings.scale = 10;
    return settings;
}

constexpr CodableColor kRed{1, 0, 0, 1};
constexpr CodableColor kGreen{0, 1, 0, 1};
constexpr CodableColor kBlue{0, 0, 1, 1};

TEST(Cursor, ArrowTipOnThePositionAndRestingHide) {
    const std::vector events{move(0, {0.1, 0.1}), move(1, {0.5, 0.5})};
    CursorSettings settings;
    const Rect area{0, 0, 1920, 1080};
    const Size frame{1920, 1080};
    EXPECT_TRUE(renderCursor(events, settings, -1, area, frame).isEmpty());
    const Image cursor = renderCursor(events, settings, 1.5, area, frame);
    EXPECT_GT(cursor.pixelAt(963, 552) >> 24, 200u);  // just below the tip
    EXPECT_EQ(cursor.pixelAt(950, 530) >> 24, 0u);
    EXPECT_LT(cursor.pixelAt(963, 530) >> 24, 20u);  // nothing above the tip but a faint edge

    settings.hideIfNotMoving = true;
    settings.hideIfNotMovingTimeout = 3;
    EXPECT_FALSE(renderCursor(events, settings, 3.9, area, frame).isEmpty());
    EXPECT_TRUE(renderCursor(events, settings, 4.1, area, frame).isEmpty());
    // A sample without a position draws nothing.
    EXPECT_TRUE(renderCursor(std::vector{move(0, {-1, -1})}, CursorSettings{}, 1, area, frame).isEmpty());
}

TEST(Cursor, EveryBuiltInSetDrawsEveryShape) {
    const CursorShape shapes[] = {
        CursorShape::arrow,           CursorShape::pointingHand, CursorShape::iBeam,
        CursorShape::openHand,        CursorShape::closedHand,   CursorShape::crosshair,
        CursorShape::resizeLeftRight, CursorShape::resizeUpDown, CursorShape::operationNotAllowed};
    for (const CursorSet& set : CursorSet::builtInSets()) {
        for (const CursorShape shape : shapes) {
            const CursorVariant v = set.variant(shape);
            EXPECT_FALSE(renderCursorPicture(v, 1080, 1).isEmpty())
                << set.id << " shape " << int(shape) << " " << v.sfSymbolName.value_or("");
        }
    }
}

TEST(Cursor, HandsAreTintedWithTheFillAndOutlinedWithTheStroke) {
    struct Case {
        CursorShape shape;
        CodableColor fill;
    };
    for (const Case c : {Case{CursorShape::pointingHand, kRed}, Case{CursorShape::openHand, kGreen}}) {
        SCOPED_TRACE(int(c.shape));
        CursorSet set = CursorSet::macClassic();
        set.handHover = symbolVariant(CursorVariantKind::vectorHand, kRed, kBlue);
        set.handClick = symbolVariant(CursorVariantKind::vectorGrab, kGreen, kBlue);
        const std::vector events{move(0, {0.5, 0.5}, c.shape)};
        const Image cursor = renderCursor(events, settingsWith(set), 1, {0, 0, 192, 108}, {192, 108});
        ASSERT_FALSE(cursor.isEmpty());
        // Opaque pixels of the fill and of the stroke colour; the fill's box centred on the point.
        const std::uint32_t fill =
            0xff000000u | std::uint32_t(c.fill.red * 255) << 16 | std::uint32_t(c.fill.green * 255) << 8;
        // The outline lies partly in the glyph's shadow, so it is only mostly blue.
        const auto outline = [](std::uint32_t p) {
            return p >> 24 > 230 && (p & 0xff) > 120 && (p >> 16 & 0xff) < 40 && (p >> 8 & 0xff) < 40;
        };
        int fills = 0, strokes = 0, topRow = -1;
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        const PixelRect b = cursor.pixelBounds();
        for (int y = b.y; y < b.maxY(); ++y) {
            for (int x = b.x; x < b.maxX(); ++x) {
                const std::uint32_t p = cursor.pixelAt(x, y);
                if (topRow < 0 && p >> 24 > 230) {
                    topRow = y;
                    EXPECT_TRUE(outline(p)) << "the outline on top";
                }
                if (p == fill) {
                    ++fills;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
                strokes += outline(p);
            }
        }
        EXPECT_GT(fills, 60);
        EXPECT_GT(strokes, 40);
        EXPECT_NEAR((minX + maxX + 1) / 2.0, 96, 1.5);
        EXPECT_NEAR((minY + maxY + 1) / 2.0, 54, 1.5);
        EXPECT_LE(maxY - minY, 22);
    }
}

TEST(Cursor, SymbolVariantsByNameAndWithoutOne) {
    const Rect area{0, 0, 192, 108};
    const std::vector events{move(0, {0.5, 0.5})};
    const auto draw = [&](std::optional<std::string> name, double scale = 10) {
        CursorSet set = CursorSet::macClassic();
        set.pointer = symbolVariant(CursorVariantKind::sfSymbol, kRed, kBlue, std::move(name));
        CursorSettings settings = settingsWith(set);
        settings.scale = scale;
        return renderCursor(events, settings, 1, area, {192, 108});
    };
    const Image nameless = draw(std::nullopt);
    const Image arrow = draw("cursorarrow");
    ASSERT_FALSE(nameless.isEmpty());
    ASSERT_EQ(nameless.pixelBounds(), arrow.pixelBounds());
    const PixelRect b = arrow.pixelBounds();
    for (int y = b.y; y < b.maxY(); ++y) {
        for (int x = b.x; x < b.maxX(); ++x) ASSERT_EQ(nameless.pixelAt(x, y), arrow.pixelAt(x, y));
    }
    EXPECT_NE(draw("plus.circle").pixelBounds(), b);
    EXPECT_TRUE(draw("no.such.symbol").isEmpty());
    EXPECT_TRUE(draw("cursorarrow", 0).isEmpty());
}

TEST(Cursor, WhereTheFirstEventLandsIsLoggedOnce) {
    testing::LogCapture capture;
    const std::vector events{move(0.125, {0.25, 0.75}), move(0.125, {0.3, 0.7}), move(2, {0.5, 0.5})};
    // Frames in any order, several showing the first event, the last not.
    for (const double t : {1.0, 0.5, 0.125, 3.0}) renderCursor(events, {}, t, {10, 20, 100, 60}, {192, 108});
    std::vector<std::string> lines = capture.lines();
    std::erase_if(lines, [](const std::string& l) { return !l.starts_with("[Compositor] renderCursor"); });
    EXPECT_EQ(lines, std::vector<std::string>{"[Compositor] renderCursor: screenFrame=(10,28,100,60) "
                                              "renderSize=192x108 pos=(0.300,0.700)"});
}

}  // namespace
}  // namespace zelvo
