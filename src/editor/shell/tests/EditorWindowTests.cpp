#include "ShellTestSupport.h"

#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/shell/EditorView.h"
#include "editor/shell/ExportControls.h"
#include "editor/inspectors/InspectorPanels.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/panels/EditorPanels.h"
#include "editor/touch/TouchPanels.h"
#include "transcription/views/TranscriptionPanels.h"
#include "editor/shell/RightPanel.h"
#include "editor/shell/TopBar.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace zelvo {
namespace {

using testing::layer;

// The program's panels, as the composition root registers them.
PanelRegistry programPanels() {
    PanelRegistry registry;
    registerEditorPanels(registry);
    registerInspectorPanels(registry);
    registerTouchPanels(registry);
    registerTranscriptionPanels(registry);
    return registry;
}

class EditorWindowTest : public ::testing::Test, public testing::ShellFixture {
protected:
    PanelRegistry registry = programPanels();
    int closeAlerts = 0;
    bool confirmClose = false;

    EditorShellServices services() {
        EditorShellServices s;
        s.timers = &timers;
        s.panels = &registry;
        s.closeProjectAlert = [this](QWidget*, std::function<void()> confirmed) {
            ++closeAlerts;
            if (confirmClose) confirmed();
        };
        return s;
    }

    void setLayers(std::vector<VideoLayer> layers) { editor().setLayers(std::move(layers)); }
};

TEST_F(EditorWindowTest, RailButtonsChooseThePanelAndTheSelection) {
    setLayers({layer("Display 1", CapturedSourceType::screen), layer("Camera", CapturedSourceType::camera)});
    EditorView view(*app, services());
    view.resize(1100, 700);
    view.show();
    EXPECT_EQ(editor().rightPanelMode(), RightPanelMode::layouts);  // a camera: no Audio first
    PanelRail* rail = view.rail();
    std::vector<QString> labels;
    for (QWidget* child : rail->findChildren<RailButton*>()) labels.push_back(static_cast<RailButton*>(child)->text());
    EXPECT_EQ(labels, (std::vector<QString>{"Layouts", "Camera", "Screen", "Audio", "Transcript", "Captions", "Keys",
                                            "Cursor", "Touch", "Settings"}));

    takeEvents();
    rail->button("Screen")->click();
    EXPECT_EQ(editor().selectedLayerID(), editor().layers()[0].id);
    EXPECT_EQ(editor().rightPanelMode(), RightPanelMode::layer);
    EXPECT_EQ(view.rightPanel()->title(), "Display 1");
    EXPECT_FALSE(view.rightPanel()->backButton()->isHidden());
    EXPECT_NE(qobject_cast<LayerInspectorPanel*>(view.rightPanel()->panel()), nullptr);
    EXPECT_TRUE(rail->button("Screen")->isSelected());

    rail->button("Audio")->click();
    EXPECT_EQ(editor().rightPanelMode(), RightPanelMode::audio);
    EXPECT_EQ(editor().selectedLayerID(), std::nullopt);
    EXPECT_FALSE(rail->button("Screen")->isSelected());
    EXPECT_TRUE(rail->button("Audio")->isSelected());
    EXPECT_EQ(view.rightPanel()->title(), "Microphone");
    ASSERT_EQ(analyticsClient.events.size(), 2u);
    EXPECT_EQ(analyticsClient.events[0].properties, (AnalyticsProperties{{"panel", std::string("Layer")}}));
    EXPECT_EQ(analyticsClient.events[1].name, "Panel Opened");
    EXPECT_EQ(analyticsClient.events[1].properties, (AnalyticsProperties{{"panel", std::string("Audio")}}));
}

TEST_F(EditorWindowTest, SelectingALayerAnywhereOpensItsInspectorAndBackLeavesIt) {
    setLayers({layer("Display 1", CapturedSourceType::screen), layer("Face", CapturedSourceType::camera)});
    EditorView view(*app, services());
    view.show();
    for (std::size_t i : {1u, 0u}) {
        editor().setSelectedLayerID(editor().layers()[i].id);
        EXPECT_EQ(editor().rightPanelMode(), RightPanelMode::layer);
        EXPECT_EQ(view.rightPanel()->title(), QString::fromStdString(editor().layers()[i].name));
        view.rightPanel()->backButton()->click();
        EXPECT_EQ(editor().selectedLayerID(), std::nullopt);
        EXPECT_EQ(editor().rightPanelMode(), i == 1 ? RightPanelMode::camera : RightPanelMode::layouts);
    }
    // The layer mode without a selection shows "Layer" and the Layouts panel, without a back button.
    editor().setRightPanelMode(RightPanelMode::layer);
    EXPECT_EQ(view.rightPanel()->title(), "Layer");
    EXPECT_TRUE(view.rightPanel()->backButton()->isHidden());
}

TEST_F(EditorWindowTest, HeaderSwitchesShowAndChangeVisibilityAndTheMicrophone) {
    setLayers({layer("Display 1", CapturedSourceType::screen)});
    EditorView view(*app, services());
    view.show();
    EXPECT_EQ(editor().rightPanelMode(), RightPanelMode::audio);  // one screen: Audio first
    controls::ToggleSwitch* toggle = view.rightPanel()->headerSwitch();
    ASSERT_FALSE(toggle->isHidden());
    EXPECT_TRUE(toggle->isChecked());
    takeEvents();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(editor().audioSettings().muteMicrophone);
    EXPECT_TRUE(takeEvents().empty());

    editor().setRightPanelMode(RightPanelMode::cursor);
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(editor().cursorSettings().isVisible);
    ASSERT_EQ(analyticsClient.events.size(), 1u);
    EXPECT_EQ(analyticsClient.events[0].name, "Cursor Visibility Toggled");
    EXPECT_EQ(analyticsClient.events[0].properties, (AnalyticsProperties{{"visible", false}}));

    editor().setRightPanelMode(RightPanelMode::settings);
    EXPECT_TRUE(toggle->isHidden());
}

TEST_F(EditorWindowTest, RegisteredPanelsMountAndOthersShowTheEmptyState) {
    int made = 0;
    PanelDescriptor keys = *registry.panel(RightPanelMode::keys);
    keys.factory = [&](const PanelContext&, QWidget* parent) {
        ++made;
        auto* panel = new QLabel("keys panel", parent);
        panel->setObjectName("keysPanel");
        return panel;
    };
    registry.add(keys);
    PanelDescriptor bare = *registry.panel(RightPanelMode::settings);
    bare.factory = {};
    registry.add(bare);
    EditorView view(*app, services());
    view.show();
    editor().setRightPanelMode(RightPanelMode::keys);
    EXPECT_FALSE(view.rightPanel()->showsEmptyState());
    EXPECT_NE(view.rightPanel()->findChild<QLabel*>("keysPanel"), nullptr);
    editor().setRightPanelMode(RightPanelMode::settings);
    EXPECT_TRUE(view.rightPanel()->showsEmptyState());
    // Coming back builds the panel afresh.
    editor().setRightPanelMode(RightPanelMode::keys);
    EXPECT_EQ(made, 2);
}

TEST_F(EditorWindowTest, APanelAddedThroughOneDescriptorAppearsInTheRailAndTheHost) {
    PanelRegistry own;
    std::optional<Uuid> builtFor;
    own.add(railPanel(
        RightPanelMode::keys, "Shortcuts", {RailGroup::tools, 5, "keyboard.fill", "Keys"},
        [&](const PanelContext& context, QWidget* parent) {
            builtFor = context.layerID;
            auto* panel = new QLabel("own panel", parent);
            panel->setObjectName("ownPanel");
            return panel;
        },
        HeaderSwitch{[](EditorState& e) { return bind::field(e, records::cursor, &CursorSettings::isVisible); },
                     {}}));
    EditorShellServices s = services();
    s.panels = &own;
    setLayers({layer("Display 1", CapturedSourceType::screen), layer("Camera", CapturedSourceType::camera)});
    EditorView view(*app, std::move(s));
    view.show();
    std::vector<QString> labels;
    for (RailButton* button : view.rail()->findChildren<RailButton*>()) labels.push_back(button->text());
    EXPECT_EQ(labels, (std::vector<QString>{"Screen", "Keys"}));
    view.rail()->button("Keys")->click();
    EXPECT_EQ(view.rightPanel()->title(), "Shortcuts");
    EXPECT_NE(view.rightPanel()->findChild<QLabel*>("ownPanel"), nullptr);
    EXPECT_EQ(builtFor, std::nullopt);
    controls::ToggleSwitch* toggle = view.rightPanel()->headerSwitch();
    ASSERT_FALSE(toggle->isHidden());
    EXPECT_EQ(toggle->isChecked(), editor().cursorSettings().isVisible);
    const bool before = editor().cursorSettings().isVisible;
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(editor().cursorSettings().isVisible, !before);
    // The header's write takes its binding's undo step (a field the history holds), which brings
    // the field back.
    editor().undo();
    EXPECT_EQ(editor().cursorSettings().isVisible, before);
    QCoreApplication::processEvents();
    EXPECT_EQ(toggle->isChecked(), before);
}

TEST_F(EditorWindowTest, TheTimelineGetsTheHeightOfItsContentAndTheCanvasTheRest) {
    EditorViewParts parts;
    EditorShellServices s = services();
    s.parts.canvas = [](EditorState&, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName("canvas");
        return w;
    };
    EditorView view(*app, s);
    view.resize(1100, 700);
    view.show();
    testing::settle();
    EXPECT_EQ(view.canvas()->objectName(), "canvas");
    EXPECT_NE(qobject_cast<EditorPartPlaceholder*>(view.timeline()), nullptr);
    EXPECT_EQ(view.timeline()->height(), 140);
    Track track;
    track.height = 60;
    Track second;
    second.height = 40;
    editor().timeline().setTracks({track, second});
    editor().timeline().setCursorEvents({testing::cursorEvent(1)});
    testing::settle();
    EXPECT_EQ(view.timeline()->height(), 274);
    editor().setRightPanelMode(RightPanelMode::touch);
    testing::settle();
    EXPECT_EQ(view.timeline()->height(), 319);
    EXPECT_EQ(view.rightPanel()->width(), 296);
    EXPECT_EQ(view.rail()->width(), 58);
    EXPECT_EQ(view.canvas()->width(), 1100 - 296 - 58 - 2);
    EXPECT_EQ(view.minimumSize(), QSize(1100, 700));
}

TEST_F(EditorWindowTest, UndoAndRedoFollowTheHistoryAndSendEventsOnlyWhenTheyAct) {
    EditorView view(*app, services());
    view.show();
    TopBar* bar = view.topBar();
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    EXPECT_FALSE(undoInEditor(*app));
    EXPECT_TRUE(takeEvents().empty());
    editor().pushUndo();
    editor().setLayers({layer("Display 1", CapturedSourceType::screen)});
    EXPECT_TRUE(bar->undoButton()->isEnabled());
    EXPECT_EQ(bar->layerName()->text(), "Display 1");
    bar->undoButton()->click();
    EXPECT_TRUE(editor().layers().empty());
    EXPECT_TRUE(bar->layerName()->isHidden());
    EXPECT_TRUE(bar->redoButton()->isEnabled());
    bar->redoButton()->click();
    EXPECT_EQ(editor().layers().size(), 1u);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"Undo Performed", "Redo Performed"}));
}

