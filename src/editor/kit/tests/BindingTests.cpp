// The bindings of panel controls to the open project: the undo rule of each kind of change, the
// layer addressed by its id whatever is selected later, and one refresh of a panel per change.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <QtWidgets/QSlider>

#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/controls/ValueSlider.h"
#include "editor/kit/PanelBindings.h"
#include "state/testing/StateFixture.h"

#include <functional>

namespace zelvo {
namespace {

VideoLayer layerNamed(std::string name, double opacity = 1) {
    VideoLayer layer;
    layer.name = std::move(name);
    layer.opacity = opacity;
    return layer;
}

struct BindingFixture : testing::StateFixture {
    std::unique_ptr<EditorState> editor = StateFixture::editor();
    BindingFixture() { editor->setLayers({layerNamed("Screen", 1), layerNamed("Camera", 0.8)}); }
    const VideoLayer& layer(std::size_t i) const { return editor->layers()[i]; }
};

TEST(Binding, TakesOneUndoStepPerChangeAndOnePerDrag) {
    struct Case {
        const char* name;
        std::vector<double> discrete;  // written one by one
        std::vector<double> dragged;   // written between beginDrag and endDrag
        std::size_t steps;
    };
    const Case cases[] = {
        {"a discrete change", {0.5}, {}, 1},
        {"two discrete changes", {0.5, 0.25}, {}, 2},
        {"the value it has", {1.0}, {}, 0},
        {"a drag of many moves", {}, {0.9, 0.7, 0.5, 0.3}, 1},
        {"a drag that never moves", {}, {1.0}, 0},
        {"a change then a drag", {0.5}, {0.4, 0.3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BindingFixture f;
        const VideoLayer before = f.layer(0);
        const Binding<double> opacity = bind::layerField(*f.editor, before.id, &VideoLayer::opacity);
        for (double v : c.discrete) opacity.write(v);
        if (!c.dragged.empty()) {
            opacity.beginDrag();
            for (double v : c.dragged) opacity.write(v);
            opacity.endDrag();
        }
        EXPECT_EQ(f.editor->undoDepth(), c.steps);
        const double last = !c.dragged.empty() ? c.dragged.back() : c.discrete.back();
        EXPECT_EQ(f.layer(0).opacity, last);
        // Undoing every step brings back exactly the layer before the edits.
        while (f.editor->canUndo()) f.editor->undo();
        EXPECT_EQ(f.layer(0).opacity, before.opacity);
        EXPECT_EQ(f.layer(1).opacity, 0.8);
    }
}

TEST(Binding, UndoAfterAPanelEditRestoresTheStateBeforeIt) {
    BindingFixture f;
    f.editor->pushUndo();
    BackgroundSettings earlier = f.editor->background();
    earlier.contentPadding = 0.1;
    f.editor->setBackground(earlier);  // an earlier action with its own step
    bind::field(*f.editor, records::background, &BackgroundSettings::contentPadding).write(0.02);
    bind::field(*f.editor, records::cursor, &CursorSettings::scale).write(2.5);
    bind::layerField(*f.editor, f.layer(1).id, &VideoLayer::rotation).write(45.0);

    f.editor->undo();  // the rotation only
    EXPECT_EQ(f.layer(1).rotation, 0);
    EXPECT_EQ(f.editor->cursorSettings().scale, 2.5);
    f.editor->undo();  // the cursor only
    EXPECT_NE(f.editor->cursorSettings().scale, 2.5);
    EXPECT_EQ(f.editor->background().contentPadding, 0.02);
    f.editor->undo();  // the padding, back to the earlier action's
    EXPECT_EQ(f.editor->background().contentPadding, 0.1);
    f.editor->redo();
    EXPECT_EQ(f.editor->background().contentPadding, 0.02);
}

// What the history brings back takes a step, so a later undo never puts back an old value
// silently; the rest of the look is kept out of the history and a later undo leaves it.
TEST(Binding, OnlyTheFieldsTheHistoryHoldsTakeAnUndoStep) {
    struct Case {
        const char* name;
        std::function<void(EditorState&)> change;
        std::function<bool(const EditorState&)> changed;
        bool step;
    };
    const auto toggled = [](auto record, auto member) {
        return [record, member](EditorState& e) {
            const Binding<bool> b = bind::field(e, *record, member);
            b.write(!b.valueOr(false));
        };
    };
    const Case cases[] = {
        {"background", [](EditorState& e) { bind::field(e, records::background, &BackgroundSettings::contentPadding).write(0.3); },
         [](const EditorState& e) { return e.background().contentPadding == 0.3; }, true},
        {"cursor", toggled(&records::cursor, &CursorSettings::isVisible),
         [](const EditorState& e) { return e.cursorSettings().isVisible != CursorSettings{}.isVisible; }, true},
        {"touch style", toggled(&records::touch, &TouchVisualizationSettings::isVisible),
         [](const EditorState& e) { return e.touchSettings().isVisible != TouchVisualizationSettings{}.isVisible; }, true},
        {"captions shown",
         [](EditorState& e) {
             bind::property(e, &EditorState::showCaptions, &EditorState::setShowCaptions, &EditorState::showCaptionsChanged)
                 .write(false);
         },
         [](const EditorState& e) { return !e.showCaptions(); }, true},
        {"key overlay", toggled(&records::keyboardOverlay, &KeyboardOverlaySettings::isEnabled),
         [](const EditorState& e) { return e.keyboardOverlaySettings().isEnabled; }, false},
        {"opening slide", toggled(&records::openingSlide, &ThumbnailSettings::isEnabled),
         [](const EditorState& e) { return e.thumbnailSettings().isEnabled != ThumbnailSettings{}.isEnabled; }, false},
        {"animation", [](EditorState& e) { bind::field(e, records::animation, &AnimationSettings::cursorSmoothingLevel).write(0.11); },
         [](const EditorState& e) { return e.animationSettings().cursorSmoothingLevel == 0.11; }, false},
        {"audio switches", toggled(&records::audio, &AudioPanelSettings::muteMicrophone),
         [](const EditorState& e) { return e.audioSettings().muteMicrophone; }, false},
        {"closer", toggled(&records::closer, &CloserSettings::fadeToBlack),
         [](const EditorState& e) { return e.closerSettings().fadeToBlack != CloserSettings{}.fadeToBlack; }, false},
        {"logo", [](EditorState& e) { bind::record(e, records::logo).write(LogoOverlay{}); },
         [](const EditorState& e) { return e.logoOverlay().has_value(); }, false},
        {"logo sets", [](EditorState& e) { bind::record(e, records::logoSets).write({LogoVariantSet{}}); },
         [](const EditorState& e) { return e.logoSets().size() == 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BindingFixture f;
        f.editor->pushUndo();  // an earlier edit
        c.change(*f.editor);
        ASSERT_TRUE(c.changed(*f.editor));
        EXPECT_EQ(f.editor->undoDepth(), c.step ? 2u : 1u);
        if (c.step) f.editor->undo();
        EXPECT_EQ(c.changed(*f.editor), !c.step);  // its own step takes it back
        f.editor->undo();  // the earlier edit
        EXPECT_EQ(c.changed(*f.editor), !c.step);  // a field out of the history stays
    }
}

TEST(Binding, UndoingAChangeOfAStoredLookPutsBackTheStoredLook) {
    BindingFixture f;
    QWidget panel;
    new PanelBindings(*f.editor, &panel);  // a panel is open
    const EditorPreferences stored = f.preferences();
    const double padding = f.editor->background().contentPadding;
    bind::field(*f.editor, records::background, &BackgroundSettings::contentPadding).write(0.31);
    ASSERT_EQ(stored.loadPreferredBackground().contentPadding, 0.31);
    f.editor->undo();
    EXPECT_EQ(f.editor->background().contentPadding, padding);
    EXPECT_EQ(stored.loadPreferredBackground().contentPadding, padding);
    f.editor->redo();
    EXPECT_EQ(stored.loadPreferredBackground().contentPadding, 0.31);

    // A stored look that other work has changed since is left alone.
    BackgroundSettings elsewhere = stored.loadPreferredBackground();
    elsewhere.contentPadding = 0.05;
    stored.persistBackground(elsewhere);
    f.editor->undo();
    EXPECT_EQ(f.editor->background().contentPadding, padding);
    EXPECT_EQ(stored.loadPreferredBackground().contentPadding, 0.05);
}

TEST(Binding, WritesTheLayerItWasMadeForWhateverIsSelectedLater) {
    BindingFixture f;
    f.editor->setSelectedLayerID(f.layer(0).id);
    const Binding<double> opacity = bind::layerField(*f.editor, *f.editor->selectedLayerID(), &VideoLayer::opacity);
    f.editor->setSelectedLayerID(f.layer(1).id);
    opacity.write(0.3);
    EXPECT_EQ(f.layer(0).opacity, 0.3);
    EXPECT_EQ(f.layer(1).opacity, 0.8);

    // A layer that is gone takes no write and no step.
    const Uuid gone = f.layer(0).id;
    f.editor->setLayers({f.layer(1)});
    const std::size_t depth = f.editor->undoDepth();
    opacity.write(0.6);
    EXPECT_EQ(f.editor->undoDepth(), depth);
    EXPECT_FALSE(opacity.available());
    EXPECT_EQ(f.layer(0).opacity, 0.8);
    EXPECT_NE(f.layer(0).id, gone);
}

TEST(PanelBindings, AColourChosenWhileTheSelectionMovesLandsOnTheLayerTheWellWasMadeFor) {
    BindingFixture f;
    f.editor->setSelectedLayerID(f.layer(0).id);
    QWidget panel;
    auto* bindings = new PanelBindings(*f.editor, &panel);
    auto* well = new controls::ColorWell(Qt::black, &panel);
    bindings->bind(well, bind::layerField(*f.editor, *f.editor->selectedLayerID(), &VideoLayer::border)
                             .part<CodableColor>([](const BorderSettings& b) { return b.color; },
                                                 [](BorderSettings& b, const CodableColor& c) { b.color = c; }));
    // While the dialog is open the user selects the other layer.
    well->setChooser([&](const QColor&, QWidget*) {
        f.editor->setSelectedLayerID(f.layer(1).id);
        return QColor(255, 0, 0, 128);
    });
    const CodableColor untouched = f.layer(1).border.color;
    well->click();
    EXPECT_EQ(f.layer(0).border.color, (CodableColor{1, 0, 0, 1}));  // opaque, as the layer wells store
    EXPECT_EQ(f.layer(1).border.color, untouched);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
}

TEST(PanelBindings, RefreshesOncePerChangeInPlaceAndLeavesADraggedSliderAlone) {
    BindingFixture f;
    QWidget panel;
    auto* bindings = new PanelBindings(*f.editor, &panel);
    auto* slider = new controls::ValueSlider(controls::SliderOptions::stepped(0, 1, 0.01, "%.2f").captioned("Opacity"), &panel);
    auto* toggle = new controls::ToggleSwitch(&panel);
    const Uuid id = f.layer(0).id;
    bindings->bind(slider, bind::layerField(*f.editor, id, &VideoLayer::opacity));
    bindings->bind(toggle, bind::layerField(*f.editor, id, &VideoLayer::mirrorHorizontally));
    EXPECT_EQ(slider->value(), 1.0);
    const int before = bindings->refreshCount();

    // Elsewhere (the canvas, an undo) the layer changes: the controls follow after one refresh.
    std::vector<VideoLayer> layers = f.editor->layers();
    layers[0].opacity = 0.4;
    layers[0].mirrorHorizontally = true;
    f.editor->setLayers(layers);
    f.editor->setBackground(f.editor->background());  // a notice the panel does not read
    QCoreApplication::processEvents();
    EXPECT_EQ(bindings->refreshCount(), before + 1);
    EXPECT_DOUBLE_EQ(slider->value(), 0.4);
    EXPECT_TRUE(toggle->isChecked());

    // A drag through the real slider: one undo step for the whole drag, one refresh per move.
    panel.resize(300, 80);
    panel.show();
    QSlider* handle = slider->slider();
    handle->setSliderDown(true);  // pressed
    for (int position : {30, 50, 70}) {
        handle->setSliderPosition(position);
        QCoreApplication::processEvents();
    }
    // The canvas holds its pictures' sizes while a control is dragged.
    EXPECT_TRUE(f.editor->isDraggingControl());
    handle->setSliderDown(false);  // released
    EXPECT_FALSE(f.editor->isDraggingControl());
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    EXPECT_DOUBLE_EQ(f.layer(0).opacity, 0.7);
    EXPECT_EQ(bindings->refreshCount(), before + 4);
    f.editor->undo();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(slider->value(), 0.4);
}

// A panel that reads parts of the timeline refreshes once for a change of a part it watches, however
// many come at once, and not for the playhead moving.
TEST(PanelBindings, WatchesTheTimelinePartsItIsToldOfAndNoOthers) {
    BindingFixture f;
    QWidget panel;
    auto* bindings = new PanelBindings(*f.editor, &panel);
    int parts = 0;
    bindings->onRefresh([&] { ++parts; });
    bindings->watch(Timeline::Property::duration);
    bindings->watch(Timeline::Property::markers);
    bindings->watch(Timeline::Property::duration);  // twice is once
    struct Case {
        const char* name;
        std::function<void(Timeline&)> change;
        int refreshes;
    };
    const double duration = f.editor->timeline().duration();
    const Case cases[] = {
        {"the duration", [&](Timeline& t) { t.setDuration(duration + 1); }, 1},
        {"the playhead", [&](Timeline& t) { t.setPlayhead(0.5); }, 0},
        {"the markers and the duration together", [&](Timeline& t) {
             t.setMarkers({});
             t.setDuration(duration + 2);
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = bindings->refreshCount();
        const int partsBefore = parts;
        c.change(f.editor->timeline());
        QCoreApplication::processEvents();
        EXPECT_EQ(bindings->refreshCount() - before, c.refreshes);
        EXPECT_EQ(parts - partsBefore, c.refreshes);
    }
}

// A field named by its member alone finds its record and that record's undo rule; a field of the
// logo overlay reads none and writes nothing while the project has no overlay.
TEST(BindField, FindsTheRecordFromTheMemberAndLeavesAnAbsentOverlayAlone) {
    BindingFixture f;
    const Binding<double> scale = bind::field(*f.editor, &CursorSettings::scale);
    scale.write(2.0);
    EXPECT_DOUBLE_EQ(f.editor->cursorSettings().scale, 2.0);
    EXPECT_EQ(f.editor->undoDepth(), 1u);  // the cursor settings are in the history

    f.editor->setLogoOverlay(std::nullopt);
    const Binding<double> opacity = bind::field(*f.editor, &LogoOverlay::opacity);
    EXPECT_FALSE(opacity.read().has_value());
    opacity.write(0.5);
    EXPECT_FALSE(f.editor->logoOverlay().has_value());

    f.editor->setLogoOverlay(LogoOverlay{});
    opacity.write(0.5);
    ASSERT_TRUE(f.editor->logoOverlay().has_value());
    EXPECT_DOUBLE_EQ(f.editor->logoOverlay()->opacity, 0.5);
    EXPECT_EQ(f.editor->undoDepth(), 1u);  // the logo is kept out of the history
}

}  // namespace
}  // namespace zelvo
