// Every registered panel and inspector, mounted as the right panel shows it: the wheel over any of
// its controls scrolls and edits nothing, and in its widest states no control leaves the host, no
// label is cut, no two controls overlap and nothing scrolls inside the scrolling panel.

#include <gtest/gtest.h>

#include "documents/ProjectFile.h"
#include "editor/controls/PanelSlider.h"
#include "editor/inspectors/InspectorPanels.h"
#include "editor/kit/testing/PanelChecks.h"
#include "editor/kit/testing/PanelFixture.h"
#include "editor/panels/EditorPanels.h"
#include "editor/touch/TouchPanels.h"
#include "transcription/views/TranscriptionPanels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace zelvo {
namespace {

using testing::KnownDocument;

PanelRegistry everyPanel() {
    PanelRegistry registry;
    registerEditorPanels(registry);
    registerInspectorPanels(registry);
    registerTouchPanels(registry);
    registerTranscriptionPanels(registry);
    return registry;
}

struct Mounted {
    std::string name;
    const PanelDescriptor* descriptor;
    std::optional<KnownDocument::Layer> layer;
};

// The rail's panels, then each inspector for a screen and for the camera.
std::vector<Mounted> everyMount(const PanelRegistry& registry) {
    std::vector<Mounted> out;
    for (const PanelDescriptor* panel : registry.railPanels()) out.push_back({panel->title, panel, {}});
    for (const LayerTab tab : {LayerTab::transform, LayerTab::display, LayerTab::mask})
        for (const PanelDescriptor* inspector : registry.inspectors(tab))
            for (const KnownDocument::Layer layer : {KnownDocument::screen, KnownDocument::camera})
                out.push_back({inspector->title + (layer == KnownDocument::camera ? " (camera)" : " (screen)"), inspector,
                               layer});
    return out;
}

template <class T>
std::string jsonText(const T& value) {
    Json json;
    encode(json, value);
    return json.dump();
}

// Everything a stray edit could reach: the document and the stored preferences.
std::string fingerprint(testing::PanelFixture& f) {
    std::string text = projectFileText(projectFileOf(f.editor->document(), {}, {}));
    const EditorPreferences stored = f.preferences();
    text += jsonText(stored.loadPreferredBackground()) + jsonText(stored.loadPreferredCursor()) +
            jsonText(stored.loadPreferredTouch()) + jsonText(stored.loadPreferredAnimation()) +
            jsonText(stored.loadCloser()) + jsonText(stored.loadPreferredCameraMask());
    if (const auto logo = stored.loadLogo()) text += jsonText(*logo);
    for (const LogoVariantSet& set : stored.loadLogoSets()) text += set.name;
    text += std::to_string(stored.loadPreferredCameraCornerRadius().value_or(-1)) +
            std::to_string(stored.loadPreferredCameraPadding());
    for (const Layout& layout : f.editor->savedLayouts()) text += jsonText(layout);
    return text;
}

// The states that make the panels widest: long lists, long names, every part shown.
void widest(testing::PanelFixture& f, bool wallpaper) {
    EditorState& editor = *f.editor;
    BackgroundSettings background = editor.background();
    background.type = wallpaper ? BackgroundSettings::BackgroundType::wallpaper : BackgroundSettings::BackgroundType::gradient;
    background.gradientColors.assign(8, CodableColor{0.3, 0.2, 0.6, 1});
    editor.setBackground(background);
    std::vector<VideoLayer> layers = editor.layers();
    for (VideoLayer& layer : layers) {
        layer.mask = MaskShape::star(5);
        layer.source.displayName = "A display with a rather long name for its row";
    }
    editor.setLayers(layers);
    std::vector<TouchGesture> gestures;
    for (int i = 0; i < 14; ++i)
        gestures.push_back(TouchGesture::made(i % 2 == 0 ? TouchGestureKind::doubleTap : TouchGestureKind::longPress, 10.0 * i));
    editor.timeline().setTouchGestures(gestures);
    editor.setSelectedTouchGestureID(gestures.front().id);
    KeyboardOverlaySettings keys = editor.keyboardOverlaySettings();
    keys.isEnabled = true;
    editor.setKeyboardOverlaySettings(keys);
    ThumbnailSettings slide = editor.thumbnailSettings();
    slide.isEnabled = true;
    editor.setThumbnailSettings(slide);
    editor.setLogoOverlay(LogoOverlay{});
    std::vector<LogoVariantSet> sets(3);
    for (LogoVariantSet& set : sets) set.name = "The brand's logo set with a long name";
    editor.setLogoSets(sets);
    editor.setSavedLayouts({});
    if (wallpaper) {
        Layout saved = captureLayout("A saved layout with a name longer than its row", editor.layers());
        editor.setSavedLayouts({saved});
    }
}

// Mounts one panel in a fresh fixture in the widest state and gives it to `check`.
void forEveryPanel(bool wallpaper, int hostHeight, const std::function<void(const Mounted&, testing::PanelFixture&, testing::ScrollingHost&)>& check) {
    const PanelRegistry registry = everyPanel();
    ASSERT_TRUE(registry.missing().empty());
    for (const Mounted& mounted : everyMount(registry)) {
        SCOPED_TRACE(mounted.name);
        testing::PanelFixture f;
        widest(f, wallpaper);
        std::optional<Uuid> layer;
        if (mounted.layer) {
            layer = f.layer(*mounted.layer).id;
            f.editor->setSelectedLayerID(layer);
        }
        testing::ScrollingHost host(hostHeight);
        // An inspector sits 12 px inside its tab, as the layer inspector holds it.
        QWidget* panel = new QWidget;
        auto* inset = new QVBoxLayout(panel);
        inset->setContentsMargins(mounted.layer ? QMargins(12, 12, 12, 12) : QMargins());
        QWidget* view = mounted.descriptor->factory(PanelContext{*f.editor, f.services, layer}, panel);
        ASSERT_NE(view, nullptr);
        inset->addWidget(view);
        host.hold(panel);
        check(mounted, f, host);
    }
}

TEST(EveryPanel, TheWheelOverAnyControlScrollsThePanelAndChangesNothing) {
    forEveryPanel(false, 640, [](const Mounted&, testing::PanelFixture& f, testing::ScrollingHost& host) {
        const std::string before = fingerprint(f);
        const std::size_t undoDepth = f.editor->undoDepth();
        QWidget* panel = host.panel();
        int wheeled = 0;
        // A panel may build rows anew after an edit; the controls it drops are passed over.
        std::vector<QPointer<QWidget>> controls;
        for (QWidget* control : panel->findChildren<QWidget*>()) controls.emplace_back(control);
        for (const QPointer<QWidget>& control : controls) {
            if (!control || !testing::shownIn(control, panel) || testing::isScrollPart(control)) continue;
            host.scroll->ensureWidgetVisible(control);
            testing::wheelOver(control, -2);
            testing::wheelOver(control, 3);
            ++wheeled;
            const std::string after = fingerprint(f);
            // Not EXPECT_EQ: a diff of two project files is far too big to print.
            EXPECT_TRUE(after == before) << "the wheel over " << testing::describe(control).toStdString() << " edited";
            if (after != before) return;
        }
        EXPECT_GT(wheeled, 0);
        EXPECT_EQ(f.editor->undoDepth(), undoDepth);
    });
}

TEST(EveryPanel, TheWheelOverASliderScrollsThePanelAndAFocusedSliderTakesIt) {
    const PanelRegistry registry = everyPanel();
    testing::PanelFixture f;
    testing::ScrollingHost host(300);
    host.hold(registry.panel(RightPanelMode::layouts)->factory(PanelContext{*f.editor, f.services, {}}, nullptr));
    QScrollBar* bar = host.scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto sliders = host.panel()->findChildren<controls::PanelSlider*>();
    ASSERT_FALSE(sliders.empty());
    controls::PanelSlider* slider = nullptr;
    for (auto* candidate : sliders)
        if (testing::shownIn(candidate, host.panel()) && !testing::insideScrolledContent(candidate, host.panel())) slider = candidate;
    ASSERT_NE(slider, nullptr);
    host.scroll->ensureWidgetVisible(slider, 0, 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    const int position = slider->value();
    testing::wheelOver(slider, -1);
    EXPECT_EQ(slider->value(), position);
    EXPECT_GT(bar->value(), scrolled);

    // Once the user has put the keyboard focus on it, the slider is the wheel's.
    host.scroll->activateWindow();
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(slider->hasFocus());
    testing::wheelOver(slider, slider->value() > slider->minimum() ? -1 : 1);
    EXPECT_NE(slider->value(), position);
}

TEST(EveryPanel, NoControlLeavesTheHostNoLabelIsCutAndNoneOverlap) {
    for (const bool wallpaper : {false, true})
        // With the scroll bar and without it (a host taller than any panel).
        for (const int height : {640, 4000}) {
            SCOPED_TRACE(wallpaper ? "wallpaper, one saved layout" : "eight gradient colours, none saved");
            SCOPED_TRACE(height);
            forEveryPanel(wallpaper, height, [](const Mounted&, testing::PanelFixture&, testing::ScrollingHost& host) {
                const QStringList faults = testing::layoutFaults(host.panel(), host.width());
                EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            });
        }
}

}  // namespace
}  // namespace zelvo
