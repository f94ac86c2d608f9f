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

// The click effects of the editor's preview, on a 1080-line frame at cursor scale 1: each shape at
// the progress its look is given for (0.4 s after the click is progress 1).
TEST(ClickEffects, EachEffectAtItsProgress) {
    CursorEvent click = move(1.0, {0.5, 0.5});
    click.type.kind = CursorEvent::EventType::Kind::leftClick;
    const std::vector<CursorEvent> events{move(0.5, {0.5, 0.5}), click};
    const Size frame{1920, 1080};
    const Point at{960, 540};
    const auto alphaAt = [](const Image& image, double x, double y) {
        return double(image.pixelAt(int(x), int(y)) >> 24) / 255;
    };
    struct Probe {
        double dx, alpha;
    };
    struct Case {
        const char* effect;
        double progress;
        std::vector<Probe> probes;  // alpha at this distance right of the click
    };
    const Case cases[] = {
        // Spotlight: the glow of radius 40 at the click, brightest at 0.3 (radius 46), gone at 1.
        {"Spotlight", 0.0, {{0, 0}}},
        {"Spotlight", 0.3, {{0, 0.6}, {23, 0.15}, {47, 0}}},
        // Ripple: ring 0 at radius 13 (0.658), ring 1 not yet moved from 10 (0.7).
        {"Ripple", 0.06, {{13, 0.658}, {10, 0.7}, {0, 0}}},
        // Dot: 6 across at 0.1, opaque; 12 across and half faded at 0.6.
        {"Dot", 0.1, {{0, 1}, {4, 0}}},
        {"Dot", 0.6, {{0, 0.5}, {5, 0.5}, {7, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.effect << " at " << c.progress);
        CursorSettings settings;
        settings.scale = 1;
        settings.clickEffect = c.effect;
        const double t = 1.0 + c.progress * kClickEffectDuration;
        const Image effect = renderClickEffect(events, settings, t, at, frame, 1);
        for (const Probe& probe : c.probes) {
            const double alpha = effect.isEmpty() ? 0 : alphaAt(effect, at.x + probe.dx, at.y);
            EXPECT_NEAR(alpha, probe.alpha, 0.06) << probe.dx;
        }
    }
    // Nothing for no effect, an unknown one, after 0.4 s, and an arrow flash from 0.4 of the way on.
    for (const auto& [name, t] : std::vector<std::pair<std::string, double>>{
             {"None", 1.1}, {"Sparkle", 1.1}, {"Ripple", 1.41}, {"Arrow Flash", 1.17}}) {
        SCOPED_TRACE(name);
        CursorSettings settings;
        settings.clickEffect = name;
        EXPECT_TRUE(renderClickEffect(events, settings, t, at, frame, 1).isEmpty());
    }
    CursorSettings flash;
    flash.clickEffect = "Arrow Flash";
    EXPECT_FALSE(renderClickEffect(events, flash, 1.05, at, frame, 1).isEmpty());
    // The export's cursor carries none; the preview's lies under its cursor.
    CursorSettings ripple;
    ripple.clickEffect = "Ripple";
    const Rect area{0, 0, 1920, 1080};
    const Image plain = renderCursor(events, ripple, 1.05, area, frame);
    const Image preview = renderCursor(events, ripple, 1.05, area, frame, {0, {}, 1.0});
    EXPECT_GT(preview.extent().width(), plain.extent().width());
    EXPECT_EQ(clickEffectBounds(events, ripple, 1.05, at, frame, 1)->center(), at);
}

}  // namespace
}  // namespace zelvo
