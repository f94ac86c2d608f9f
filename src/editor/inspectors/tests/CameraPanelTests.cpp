// The camera panel as a person uses it, offscreen over an application state whose project has a
// screen layer and, in most tests, a camera layer.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cctype>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include "editor/controls/AnchorPointGrid.h"
#include "editor/controls/CameraShapePicker.h"
#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/Popover.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/inspectors/CameraPanel.h"
#include "editor/inspectors/CameraPositionGrid.h"
#include "editor/inspectors/InspectorPanels.h"
#include "editor/kit/PanelBindings.h"
#include "editor/kit/PanelRegistry.h"
#include "model/CameraPlacement.h"
#include "state/CameraLayerUpdates.h"
#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;
constexpr double kNear = 1e-9;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QPoint trackPoint(QSlider* slider, double fraction) {
    const int knob = 12;
    return {static_cast<int>(knob / 2 + fraction * (slider->width() - knob)), slider->height() / 2};
}

// Press on the track, move through the fractions, release.
void drag(QSlider* slider, std::initializer_list<double> fractions) {
    auto it = fractions.begin();
    QTest::mousePress(slider, Qt::LeftButton, {}, trackPoint(slider, *it));
    for (++it; it != fractions.end(); ++it) {
        const QPointF at(trackPoint(slider, *it));
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, trackPoint(slider, *std::prev(fractions.end())));
}

std::string json(const std::vector<VideoLayer>& layers) {
    std::string out;
    for (const VideoLayer& l : layers) out += toJson(l).dump();
    return out;
}

struct CameraPanelFixture : testing::AppFixture {
    std::unique_ptr<CameraPanel> panel;

    EditorState& editor() { return app->editorState(); }

    static VideoLayer screenLayer() {
        VideoLayer l;
        l.source.type = CapturedSourceType::screen;
        l.name = "screen";
        return l;
    }
    static VideoLayer cameraLayerAt(Size size, Point position, Point anchor, MaskShape mask = MaskShape(Kind::none)) {
        VideoLayer l;
        l.source.type = CapturedSourceType::camera;
        l.name = "camera";
        l.size = size;
        l.position = position;
        l.anchorPoint = anchor;
        l.mask = mask;
        return l;
    }
    void open(std::vector<VideoLayer> layers) {
        editor().setLayers(std::move(layers));
        panel = std::make_unique<CameraPanel>(editor());
        panel->resize(296, 1400);
        panel->show();
        settle();
    }
    const VideoLayer& camera() { return *cameraLayer(editor()); }
    std::vector<testing::RecordingAnalyticsClient::Event> events(const std::string& name) const {
        return analyticsClient.named(name);
    }
    // Undo steps taken since `before`: counted by undoing until the layers equal `before`.
    int undoStepsBack(const std::string& before) {
        int steps = 0;
        while (editor().canUndo() && json(editor().layers()) != before) {
            editor().undo();
            ++steps;
        }
        return json(editor().layers()) == before ? steps : -1;
    }
};

std::vector<QString> labelTexts(const QWidget& widget) {
    std::vector<QString> out;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget) && !label->text().isEmpty()) out.push_back(label->text());
    return out;
}

TEST(CameraPanel, TheEmptyStateWithoutACameraThenTheControlsInPlace) {
    CameraPanelFixture f;
    f.open({CameraPanelFixture::screenLayer()});
    EXPECT_TRUE(f.panel->emptyState()->isVisible());
    EXPECT_FALSE(f.panel->controlsColumn()->isVisible());
    const std::vector<QString> texts = labelTexts(*f.panel);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("No camera track"),
                                           QStringLiteral("Enable a camera in recording setup to add a camera overlay.")}));

    // A camera arrives: the same panel shows its controls, built once.
    controls::ValueSlider* size = f.panel->sizeRow();
    f.editor().setLayers({CameraPanelFixture::screenLayer(),
                          CameraPanelFixture::cameraLayerAt({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5})});
    settle();
    EXPECT_FALSE(f.panel->emptyState()->isVisible());
    EXPECT_TRUE(f.panel->controlsColumn()->isVisible());
    EXPECT_EQ(f.panel->sizeRow(), size);
    EXPECT_EQ(size->readoutText(), QStringLiteral("30%"));
}

