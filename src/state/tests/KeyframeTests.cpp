#include <gtest/gtest.h>

#include <QSignalSpy>

#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;
using Easing = ViewKeyframe::ViewEasing;

TEST(ViewKeyframes, EasingCurves) {
    struct Case {
        Easing easing;
        double t, expected;
    };
    const Case cases[] = {
        {Easing::linear, 0.75, 0.75},    {Easing::easeIn, 0.5, 0.125},
        {Easing::easeOut, 0.5, 0.875},   {Easing::easeInOut, 0.25, 0.0625},
        {Easing::easeInOut, 0.5, 0.5},   {Easing::easeInOut, 0.75, 0.9375},
        {Easing::spring, 0.1, 1.25},     {Easing::spring, 0.2, 1.125},
        {Easing::spring, 0.5, 1.015625}, {Easing::spring, 0, 0},
        {Easing::spring, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EditorState::applyViewEasing(c.t, c.easing), c.expected, 1e-9)
            << rawValue(c.easing) << " at " << c.t;
}

struct KeyframeFixture : StateFixture {
    std::unique_ptr<EditorState> editor = StateFixture::editor();
    Uuid id = Uuid::random();

    KeyframeFixture() {
        VideoLayer layer;
        layer.id = id;
        editor->setLayers({layer});
    }
    ViewKeyframe at(double time, double x, Easing easing = Easing::easeInOut, bool visible = true,
                    double opacity = 1) {
        auto k = testing::keyframe(time, "k");
        ViewKeyframe::LayerState state;
        state.position = {x, 0.5};
        state.isVisible = visible;
        state.opacity = opacity;
        k.layerStates[id] = state;
        k.easing = easing;
        return k;
    }
    double xAt(double playhead) {
        editor->setPlayhead(playhead);
        editor->applyViewKeyframes();
        return editor->layers()[0].position.x;
    }
};

TEST(ViewKeyframes, AppliedAtThePlayhead) {
    KeyframeFixture f;
    f.editor->applyViewKeyframes();
    EXPECT_EQ(f.editor->layers()[0].position.x, 0.5);  // no keyframes: untouched

    f.editor->setViewKeyframes({f.at(5, 0.2)});
    EXPECT_EQ(f.xAt(1), 0.2);
    EXPECT_EQ(f.xAt(9), 0.2);

    f.editor->setViewKeyframes({f.at(4, 1), f.at(2, 0)});
    EXPECT_DOUBLE_EQ(f.xAt(3), 0.5);
    EXPECT_DOUBLE_EQ(f.xAt(2), 0);
    f.editor->setViewKeyframes({f.at(2, 0), f.at(4, 1, Easing::easeIn)});
    EXPECT_DOUBLE_EQ(f.xAt(3), 0.125);
    f.editor->setViewKeyframes({f.at(2, 0), f.at(4, 1, Easing::linear)});
    EXPECT_DOUBLE_EQ(f.xAt(3.5), 0.75);
    f.editor->setViewKeyframes({f.at(2, 0), f.at(2.0005, 1)});
    EXPECT_EQ(f.xAt(2.0002), 1);

    f.editor->setViewKeyframes({f.at(0, 0, Easing::linear, true), f.at(1, 1, Easing::linear, false)});
    f.xAt(0.49);
    EXPECT_TRUE(f.editor->layers()[0].isVisible);
    f.xAt(0.5);
    EXPECT_FALSE(f.editor->layers()[0].isVisible);
}

TEST(ViewKeyframes, SpringOvershootKeepsOpacityInRange) {
    KeyframeFixture f;
    f.editor->setViewKeyframes({f.at(0, 0, Easing::linear, true, 0.2), f.at(1, 1, Easing::spring, true, 1)});
    EXPECT_NEAR(f.xAt(0.1), 1.25, 1e-9);  // position may overshoot
    EXPECT_EQ(f.editor->layers()[0].opacity, 1);
}

TEST(ViewKeyframes, AddedKeyframesAndLayouts) {
    KeyframeFixture f;
    f.editor->addViewKeyframe(3, "View");
    f.editor->addViewKeyframe(1, "View");
    ASSERT_EQ(f.editor->viewKeyframes().size(), 2u);
    EXPECT_EQ(f.editor->viewKeyframes()[0].time, 1);
    EXPECT_EQ(f.editor->viewKeyframes()[0].transitionDuration, 0.5);
    EXPECT_EQ(f.editor->viewKeyframes()[1].transitionDuration, 0);
    EXPECT_TRUE(f.editor->viewKeyframes()[0].layerStates.contains(f.id));

    Layout layout;
    layout.layerProperties[f.id] = {{0.1, 0.2}, {0.3, 0.4}, 0.05};
    layout.layerProperties[Uuid::random()] = {{0.9, 0.9}, {0.1, 0.1}, 0};
    f.editor->applyLayout(layout);
    EXPECT_EQ(f.editor->layers().size(), 1u);
    EXPECT_EQ(f.editor->layers()[0].size, (Size{0.3, 0.4}));
}

TEST(ViewKeyframes, ASavedLayoutArrangesALaterRecording) {
    StateFixture f;
    auto editor = f.editor();
    auto recording = [] {
        VideoLayer screen, camera;  // every recording gives its layers new ids
        camera.source.type = CapturedSourceType::camera;
        return std::vector<VideoLayer>{screen, camera};
    };
    auto first = recording();
    first[0].size = {0.7, 1};
    first[1].position = {0.85, 0.5};
    editor->setLayers(first);
    editor->saveCurrentLayout("Side by side");

    f.reopenStore();
    auto later = f.editor();
    later->setLayers(recording());
    ASSERT_EQ(later->savedLayouts().size(), 1u);
    QSignalSpy layers(later.get(), &EditorState::layersChanged);
    EXPECT_EQ(later->applyLayout(later->savedLayouts()[0]), 2u);
    EXPECT_EQ(layers.count(), 1);
    EXPECT_EQ(later->layers()[0].size, (Size{0.7, 1}));
    EXPECT_EQ(later->layers()[1].position, (Point{0.85, 0.5}));

    // A layout that knows none of the layers changes nothing and publishes nothing.
    Layout stranger;
    stranger.layerProperties[Uuid::random()] = {{0.1, 0.1}, {0.1, 0.1}, 0};
    EXPECT_EQ(later->applyLayout(stranger), 0u);
    EXPECT_EQ(layers.count(), 1);
}

TEST(ViewKeyframes, CorruptSavedLayoutsReadAsNoneAndAreOverwritten) {
    StateFixture f;
    f.store->setBytes(PreferenceKey::savedLayouts, {'[', '{'});
    auto editor = f.editor();
    EXPECT_TRUE(editor->savedLayouts().empty());
    editor->saveCurrentLayout("");
    f.reopenStore();
    auto reloaded = f.editor();
    ASSERT_EQ(reloaded->savedLayouts().size(), 1u);
    EXPECT_EQ(reloaded->savedLayouts()[0].layerCount, 0);
}

}  // namespace
}  // namespace zelvo
