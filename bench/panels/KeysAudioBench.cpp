// The Keys and Audio panels under a drag. Keys: 200 changes of the overlay's style and colours
// through the panel, each to the repainted style sample (three keys drawn at panel size), against
// the peer: the compositor drawing the same three keys into a 1080p frame and
// evaluating its pixels, as the canvas does for every frame. Audio: 1,000 moves of the microphone
// level slider through the panel (track list published, players synced, debounced usage event),
// against the same track-list changes through the timeline's setter. Prints medians and 95th
// percentiles. Offscreen; no files needed.

#include "compositor/KeyboardOverlayRenderer.h"
#include "support/Timing.h"
#include "editor/controls/ValueSlider.h"
#include "editor/panels/AudioPanel.h"
#include "editor/panels/KeyboardOverlayPanel.h"
#include "editor/panels/KeysStylePreview.h"
#include "platform/core/UserDefaults.h"
#include "state/BundleResources.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

using bench::now;
using bench::percentile;
using bench::timed;

void report(const char* what, const char* unit, double scale, const std::vector<double>& panel,
            const std::vector<double>& peer) {
    std::printf("%s, %zu steps:\n", what, panel.size());
    std::printf("  through the panel: median %.3f %s, 95th percentile %.3f %s\n", scale * percentile(panel, 0.5), unit,
                scale * percentile(panel, 0.95), unit);
    std::printf("  the peer:          median %.3f %s, 95th percentile %.3f %s; ratio of medians %.2f\n",
                scale * percentile(peer, 0.5), unit, scale * percentile(peer, 0.95), unit,
                percentile(panel, 0.5) / percentile(peer, 0.5));
}

void settle() {
    for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    fs::create_directories(root / "resources" / "Backgrounds");
    UserDefaults store(root / "zelvo.conf");
    EditorState editor(EditorPreferences(store, BundleResources(root / "resources")));
    ProjectDocument document;
    document.timeline.duration = 3600;
    for (Track::TrackType type : {Track::TrackType::screenVideo, Track::TrackType::voiceAudio, Track::TrackType::systemAudio}) {
        Track track;
        track.id = Uuid::random();
        track.type = type;
        document.timeline.tracks.push_back(track);
    }
    editor.setDocument(document);

    // Keys: a style and colour change, then the sample painted.
    {
        KeyboardOverlaySettings on = editor.keyboardOverlaySettings();
        on.isEnabled = true;
        editor.setKeyboardOverlaySettings(on);
        KeyboardOverlayPanel panel(editor);
        panel.resize(296, 900);
        panel.show();
        settle();
        using Style = KeyboardOverlaySettings::OverlayStyle;
        const Style styles[] = {Style::floating, Style::pill, Style::minimal};
        const std::vector<double> throughPanel = timed(200, [&](int i) {
            KeyboardOverlaySettings s = editor.keyboardOverlaySettings();
            s.style = styles[i % 3];
            s.textColor.red = 0.5 + 0.002 * i;
            editor.setKeyboardOverlaySettings(s);
            settle();
            panel.preview()->repaint();
        });
        std::vector<KeyEvent> events;
        for (const std::string& key : KeysStylePreview::sampleKeys()) {
            KeyEvent e;
            e.characters = key;
            e.timestamp = 0.5;
            events.push_back(e);
        }
        const std::vector<double> compositor = timed(200, [&](int i) {
            KeyboardOverlaySettings s = editor.keyboardOverlaySettings();
            s.style = styles[i % 3];
            s.textColor.red = 0.5 + 0.002 * i + 0.0001;  // a picture not drawn before
            const Image frame = renderKeyboardOverlay(events, s, false, 1.0, {1920, 1080});
            (void)frame.toQImage();
        });
        report("style sample after a style or colour change", "ms", 1000, throughPanel, compositor);
    }

    // Audio: the microphone level dragged.
    {
        AudioPanel panel(editor, nullptr);
        panel.resize(296, 600);
        panel.show();
        settle();
        QSlider* slider = panel.microphoneLevel()->slider();
        slider->setSliderDown(true);
        const std::vector<double> throughPanel = timed(1000, [&](int i) {
            slider->setValue(4000 + (i % 200) * 10 + (i / 200));
        });
        slider->setSliderDown(false);
        settle();
        const std::vector<double> setter = timed(1000, [&](int i) {
            std::vector<Track> tracks = editor.timeline().tracks();
            tracks[1].volume = 0.8 + 0.001 * (i % 200) + 0.00001 * (i / 200);
            editor.timeline().setTracks(std::move(tracks));
            editor.playback().syncAudioPlayerStates();
        });
        report("microphone level drag", "us", 1e6, throughPanel, setter);
        std::printf("undo steps taken by the drag: %zu (goal 1)\n", editor.undoDepth());
    }
    return 0;
}