TEST_F(EditorWindowTest, DeleteProjectSitsApartFromUndoAndRedo) {
    EditorView view(*app, services());
    view.resize(1100, 700);
    view.show();
    testing::settle();
    TopBar* bar = view.topBar();
    EXPECT_LT(bar->undoButton()->x(), bar->redoButton()->x());
    EXPECT_LT(bar->redoButton()->x(), bar->deleteProjectButton()->x());
    EXPECT_GE(bar->deleteProjectButton()->x() - (bar->redoButton()->x() + bar->redoButton()->width()), TopBar::kDeleteGap);
}

TEST_F(EditorWindowTest, BothProjectButtonsAskBeforeClosingTheProject) {
    app->setPhase(AppPhase::editing());
    EditorView view(*app, services());
    view.show();
    view.topBar()->newRecordingButton()->click();
    EXPECT_EQ(closeAlerts, 1);
    EXPECT_EQ(app->phase(), AppPhase::editing());
    EXPECT_TRUE(takeEvents().empty());
    confirmClose = true;
    view.topBar()->deleteProjectButton()->click();
    EXPECT_EQ(closeAlerts, 2);
    EXPECT_EQ(app->phase(), AppPhase::setup());
    const std::vector<std::string> events = takeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "New Recording From Editor"), events.end());
}

