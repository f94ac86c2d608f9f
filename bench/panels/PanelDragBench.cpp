// A panel slider dragged over the editor canvas, from each value change to the repainted canvas:
// 100 steps of a slider bound to a layer's opacity and 100 of one bound to the background's
// padding, with six layers in a one-hour project (216,000 cursor events), paused. Prints the median
// and 95th percentile (goal: median under 16.7 ms), the panel refreshes and canvas compositions per
// step (goal: exactly one each), and beside them the same changes made straight through the editor's
// setter, without a panel (the peer: what the kit's binding and refresh add).
// Then the Transform tab's rotation, the Display tab's brightness and the Camera panel's size over
// the same six layers, each beside its setter.
// Then the Layouts panel over the same hour with its two layers on a 1920 x 1080 canvas: 100 taps of
// quick-layout tiles, and drags of the screen shadow's radius from 0 to 60 and of the background
// blur from 0 to 20, each change to the repainted canvas (goal: median under 16.7 ms), beside the
// plain state setters making the same changes.
// Run on an X server for real painting: DISPLAY=:N zelvo_bench_panels_drag (offscreen without one).
// The two recordings are made once by ffmpeg's test sources in the user's cache folder.

#include "support/BenchEditor.h"
#include "support/BenchMovies.h"
#include "support/CanvasWait.h"
#include "support/Timing.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/tests/StandardScene.h"
#include "editor/controls/InspectorRow.h"
#include "editor/controls/ValueSlider.h"
#include "editor/inspectors/CameraPanel.h"
#include "editor/inspectors/ColorCorrectionView.h"
#include "editor/inspectors/TransformInspectorView.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/BackgroundPanel.h"
#include "editor/panels/LayoutsPanel.h"
#include "editor/panels/PresentationSliders.h"
#include "editor/panels/QuickLayoutsSection.h"
#include "model/StandardLayout.h"
#include "platform/core/XdgFolders.h"
#include "state/EditorState.h"
#include "state/WallpaperLoader.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

constexpr int kSteps = 100;
constexpr double kProjectSeconds = 3600;
using bench::now;
using bench::percentile;

struct Steps {
    std::vector<double> seconds;
    std::uint64_t refreshes = 0;
    std::uint64_t compositions = 0;
};

// Each step makes one change and waits for the canvas to paint it.
Steps run(editor::CanvasView& view, std::size_t pictures, const std::function<void(int)>& step,
          const std::function<int()>& refreshes) {
    Steps out;
    const int refreshesBefore = refreshes();
    const std::uint64_t composedBefore = view.composedFrame().serial;
    out.seconds = bench::paintedSteps(view, pictures, kSteps, step);
    out.refreshes = static_cast<std::uint64_t>(refreshes() - refreshesBefore);
    out.compositions = view.composedFrame().serial - composedBefore;
    return out;
}

