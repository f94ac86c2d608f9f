// A panel built through its descriptor over the known project, as a panel's own tests build it: its
// slider edits the layer it was built for, as one undo step per drag, and follows an undo in place.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QSlider>

#include "editor/controls/ValueSlider.h"
#include "editor/kit/PanelBindings.h"
#include "editor/kit/testing/PanelFixture.h"

namespace zelvo {
namespace {

using testing::KnownDocument;

PanelDescriptor opacityInspector(controls::ValueSlider*& made) {
    return layerInspector({LayerInspector::transform, LayerTab::transform, 0}, "Transform",
                          [&made](const PanelContext& context, QWidget* parent) -> QWidget* {
                              auto* panel = new QWidget(parent);
                              made = new controls::ValueSlider(controls::SliderOptions::stepped(0, 1, 0.01, "%.0f%%"), panel);
                              auto* bindings = new PanelBindings(context.editor, panel);
                              bindings->bind(made, bind::layerField(context.editor, *context.layerID,
                                                                          &VideoLayer::opacity));
                              return panel;
                          });
}

TEST(PanelFixture, APanelEditsTheLayerItWasBuiltForAndFollowsAnUndoInPlace) {
    testing::PanelFixture f;
    controls::ValueSlider* opacity = nullptr;
    const Uuid camera = f.layer(KnownDocument::camera).id;
    f.editor->setSelectedLayerID(camera);
    ASSERT_NE(f.mount(opacityInspector(opacity), camera), nullptr);
    EXPECT_DOUBLE_EQ(opacity->value(), f.layer(KnownDocument::camera).opacity);
    f.editor->setSelectedLayerID(f.layer(KnownDocument::screen).id);  // the selection moves on

    QSlider* slider = opacity->slider();
    slider->setSliderDown(true);
    for (int position : {10, 20, 35}) slider->setSliderPosition(position * (slider->maximum() / 100));
    slider->setSliderDown(false);
    EXPECT_NEAR(f.layer(KnownDocument::camera).opacity, 0.35, 1e-9);
    EXPECT_DOUBLE_EQ(f.layer(KnownDocument::screen).opacity, 1.0);
    EXPECT_EQ(f.editor->undoDepth(), 1u);

    f.editor->undo();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(opacity->value(), f.layer(KnownDocument::camera).opacity);
    EXPECT_NE(opacity->value(), 0.35);
}

}  // namespace
}  // namespace zelvo