TEST_F(EditorWindowTest, TheExportControlFollowsTheBackgroundExport) {
    app->setPhase(AppPhase::editing());
    EditorView view(*app, services());
    view.show();
    TopBar* bar = view.topBar();
    EXPECT_FALSE(bar->exportButton()->isHidden());
    EXPECT_TRUE(bar->progressBar()->isHidden());
    bar->exportButton()->click();
    EXPECT_EQ(app->phase(), AppPhase::exporting());
    app->setIsBackgroundExporting(true);
    app->setBackgroundExportProgress(0.426);
    EXPECT_TRUE(bar->exportButton()->isHidden());
    EXPECT_FALSE(bar->progressBar()->isHidden());
    EXPECT_EQ(bar->progressBar()->percentage(), "42%");
    // Without a background export object only the flags are reset.
    bar->progressBar()->cancelButton()->click();
    EXPECT_FALSE(app->isBackgroundExporting());
    EXPECT_EQ(app->backgroundExportProgress(), 0);
    EXPECT_FALSE(bar->exportButton()->isHidden());
}

TEST_F(EditorWindowTest, ProgressBarCyclesItsWordAndStopsWithItsRemoval) {
    auto* bar = new ExportProgressBar(timers);
    bar->show();
    EXPECT_TRUE(bar->isCycling());
    std::vector<QString> words{bar->statusWord()};
    advance(ExportProgressBar::kLabelInterval);
    for (int i = 0; i < 4; ++i) {
        advance(ExportProgressBar::kFade);
        words.push_back(bar->statusWord());
        advance(ExportProgressBar::kLabelInterval - ExportProgressBar::kFade);
    }
    EXPECT_EQ(words, (std::vector<QString>{"Rendering", "Processing", "Encoding", "Exporting", "Rendering"}));
    EXPECT_EQ(ExportProgressBar::fillWidth(-0.2), 0);
    EXPECT_EQ(ExportProgressBar::fillWidth(1), 120);
    EXPECT_EQ(ExportProgressBar::fillWidth(1.5), 120);
    advance(ExportProgressBar::kLabelInterval);  // a fade under way
    bar->hide();
    EXPECT_FALSE(bar->isCycling());
    delete bar;
    advance(ExportProgressBar::kLabelInterval * 3);  // nothing left to fire into the deleted bar
}