TEST(CameraPanel, ASizeDragIsOneUndoStepAndKeepsTheCameraOnTheCanvas) {
    CameraPanelFixture f;
    // Anchored bottom-right on the canvas edge: growing keeps that corner, then the clamp pulls it in.
    f.open({CameraPanelFixture::screenLayer(), CameraPanelFixture::cameraLayerAt({0.25, 0.25}, {0.875, 0.875}, {1, 1})});
    const std::string before = json(f.editor().layers());
    drag(f.panel->sizeRow()->slider(), {0.3, 0.6, 1.0});
    settle();
    const VideoLayer& l = f.camera();
    EXPECT_NEAR(l.size.width, 0.6, 1e-3);
    EXPECT_NEAR(l.size.height, 0.6, 1e-3);
    // The corner would stay at 1; the clamp holds the centre at 1 - 0.3 - 0.01.
    EXPECT_NEAR(l.position.x, 0.69, 1e-3);
    EXPECT_NEAR(l.position.y, 0.69, 1e-3);
    EXPECT_FALSE(f.editor().isDraggingControl());
    EXPECT_EQ(f.undoStepsBack(before), 1);
}

TEST(CameraPanel, EachShapeButtonChangesTheCameraAndSendsItsShape) {
    struct Case {
        const char* label;
        MaskShape mask;
        Size size;
        Point position;
        std::array<bool, 5> lit;
    };
    // A wide camera in the bottom-right corner, anchored there.
    const Case cases[] = {
        {"Square", MaskShape(Kind::rectangle), {0.3, 0.3}, {0.83, 0.83}, {true, false, false, false, false}},
        {"Wide", MaskShape(Kind::none), {0.3, 0.168}, {0.83, 0.896}, {false, true, false, false, false}},
        {"Tall", MaskShape(Kind::none), {0.15, 0.3}, {0.905, 0.83}, {false, false, true, false, false}},
        {"Circle", MaskShape(Kind::circle), {0.3, 0.3}, {0.84, 0.84}, {false, false, false, true, false}},
        {"Heptagon", MaskShape(Kind::heptagon), {0.3, 0.3}, {0.84, 0.84}, {false, false, false, false, true}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        CameraPanelFixture f;
        f.open({CameraPanelFixture::screenLayer(),
                CameraPanelFixture::cameraLayerAt({0.3, 0.168}, {0.83, 0.896}, {1, 1}, MaskShape(Kind::squiggle))});
        const std::string before = json(f.editor().layers());
        QTest::mouseClick(f.panel->shapeButtons()[i], Qt::LeftButton);
        settle();
        const VideoLayer& l = f.camera();
        EXPECT_EQ(l.mask, c.mask);
        EXPECT_NEAR(l.size.width, c.size.width, kNear);
        EXPECT_NEAR(l.size.height, c.size.height, kNear);
        EXPECT_NEAR(l.position.x, c.position.x, kNear);
        EXPECT_NEAR(l.position.y, c.position.y, kNear);
        for (std::size_t b = 0; b < 5; ++b) EXPECT_EQ(f.panel->shapeButtons()[b]->isSelected(), c.lit[b]) << b;

        // Pressed again: the event again, the camera where it was.
        const std::string once = json(f.editor().layers());
        QTest::mouseClick(f.panel->shapeButtons()[i], Qt::LeftButton);
        settle();
        EXPECT_EQ(json(f.editor().layers()), once);
        const auto sent = f.events("Camera Shape Changed");
        ASSERT_EQ(sent.size(), 2u);
        std::string lower(c.label);
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(sent[0].properties, (AnalyticsProperties{{"shape", lower}}));
        // The second press took no undo step.
        EXPECT_EQ(f.undoStepsBack(before), 1);
    }
}

TEST(CameraPanel, AChoiceInTheMorePopover) {
    CameraPanelFixture f;
    f.open({CameraPanelFixture::screenLayer(), CameraPanelFixture::cameraLayerAt({0.3, 0.168}, {0.5, 0.5}, {1, 1})});
    controls::CameraMoreShapesButton* more = f.panel->moreShapesButton();
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(more->popover()->isVisible());
    ASSERT_EQ(f.events("Camera Shape More Opened").size(), 1u);
    EXPECT_TRUE(f.events("Camera Shape More Opened")[0].properties.empty());

    // "Kite": squared, re-pinned (y up by 0.066), nudged by 0.06 x 0.3 toward the bottom-right.
    QTest::mouseClick(more->tiles()[6], Qt::LeftButton);
    settle();
    EXPECT_FALSE(more->popover()->isVisible());
    const VideoLayer& l = f.camera();
    EXPECT_EQ(l.mask, MaskShape(Kind::kite));
    EXPECT_NEAR(l.size.width, 0.3, kNear);
    EXPECT_NEAR(l.size.height, 0.3, kNear);
    EXPECT_NEAR(l.position.x, 0.518, kNear);
    EXPECT_NEAR(l.position.y, 0.452, kNear);
    const auto sent = f.events("Camera Shape Changed");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties, (AnalyticsProperties{{"shape", std::string("kite")}}));
    EXPECT_TRUE(more->tiles()[6]->isSelected());
    for (controls::CameraShapeButton* tile : f.panel->shapeButtons()) EXPECT_FALSE(tile->isSelected());
}

