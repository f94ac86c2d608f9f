// The selector's rectangle rules, with the cases its users run into: drawing under a ratio, the
// smallest selection, handle drags, moves against the edges, the grid, where the label and toolbar
// go, and the toolbar's number fields.
#include "overlays/RegionGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo::overlays {
namespace {

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

TEST(RegionGeometry, ACreateDragDrawsFromTheTopLeftOfTheDraggedBox) {
    struct Case {
        Point start, current;
        AspectRatioPreset preset;
        std::optional<Rect> expected;
    };
    const Case cases[] = {
        {{500, 500}, {300, 400}, AspectRatioPreset::ratio16x9, Rect(300, 400, 177.78, 100)},
        {{100, 100}, {500, 200}, AspectRatioPreset::free, Rect(100, 100, 400, 100)},
        {{100, 100}, {300, 500}, AspectRatioPreset::ratio1x1, Rect(100, 100, 200, 200)},
        {{100, 100}, {101, 300}, AspectRatioPreset::free, std::nullopt},  // one side not above 1
    };
    for (const Case& c : cases) {
        const auto r = liveRect(c.start, c.current, presetRatio(c.preset, "16", "9"));
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (r) {
            expectRect(*r, *c.expected);
        }
    }
}

TEST(RegionGeometry, OnlyRectanglesAboveTwentyOnBothSidesAreKept) {
    EXPECT_FALSE(isKeepable(Rect(0, 0, 20, 200)));
    EXPECT_FALSE(isKeepable(Rect(0, 0, 200, 20)));
    EXPECT_TRUE(isKeepable(Rect(0, 0, 21, 21)));
}

TEST(RegionGeometry, HandleDragsKeepTheMinimumAndCornersTheRatio) {
    struct Case {
        Rect start;
        DragHandle handle;
        Size translation;
        AspectRatioPreset preset;
        Rect expected;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, DragHandle::left, {500, 0}, AspectRatioPreset::free, {380, 100, 20, 200}},
        {{100, 100, 200, 200}, DragHandle::bottomRight, {50, -30}, AspectRatioPreset::ratio1x1, {100, 100, 250, 250}},
        {{100, 100, 200, 200}, DragHandle::top, {0, -40}, AspectRatioPreset::ratio1x1, {100, 60, 200, 240}},
        {{100, 100, 200, 200}, DragHandle::topLeft, {-50, 0}, AspectRatioPreset::ratio1x1, {50, 50, 250, 250}},
        {{100, 100, 200, 100}, DragHandle::bottom, {0, -300}, AspectRatioPreset::free, {100, 100, 200, 20}},
        {{100, 100, 200, 100}, DragHandle::right, {-30, 999}, AspectRatioPreset::free, {100, 100, 170, 100}},
    };
    for (const Case& c : cases)
        expectRect(adjustedRect(c.start, c.handle, c.translation, presetRatio(c.preset, "", "")), c.expected);
}

TEST(RegionGeometry, HandlesAreDrawnSmallAndHitThreeTimesLarger) {
    const Rect r(100, 100, 200, 100);
    expectRect(handleHitRect(DragHandle::topLeft, r), Rect(79, 79, 42, 42));
    expectRect(handleHitRect(DragHandle::bottom, r), Rect(170, 188, 60, 24));
    expectRect(handleHitRect(DragHandle::right, r), Rect(288, 120, 24, 60));
}

TEST(RegionGeometry, AMoveStaysOnTheScreen) {
    const Size screen{1440, 900};
    expectRect(movedRect({100, 100, 200, 100}, {-500, 2000}, screen), Rect(0, 800, 200, 100));
    expectRect(movedRect({100, 100, 2000, 100}, {50, 0}, screen), Rect(0, 100, 2000, 100));
    expectRect(moveArea({0, 0, 30, 30}), Rect(10, 10, 10, 10));
    expectRect(moveArea({0, 0, 200, 100}), Rect(14, 14, 172, 72));
}

TEST(RegionGeometry, CustomGridCountsFallBackAndAreBounded) {
    struct Case {
        const char* cols;
        const char* rows;
        int verticals, horizontals;
    };
    const Case cases[] = {{"1", "3", 0, 2}, {"abc", "2", 2, 1}, {"-4", "-4", 0, 0}, {"", "4", 2, 3},
                          {"100000000", "1", kMostGridDivisions - 1, 0}};
    for (const Case& c : cases) {
        const auto lines = gridLines({0, 0, 300, 300}, GridPreset::custom, c.cols, c.rows);
        int verticals = 0;
        for (const Rect& l : lines) verticals += l.width() < 1 ? 1 : 0;
        EXPECT_EQ(verticals, c.verticals) << c.cols;
        EXPECT_EQ(int(lines.size()) - verticals, c.horizontals) << c.rows;
    }
    const auto thirds = gridLines({0, 0, 300, 150}, GridPreset::rule3x3, "", "");
    ASSERT_EQ(thirds.size(), 4u);
    expectRect(thirds[0], Rect(99.75, 0, 0.5, 150));
    expectRect(thirds[3], Rect(0, 99.75, 300, 0.5));
    EXPECT_EQ(gridLines({0, 0, 300, 150}, GridPreset::grid4x4, "", "").size(), 6u);
    EXPECT_EQ(gridLabel(GridPreset::custom, "5", "2"), "5\u00d72");
    EXPECT_EQ(gridLabel(GridPreset::none, "5", "2"), "Grid");
}