void report(const char* what, const Steps& panel, const Steps& direct, const char* through = "through the panel") {
    std::printf("%s, %d steps:\n", what, kSteps);
    std::printf("  %s: median %.1f ms (goal < 16.7), 95th percentile %.1f ms, %.2f refreshes and "
                "%.2f compositions a step (goal 1 and 1)\n",
                through, 1000 * percentile(panel.seconds, 0.5), 1000 * percentile(panel.seconds, 0.95),
                double(panel.refreshes) / kSteps, double(panel.compositions) / kSteps);
    std::printf("  the setter alone:  median %.1f ms, 95th percentile %.1f ms, %.2f compositions a step; ratio of "
                "medians %.2f\n",
                1000 * percentile(direct.seconds, 0.5), 1000 * percentile(direct.seconds, 0.95),
                double(direct.compositions) / kSteps, percentile(panel.seconds, 0.5) / percentile(direct.seconds, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    const fs::path media = xdgFolder(XdgFolder::cache) / "zelvo-bench" / "panels";
    if (!bench::makeScreenAndCamera(media)) {
        std::fprintf(stderr, "could not make the recordings with ffmpeg\n");
        return 1;
    }
    bench::BenchEditor workspace;
    EditorState& editor = workspace.editor();
    ProjectDocument document = editor::testing::standardScene(media / "screen.mp4", media / "camera.mp4", kProjectSeconds);
    // Four more pictures of the screen recording over the screen: six layers.
    for (int i = 0; i < 4; ++i) {
        VideoLayer copy = document.layers.front();
        copy.id = Uuid::random();
        copy.name = "Display " + std::to_string(i + 2);
        copy.size = {0.22, 0.22};
        copy.position = {0.15 + 0.2 * i, 0.2};
        document.layers.push_back(copy);
    }
    editor.setDocument(document);
    editor.setPlayhead(2.0);
    const std::size_t pictures = editor.layers().size();

    editor::CanvasView view(editor);
    view.resize(1360, 800);  // a 1280 x 720 canvas
    view.show();
    if (!bench::canvasSettled(view, pictures, 30000)) {
        std::fprintf(stderr, "the canvas showed no first frame\n");
        return 1;
    }

    QWidget panel;
    auto* bindings = new PanelBindings(editor, &panel);
    auto* opacity = new controls::ValueSlider(controls::SliderOptions::stepped(0, 1, 0.01, "%.0f%%"), &panel);
    auto* padding = new controls::ValueSlider(controls::SliderOptions::continuous(0, 0.15, "%.0f%%", 100).titled("Padding"), &panel);
    const Uuid screen = editor.layers().front().id;
    bindings->bind(opacity, bind::layerField(editor, screen, &VideoLayer::opacity));
    bindings->bind(padding, bind::field(editor, records::background, &BackgroundSettings::contentPadding));
    panel.resize(296, 120);
    panel.show();
    const auto refreshes = [&] { return bindings->refreshCount(); };

    // One drag each: the user holds the slider for all the steps, which move it back and forth.
    const auto drag = [&](auto* control) {
        QSlider* slider = control->slider();
        const int span = slider->maximum() - slider->minimum();
        slider->setSliderDown(true);
        const Steps steps = run(view, pictures, [&](int i) {
            slider->setValue(slider->minimum() + int(span * (0.3 + 0.4 * (i % 2) + 0.002 * i)));
        }, refreshes);
        slider->setSliderDown(false);
        return steps;
    };
    const Steps opacityPanel = drag(opacity);
    const Steps paddingPanel = drag(padding);
    const std::size_t undoSteps = editor.undoDepth();

    // The peer: the same changes through the setters, with no panel open.
    delete bindings;
    const auto none = [] { return 0; };
    const Steps opacityDirect = run(view, pictures, [&](int i) {
        std::vector<VideoLayer> layers = editor.layers();
        layers.front().opacity = 0.3 + 0.4 * (i % 2) + 0.002 * i;
        editor.setLayers(std::move(layers));
    }, none);
    const Steps paddingDirect = run(view, pictures, [&](int i) {
        BackgroundSettings background = editor.background();
        background.contentPadding = 0.15 * (0.3 + 0.4 * (i % 2) + 0.002 * i);
        editor.setBackground(background);
    }, none);
    report("layer opacity", opacityPanel, opacityDirect);
    report("background padding", paddingPanel, paddingDirect);
    std::printf("undo steps taken by the two drags: %zu (goal 2)\n", undoSteps);

    // The layer inspectors and the Camera panel over the same six layers: the screen's rotation
    // and brightness, and the camera's size.
    {
        TransformInspectorView transform(editor, screen);
        ColorCorrectionView colour(editor, screen);
        CameraPanel camera(editor);
        for (QWidget* w : std::initializer_list<QWidget*>{&transform, &colour, &camera}) {
            w->resize(296, 1400);
            w->show();
        }
        const auto rowSlider = [](QWidget& inspector, const char* label) -> controls::ValueSlider* {
            for (auto* row : inspector.findChildren<controls::InspectorRow*>())
                if (row->label()->text() == QString::fromUtf8(label)) return qobject_cast<controls::ValueSlider*>(row->content());
            return nullptr;
        };
        controls::ValueSlider* rotation = rowSlider(transform, "Rotation");
        controls::ValueSlider* brightness = rowSlider(colour, "Bright");
        if (!rotation || !brightness) {
            std::fprintf(stderr, "the inspectors have no Rotation or Bright row\n");
            return 1;
        }
        const auto transformRefreshes = [&] { return transform.bindings()->refreshCount(); };
        const auto colourRefreshes = [&] { return colour.bindings()->refreshCount(); };
        const auto cameraRefreshes = [&] { return camera.bindings()->refreshCount(); };
        const auto dragWith = [&](QSlider* slider, const std::function<int()>& counted) {
            const int span = slider->maximum() - slider->minimum();
            slider->setSliderDown(true);
            const Steps steps = run(view, pictures, [&](int i) {
                slider->setValue(slider->minimum() + int(span * (0.3 + 0.4 * (i % 2) + 0.002 * i)));
            }, counted);
            slider->setSliderDown(false);
            return steps;
        };
        const Steps rotationPanel = dragWith(rotation->slider(), transformRefreshes);
        const Steps brightnessPanel = dragWith(brightness->slider(), colourRefreshes);
        const Steps cameraPanel = dragWith(camera.sizeRow()->slider(), cameraRefreshes);
        const auto withScreen = [&](const std::function<void(VideoLayer&)>& edit) {
            std::vector<VideoLayer> layers = editor.layers();
            edit(layers.front());
            editor.setLayers(std::move(layers));
        };
        const Steps rotationDirect = run(view, pictures, [&](int i) {
            withScreen([&](VideoLayer& l) { l.rotation = -180 + 360 * (0.3 + 0.4 * (i % 2) + 0.002 * i); });
        }, none);
        const Steps brightnessDirect = run(view, pictures, [&](int i) {
            withScreen([&](VideoLayer& l) { l.colorCorrection.brightness = -1 + 2 * (0.3 + 0.4 * (i % 2) + 0.002 * i); });
        }, none);
        const Steps cameraDirect = run(view, pictures, [&](int i) {
            std::vector<VideoLayer> layers = editor.layers();
            for (VideoLayer& l : layers)
                if (l.isCameraLayer()) l.size = Size{0.1, 0.1} * (1 + 2 * (0.3 + 0.4 * (i % 2) + 0.002 * i));
            editor.setLayers(std::move(layers));
        }, none);
        report("screen rotation (Transform tab)", rotationPanel, rotationDirect);
        report("screen brightness (Display tab)", brightnessPanel, brightnessDirect);
        report("camera size (Camera panel)", cameraPanel, cameraDirect);
    }

    // The Layouts panel: two layers, as every quick layout allows at most two.
    ProjectDocument pair = editor::testing::standardScene(media / "screen.mp4", media / "camera.mp4", kProjectSeconds);
    for (VideoLayer& layer : pair.layers)
        if (!layer.isCameraLayer()) layer.shadow.isEnabled = true;
    editor.setDocument(pair);
    view.resize(2000, 1160);  // a 1920 x 1080 canvas
    const std::size_t pairPictures = editor.layers().size();
    if (!bench::canvasSettled(view, pairPictures, 30000)) {
        std::fprintf(stderr, "the canvas showed no frame of the two layers\n");
        return 1;
    }
    std::printf("\nLayouts panel, canvas %.0f x %.0f:\n", view.canvasFrame().width(), view.canvasFrame().height());
    WallpaperLoader wallpapers({}, {});
    const PanelServices services;
    auto* layouts = new LayoutsPanel(editor, services, wallpapers);
    layouts->resize(296, 1400);
    layouts->show();
    const auto layoutRefreshes = [&] { return layouts->bindings()->refreshCount(); };
    QAbstractButton* split = layouts->quickLayouts()->tile("50 / 50");
    QAbstractButton* pip = layouts->quickLayouts()->tile("Pip Small");
    // The history keeps 20 steps: count those of the first ten taps.
    const std::size_t undoBefore = editor.undoDepth();
    std::size_t tapUndo = 0;
    const Steps tapPanel = run(view, pairPictures, [&](int i) {
        if (i == 10) tapUndo = editor.undoDepth() - undoBefore;
        (i % 2 ? pip : split)->click();
    }, layoutRefreshes);

    // A drag from the low end to the high end of a slider, one step a change; the sliders belong
    // to the embedded background panel, which refreshes them.
    const auto sliderRefreshes = [&] { return layouts->background()->bindings()->refreshCount(); };
    const auto sweep = [&](controls::ValueSlider* row) {
        QSlider* slider = row->slider();
        const int span = slider->maximum() - slider->minimum();
        slider->setSliderDown(true);
        const Steps steps = run(view, pairPictures, [&](int i) {
            slider->setValue(slider->minimum() + span * (i + 1) / kSteps);
        }, sliderRefreshes);
        slider->setSliderDown(false);
        return steps;
    };
    const auto setRadius = [&](double radius) {
        std::vector<VideoLayer> layers = editor.layers();
        for (VideoLayer& layer : layers)
            if (!layer.isCameraLayer()) layer.shadow.radius = radius;
        editor.setLayers(std::move(layers));
    };
    const auto setBlur = [&](double blur) {
        BackgroundSettings background = editor.background();
        background.backgroundBlur = blur;
        editor.setBackground(background);
    };
    PresentationSliders* sliders = layouts->background()->sliders();
    setRadius(0);
    bench::canvasSettled(view, pairPictures, 5000);
    const Steps radiusPanel = sweep(sliders->shadowRadius());
    setBlur(0);
    bench::canvasSettled(view, pairPictures, 5000);
    const Steps blurPanel = sweep(sliders->backgroundBlur());
    delete layouts;

    const std::vector<StandardLayout> table = standardLayouts();
    const Steps tapDirect = run(view, pairPictures, [&](int i) {
        std::vector<VideoLayer> layers = editor.layers();
        table[i % 2 ? 5 : 2].apply(layers);
        editor.setLayers(std::move(layers));
    }, none);
    setRadius(0);
    bench::canvasSettled(view, pairPictures, 5000);
    const Steps radiusDirect = run(view, pairPictures, [&](int i) { setRadius(60.0 * (i + 1) / kSteps); }, none);
    setBlur(0);
    bench::canvasSettled(view, pairPictures, 5000);
    const Steps blurDirect = run(view, pairPictures, [&](int i) { setBlur(20.0 * (i + 1) / kSteps); }, none);
    report("quick layout tap (\"50 / 50\" and \"Pip Small\" in turn)", tapPanel, tapDirect, "tapping the tile");
    std::printf("  undo steps taken by the first ten taps: %zu (goal 10)\n", tapUndo);
    report("shadow radius 0 to 60", radiusPanel, radiusDirect);
    report("background blur 0 to 20", blurPanel, blurDirect);
    return 0;
}
