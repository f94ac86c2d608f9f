#include "compositor/CursorRenderer.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

CursorEvent move(double t, Point p) {
    CursorEvent e;
    e.timestamp = t;
    e.position = p;
    return e;
}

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

}  // namespace
}  // namespace zelvo