TEST_F(EditorWindowTest, ExportButtonShowsItsBorderOnlyAfterALongEnoughHover) {
    ExportButton button(timers);
    button.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &enter);
    advance(std::chrono::milliseconds(200));
    QCoreApplication::sendEvent(&button, &leave);
    advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(button.showsStroke());
    QCoreApplication::sendEvent(&button, &enter);
    advance(ExportButton::kFillDuration);
    EXPECT_TRUE(button.showsStroke());
}

TEST_F(EditorWindowTest, LayerInspectorStartsOnTransformAndHostsRegisteredInspectors) {
    PanelDescriptor effects = *registry.inspector(LayerInspector::effects);
    std::optional<Uuid> builtFor;
    effects.factory = [&](const PanelContext& context, QWidget* parent) {
        builtFor = context.layerID;
        auto* view = new QLabel("effects", parent);
        view->setObjectName("effects");
        return view;
    };
    registry.add(effects);
    setLayers({layer("Display 1", CapturedSourceType::screen)});
    editor().setSelectedLayerID(editor().layers()[0].id);
    const PanelServices none;
    LayerInspectorPanel panel(editor(), registry, none);
    EXPECT_EQ(panel.tab(), LayerTab::transform);
    EXPECT_EQ(panel.findChild<QLabel*>("effects"), nullptr);
    panel.tabs()->segment(1)->click();
    EXPECT_EQ(panel.tab(), LayerTab::display);
    EXPECT_NE(panel.findChild<QLabel*>("effects"), nullptr);
    EXPECT_EQ(builtFor, editor().layers()[0].id);
    // The colour correction beside it is registered too, so no empty state is shown.
    for (QLabel* label : panel.findChildren<QLabel*>())
        EXPECT_NE(label->text(), "Nothing to adjust here yet.");
    LayerInspectorPanel fresh(editor(), registry, none);
    EXPECT_EQ(fresh.tab(), LayerTab::transform);
}

}  // namespace
}  // namespace zelvo
