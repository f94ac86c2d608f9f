// The Instant layout as stored and read back, the preview canvas size and the bubble's gestures.

#include "instant/InstantLayout.h"
#include "platform/core/UserDefaults.h"
#include "state/EditorPreferences.h"
#include "state/testing/StateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelvo {
namespace {

struct LayoutTest : ::testing::Test, testing::StateFixture {
    InstantLayout load() { return loadInstantLayout(preferences(), CursorSettings{}); }
};

TEST_F(LayoutTest, CornerRadiusReadsBackCappedAndSquareCornersAsTheDefaultRounding) {
    struct Case {
        std::optional<double> stored;  // as the store holds it, times 100
        double fraction;               // on the setup screen and on the take's camera
    };
    const Case cases[] = {{std::nullopt, 0.45}, {30, 0.3}, {80, 0.5}, {0, 0.45}, {-5, 0.45}};
    for (const Case& c : cases) {
        store->remove(PreferenceKey::cameraCornerRadius);
        if (c.stored) store->setDouble(PreferenceKey::cameraCornerRadius, *c.stored);
        EXPECT_DOUBLE_EQ(load().cameraCornerFraction, c.fraction) << c.stored.value_or(-1);
        const InstantComposition take =
            buildInstantComposition(loadInstantPreferences(preferences()), {1920, 1080}, true);
        ASSERT_TRUE(take.cameraLayer);
        EXPECT_DOUBLE_EQ(take.cameraLayer->cornerRadius, c.fraction) << c.stored.value_or(-1);
    }
}

TEST_F(LayoutTest, StoredBubbleLoadsInsideTheControlsRanges) {
    struct Case {
        Point position;
        double size;
        Point loadedPosition;
        double loadedSize;
    };
    const Case cases[] = {
        {{0.9, 0.1}, 0.3, {0.9, 0.1}, 0.3},
        {{0.5, 1.5}, 50, {0.5, 1}, 0.6},
        {{-2, 0.5}, 0.01, {0, 0.5}, 0.1},
    };
    for (const Case& c : cases) {
        preferences().persistInstantCameraLayout(c.position, {c.size, c.size});
        const InstantLayout layout = load();
        EXPECT_EQ(layout.cameraPos, c.loadedPosition) << c.size;
        EXPECT_DOUBLE_EQ(layout.cameraSize, c.loadedSize);
    }
}

TEST_F(LayoutTest, FreshStoreGivesTheDefaultBubbleWithACircle) {
    preferences().persistCameraMask(MaskShape(MaskShape::Kind::none));
    const InstantLayout layout = load();
    EXPECT_EQ(layout.cameraMask.kind, MaskShape::Kind::circle);
    EXPECT_EQ(layout.cameraPos, (Point{0.16, 0.84}));
    EXPECT_DOUBLE_EQ(layout.cameraSize, 0.25);
    EXPECT_TRUE(layout.containerShadow);
    EXPECT_TRUE(layout.cameraShadow);
}

TEST_F(LayoutTest, ContainerShadowShowsInThePreviewWithoutBeingStored) {
    BackgroundSettings flat;
    flat.contentShadowOpacity = 0;
    preferences().persistBackground(flat);
    EXPECT_DOUBLE_EQ(load().background.contentShadowOpacity, 0.85);
    EXPECT_DOUBLE_EQ(preferences().loadPreferredBackground().contentShadowOpacity, 0);
    store->setBool(PreferenceKey::instantContainerShadow, false);
    EXPECT_DOUBLE_EQ(load().background.contentShadowOpacity, 0);
}

TEST_F(LayoutTest, PersistingTheCameraKeepsTheEditorsPadding) {
    store->setDouble(PreferenceKey::cameraPadding, 0.04);
    InstantLayout layout;
    layout.cameraMask = MaskShape(MaskShape::Kind::rectangle);
    layout.cameraCornerFraction = 0;
    layout.cameraPos = {0.7, 0.3};
    layout.cameraSize = 0.4;
    persistInstantCamera(preferences(), layout);
    EXPECT_DOUBLE_EQ(preferences().loadPreferredCameraPadding(), 0.04);
    const InstantLayout back = load();
    EXPECT_EQ(back.cameraMask.kind, MaskShape::Kind::rectangle);
    EXPECT_DOUBLE_EQ(back.cameraCornerFraction, 0.45);  // square corners read back rounded
    EXPECT_EQ(back.cameraPos, (Point{0.7, 0.3}));
    EXPECT_DOUBLE_EQ(back.cameraSize, 0.4);
    const InstantPreferences prefs = loadInstantPreferences(preferences());
    ASSERT_TRUE(prefs.cameraLayout);
    EXPECT_EQ(prefs.cameraLayout->first, (Point{0.7, 0.3}));
    EXPECT_DOUBLE_EQ(prefs.cameraPadding, 0.04);
}

TEST(InstantPreviewSize, FitsTheAreaAtTheRecordingsClampedAspect) {
    struct Case {
        Size area;
        double aspect;
        Size canvas;
    };
    const Case cases[] = {
        {{1000, 800}, 16.0 / 9, {464, 261}},
        {{1000, 800}, 0.5625, {171, 304}},
        {{1000, 800}, 4, {464, 178}},     // shown as 2.6 : 1
        {{1000, 800}, 0.2, {122, 304}},   // shown as 0.4 : 1
        {{200, 800}, 16.0 / 9, {220, 124}},  // narrow: still 220 wide
        {{1000, 100}, 16.0 / 9, {267, 150}},  // short: still 150 high
    };
    for (const Case& c : cases) {
        const Size got = instantPreviewSize(c.area, c.aspect);
        EXPECT_EQ(got, c.canvas) << c.area.width << "x" << c.area.height << " at " << c.aspect << " gave "
                                 << got.width << "x" << got.height;
    }
}

TEST(InstantBubbleGestures, DragAndResizeStayInTheirRanges) {
    const Size canvas{800, 500};
    EXPECT_EQ(draggedBubbleCenter({400, 250}, canvas), (Point{0.5, 0.5}));
    EXPECT_EQ(draggedBubbleCenter({-30, 900}, canvas), (Point{0, 1}));
    struct Case {
        Point pointer;
        double factor;
        double size;
    };
    const Point center{250, 250};
    const Case cases[] = {
        {{286, 250}, 0.72, 0.2},  // 36 sideways on a rectangle: 100 across
        {{250, 300}, 1, 0.2},     // 50 down: 100 high
        {{250, 251}, 1, 0.1},     // held at the smallest
        {{900, 250}, 1, 0.6},     // held at the largest
        {{300, 250}, 0, 0.1},     // no width factor: the height alone
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(resizedBubbleSize(c.pointer, center, c.factor, canvas.height), c.size) << c.pointer.x;
}

TEST(InstantSetupExit, CancelBackAndSaveReturnWhereTheScreenWasOpenedFrom) {
    struct Case {
        bool editingDefault;
        AppPhase returnPhase;
        AppPhase target;
    };
    const Case cases[] = {
        {true, AppPhase::editing(), AppPhase::editing()},
        {true, AppPhase::setup(), AppPhase::setup()},
        {false, AppPhase::editing(), AppPhase::setup()},
    };
    for (const Case& c : cases) EXPECT_EQ(instantSetupExitPhase(c.editingDefault, c.returnPhase), c.target);
}

TEST(InstantSetupExit, OnlyRectangularMasksOfferACornerRadius) {
    EXPECT_TRUE(maskHasCornerRadius(MaskShape(MaskShape::Kind::rectangle)));
    EXPECT_TRUE(maskHasCornerRadius(MaskShape::roundedRectangle(12)));
    EXPECT_FALSE(maskHasCornerRadius(MaskShape(MaskShape::Kind::circle)));
    EXPECT_FALSE(maskHasCornerRadius(MaskShape::star(5)));
}

}  // namespace
}  // namespace zelvo