TEST(RegionGeometry, TheSizeLabelAndToolbarStayClearOfTheScreenEdges) {
    const Size screen{1440, 900};
    struct Case {
        Rect rect;
        Point label, toolbar;
    };
    const Case cases[] = {
        {{400, 300, 400, 200}, {600, 280}, {600, 534}},
        {{0, 10, 50, 100}, {60, 18}, {180, 144}},        // far left, near the top
        {{1400, 300, 40, 532}, {1380, 280}, {1260, 266}},  // bottom 68 above the screen's end: over it
        {{400, 50, 400, 800}, {600, 30}, {600, 28}},      // no room below or above
    };
    for (const Case& c : cases) {
        const Point label = sizeLabelCenter(c.rect, screen), toolbar = toolbarCenter(c.rect, screen);
        EXPECT_DOUBLE_EQ(label.x, c.label.x);
        EXPECT_DOUBLE_EQ(label.y, c.label.y);
        EXPECT_DOUBLE_EQ(toolbar.x, c.toolbar.x);
        EXPECT_DOUBLE_EQ(toolbar.y, c.toolbar.y);
    }
    EXPECT_EQ(sizeText({0, 0, 640.7, 360.2}), "640 \u00d7 360");
}

TEST(RegionGeometry, ARememberedRectangleIsFittedToItsScreen) {
    expectRect(*restoredRect({0, 0, 3000, 2000}, {1512, 982}), Rect(0, 0, 1512, 982));
    expectRect(*restoredRect({1400, -50, 300, 200}, {1512, 982}), Rect(1212, 0, 300, 200));
    EXPECT_FALSE(restoredRect({10, 10, 0, 300}, {1512, 982}));  // its width was never stored
}

TEST(RegionGeometry, SizeFieldsApplyWholeNumbersAboutTheCentre) {
    const Size screen{1440, 900};
    const Rect centred(620, 400, 200, 100);
    struct Case {
        const char *w, *h;
        std::optional<Rect> expected;
    };
    const Case cases[] = {
        {"150", "90", Rect(645, 405, 150, 90)},
        {"19", "90", std::nullopt},
        {"20", "90", Rect(710, 405, 20, 90)},
        {"5000", "100", Rect(0, 400, 1440, 100)},
        {"192", "100", Rect(624, 400, 192, 100)},
        {" 100", "100", std::nullopt},
        {"100.5", "100", std::nullopt},
        {"1e3", "100", std::nullopt},
        {"+100", "100", Rect(670, 400, 100, 100)},
        {"", "100", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = applySizeFields(centred, c.w, c.h, screen);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.w;
        if (r) {
            expectRect(*r, *c.expected);
        }
    }
}

TEST(RegionGeometry, PositionFieldsHoldTheRectangleOnTheScreen) {
    const Size screen{1440, 900};
    expectRect(*applyPositionFields({100, 100, 200, 100}, "-50", "30", screen), Rect(0, 30, 200, 100));
    expectRect(*applyPositionFields({100, 100, 200, 100}, "99999", "30", screen), Rect(1240, 30, 200, 100));
    EXPECT_FALSE(applyPositionFields({100, 100, 200, 100}, "x", "30", screen));
}

TEST(RegionGeometry, RatiosChangeTheHeightAndMoveUpNoFurtherThanTheTop) {
    expectRect(applyRatio({0, 500, 1600, 300}, 0.5625, {1920, 1080}), Rect(0, 0, 1600, 2844.44));
    expectRect(applyRatio({0, 500, 1600, 300}, 16.0 / 9, {1920, 1080}), Rect(0, 180, 1600, 900));
}

TEST(RegionGeometry, CustomRatiosReadAsTheCLibraryReadsNumbersWithinBounds) {
    struct Case {
        const char *w, *h;
        std::optional<double> ratio;
    };
    const Case cases[] = {
        {"16", "9", 16.0 / 9}, {"2.35", "1", 2.35}, {"0", "9", std::nullopt}, {"abc", "9", std::nullopt},
        {" 16", "9", std::nullopt}, {"16x", "9", std::nullopt}, {"", "9", std::nullopt},
        {"1e300", "1", std::nullopt}, {"inf", "1", std::nullopt}, {"1", "33", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = presetRatio(AspectRatioPreset::custom, c.w, c.h);
        ASSERT_EQ(r.has_value(), c.ratio.has_value()) << c.w << ":" << c.h;
        if (r) {
            EXPECT_DOUBLE_EQ(*r, *c.ratio);
        }
    }
    EXPECT_FALSE(presetRatio(AspectRatioPreset::free, "16", "9"));
    EXPECT_DOUBLE_EQ(*presetRatio(AspectRatioPreset::ratio9x16, "", ""), 0.5625);
}

TEST(RegionGeometry, NumberTextsTruncateTowardZero) {
    EXPECT_EQ(numberText(150.9), "150");
    EXPECT_EQ(numberText(-0.5), "0");
    EXPECT_EQ(numberText(-12.7), "-12");
    EXPECT_EQ(countdownTitle(0), "0s");
    EXPECT_EQ(countdownItem(0), "No delay");
    EXPECT_EQ(countdownItem(10), "10s");
    EXPECT_EQ(parseWholeNumber("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(parseWholeNumber("9223372036854775808"));
}

}  // namespace
}  // namespace zelvo::overlays