TEST(CameraPanel, TheBorderSwitchSendsItsStateAndShowsTheBorderSection) {
    CameraPanelFixture f;
    f.open({CameraPanelFixture::screenLayer(), CameraPanelFixture::cameraLayerAt({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5})});
    EXPECT_FALSE(f.panel->borderSection()->isVisible());
    QTest::mouseClick(f.panel->borderRow()->toggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.camera().border.isEnabled);
    EXPECT_TRUE(f.panel->borderSection()->isVisible());
    ASSERT_EQ(f.events("Camera Border Changed").size(), 1u);
    EXPECT_EQ(f.events("Camera Border Changed")[0].properties, (AnalyticsProperties{{"enabled", true}}));

    // The style and the colours send nothing; the gradient rows follow the list.
    QTest::mouseClick(f.panel->borderStylePicker()->segment(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.camera().border.style, BorderSettings::BorderStyle::animatedGradient);
    EXPECT_TRUE(f.panel->speedRow()->isVisible());
    EXPECT_FALSE(f.panel->borderColorWell()->isVisible());
    const std::size_t colors = f.camera().border.gradientColors.size();
    EXPECT_EQ(f.panel->gradientRowsShown(), int(colors));
    QTest::mouseClick(f.panel->addGradientColorButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(f.camera().border.gradientColors.size(), colors + 1);
    EXPECT_EQ(f.camera().border.gradientColors.back(), (CodableColor{1, 1, 1, 1}));
    EXPECT_EQ(f.panel->gradientRowsShown(), int(colors + 1));
    EXPECT_EQ(f.panel->gradientRemoveButton(0)->isVisible(), colors + 1 >= 3);
    f.panel->gradientWell(0)->setChooser([](const QColor&, QWidget*) { return QColor::fromRgbF(1, 0, 0, 0.5); });
    QTest::mouseClick(f.panel->gradientWell(0), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.camera().border.gradientColors[0], (CodableColor{1, 0, 0, 1}));  // stored opaque

    QTest::mouseClick(f.panel->borderRow()->toggle(), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.events("Camera Border Changed").size(), 2u);
    EXPECT_EQ(f.events("Camera Border Changed")[1].properties, (AnalyticsProperties{{"enabled", false}}));
    EXPECT_FALSE(f.panel->borderSection()->isVisible());
}

TEST(CameraPanel, SwitchesWriteTheirFieldsAndTheShadowSendsItsEvent) {
    CameraPanelFixture f;
    f.open({CameraPanelFixture::screenLayer(), CameraPanelFixture::cameraLayerAt({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5})});
    QTest::mouseClick(f.panel->shadowRow()->toggle(), Qt::LeftButton);
    QTest::mouseClick(f.panel->hideRow()->toggle(), Qt::LeftButton);
    QTest::mouseClick(f.panel->mirrorRow()->toggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.camera().shadow.isEnabled);
    EXPECT_FALSE(f.camera().isVisible);
    EXPECT_TRUE(f.camera().mirrorHorizontally);
    ASSERT_EQ(f.events("Layer Shadow Toggled").size(), 1u);
    EXPECT_EQ(f.events("Layer Shadow Toggled")[0].properties,
              (AnalyticsProperties{{"enabled", true}, {"layer", std::string("camera")}}));

    // Enhance shows the presets; off again, the chosen preset stays for next time.
    QTest::mouseClick(f.panel->enhanceRow()->toggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.panel->presetSection()->isVisible());
    QTest::mouseClick(f.panel->presetChips()[2], Qt::LeftButton);
    QTest::mouseClick(f.panel->enhanceRow()->toggle(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(f.panel->presetSection()->isVisible());
    EXPECT_FALSE(f.camera().beautyFilter.isEnabled);
    EXPECT_EQ(f.camera().beautyFilter.preset, BeautyPreset::warmGlow);
}

TEST(CameraPanel, GridAndAnchorPlaceTheCamera) {
    CameraPanelFixture f;
    f.open({CameraPanelFixture::screenLayer(),
            CameraPanelFixture::cameraLayerAt({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5}, MaskShape(Kind::circle))});
    EXPECT_TRUE(f.panel->positionGrid()->isCellSelected(4));
    // Top left: (0.17, 0.17), anchored there, nudged and clamped to (0.16, 0.16); still lit.
    QTest::mouseClick(f.panel->positionGrid()->cell(0), Qt::LeftButton);
    settle();
    EXPECT_NEAR(f.camera().position.x, 0.16, kNear);
    EXPECT_NEAR(f.camera().position.y, 0.16, kNear);
    EXPECT_EQ(f.camera().anchorPoint, (Point{0, 0}));
    EXPECT_TRUE(f.panel->positionGrid()->isCellSelected(0));

    // The anchor grid sets the anchor only.
    f.panel->advancedGroup()->setExpanded(true);
    settle();
    QTest::mouseClick(f.panel->anchorGrid()->cell(8), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.camera().anchorPoint, (Point{1, 1}));
    EXPECT_NEAR(f.camera().position.x, 0.16, kNear);
    EXPECT_TRUE(f.panel->anchorGrid()->isCellSelected(8));
}

TEST(CameraPanel, MoreSettingsOpensTheLayerInspectorForTheCamera) {
    CameraPanelFixture f;
    f.open({CameraPanelFixture::screenLayer(), CameraPanelFixture::cameraLayerAt({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5})});
    f.editor().setRightPanelMode(RightPanelMode::camera);
    QTest::mouseClick(f.panel->moreSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(f.editor().selectedLayerID(), std::optional(f.camera().id));
    EXPECT_EQ(f.editor().rightPanelMode(), RightPanelMode::layer);
    ASSERT_EQ(f.events("Camera More Inspector Opened").size(), 1u);
    EXPECT_TRUE(f.events("Camera More Inspector Opened")[0].properties.empty());
}

TEST(CameraPanel, UndoRestoresEveryChangeExactly) {
    CameraPanelFixture f;
    f.open({CameraPanelFixture::screenLayer(), CameraPanelFixture::cameraLayerAt({0.25, 0.25}, {0.855, 0.855}, {1, 1})});
    const std::string start = json(f.editor().layers());
    std::vector<std::string> states{start};
    const auto step = [&](const std::function<void()>& action) {
        action();
        settle();
        states.push_back(json(f.editor().layers()));
    };
    step([&] { drag(f.panel->roundnessRow()->slider(), {0.1, 0.5, 0.8}); });
    step([&] { drag(f.panel->sizeRow()->slider(), {0.5, 0.8}); });
    step([&] { QTest::mouseClick(f.panel->shapeButtons()[3], Qt::LeftButton); });
    step([&] { QTest::mouseClick(f.panel->sizeRow()->resetButton(), Qt::LeftButton); });
    step([&] { QTest::mouseClick(f.panel->borderRow()->toggle(), Qt::LeftButton); });
    step([&] { drag(f.panel->opacityRow()->slider(), {0.9, 0.4}); });
    step([&] { QTest::mouseClick(f.panel->positionGrid()->cell(0), Qt::LeftButton); });
    for (std::size_t i = 1; i < states.size(); ++i) EXPECT_NE(states[i], states[i - 1]) << "step " << i;

    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(f.editor().canUndo()) << "step " << i;
        f.editor().undo();
        settle();
        EXPECT_EQ(json(f.editor().layers()), states[i - 1]) << "undoing step " << i;
    }
    EXPECT_EQ(json(f.editor().layers()), start);
    // The controls show the restored camera.
    EXPECT_EQ(f.panel->sizeRow()->readoutText(), QStringLiteral("25%"));
    EXPECT_EQ(f.panel->shapeButtons()[3]->isSelected(), false);
}

TEST(CameraPanel, TheCameraDescriptorBuildsThePanel) {
    PanelRegistry registry;
    registerInspectorPanels(registry);
    const PanelDescriptor* camera = registry.panel(RightPanelMode::camera);
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->factory);
    CameraPanelFixture f;
    const PanelServices services;
    QWidget host;
    QWidget* made = registry.make(*camera, PanelContext{f.editor(), services, std::nullopt}, &host);
    EXPECT_NE(qobject_cast<CameraPanel*>(made), nullptr);
}

}  // namespace
}  // namespace zelvo
