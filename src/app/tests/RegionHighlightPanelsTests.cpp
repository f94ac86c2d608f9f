#include "app/RegionHighlightPanels.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

namespace zelvo {
namespace {

TEST(RegionHighlight, StripsTouchTheAreaFromOutsideAndNeverOverlapIt) {
    struct Case {
        Rect area;
        std::array<Rect, 4> strips;
    };
    const std::vector<Case> cases{
        {Rect(100, 50, 640, 480),
         {Rect(97, 47, 646, 3), Rect(97, 530, 646, 3), Rect(97, 50, 3, 480), Rect(740, 50, 3, 480)}},
        // At the screen's corner the strips reach off screen rather than into the area.
        {Rect(0, 0, 1920, 1080),
         {Rect(-3, -3, 1926, 3), Rect(-3, 1080, 1926, 3), Rect(-3, 0, 3, 1080), Rect(1920, 0, 3, 1080)}},
        // A rectangle given with a negative size is the same area.
        {Rect(740, 530, -640, -480),
         {Rect(97, 47, 646, 3), Rect(97, 530, 646, 3), Rect(97, 50, 3, 480), Rect(740, 50, 3, 480)}},
    };
    for (const Case& c : cases) {
        const std::array<Rect, 4> strips = highlightStrips(c.area, 3);
        const Rect area = c.area.standardized();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(strips[i], c.strips[i]) << i;
            const bool overlaps = strips[i].minX() < area.maxX() && area.minX() < strips[i].maxX() &&
                                  strips[i].minY() < area.maxY() && area.minY() < strips[i].maxY();
            EXPECT_FALSE(overlaps) << i;
        }
    }
}

TEST(RegionHighlight, ShowsFourClickThroughPanelsOnTopAndHidesThemAll) {
    RegionHighlightPanels overlay;
    overlay.hide();  // nothing shown: harmless
    overlay.show(Rect(10.5, 20.25, 300, 200));
    overlay.show(Rect(100, 50, 640, 480));  // replaces the earlier frame
    const std::vector<QWidget*> panels = overlay.panels();
    ASSERT_EQ(panels.size(), 4u);
    const std::vector<QRect> expected{QRect(97, 47, 646, 3), QRect(97, 530, 646, 3), QRect(97, 50, 3, 480),
                                      QRect(740, 50, 3, 480)};
    for (std::size_t i = 0; i < 4; ++i) {
        const QWidget& panel = *panels[i];
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.geometry(), expected[i]) << i;
        EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_NEAR(panel.windowOpacity(), RegionHighlightPanels::kOpacity, 0.01);
    }
    overlay.hide();
    EXPECT_TRUE(overlay.panels().empty());
}

}  // namespace
}  // namespace zelvo
