#pragma once
// An editor with a screen layer and a camera layer, usage events recorded, and the lookups the
// inspector tests drive the real controls with. Test-only; main thread.

#include "accounts/AnalyticsService.h"
#include "editor/controls/InspectorRow.h"
#include "editor/controls/ValueSlider.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "state/testing/RecordingAnalyticsClient.h"
#include "state/testing/StateFixture.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

namespace zelvo::testing {

struct InspectorFixture : StateFixture {
    ManualClock clock;
    ManualTimerSource timers{clock};
    RecordingAnalyticsClient analyticsClient;
    AnalyticsService analytics{analyticsClient, *store, timers, "token", "http://127.0.0.1:1"};
    std::unique_ptr<EditorState> editor = std::make_unique<EditorState>(preferences(), services());

    InspectorFixture() {
        VideoLayer screen;
        screen.name = "Screen";
        screen.size = {0.4, 0.3};
        VideoLayer camera;
        camera.name = "Camera";
        camera.source.type = CapturedSourceType::camera;
        camera.size = {0.25, 0.25};
        camera.position = {0.8, 0.8};
        editor->setLayers({screen, camera});
        editor->setSelectedLayerID(screen.id);
    }
    EditorServices services() {
        EditorServices s;
        s.analytics = &analytics;
        return s;
    }
    const VideoLayer& screen() const { return editor->layers()[0]; }
    const VideoLayer& camera() const { return editor->layers()[1]; }
};

inline void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The slider of the row labelled `label`, the first shown one when several rows share it.
inline controls::ValueSlider* rowSlider(QWidget* panel, const QString& label) {
    for (auto* row : panel->findChildren<controls::InspectorRow*>())
        if (row->label()->text() == label) return qobject_cast<controls::ValueSlider*>(row->content());
    return nullptr;
}

// A press, moves to the given steps and a release, as a drag of the knob does.
inline void drag(controls::ValueSlider* slider, std::initializer_list<int> steps) {
    slider->slider()->setSliderDown(true);
    for (int n : steps) slider->slider()->setValue(n);
    slider->slider()->setSliderDown(false);
}

// One step chosen without a drag (a click on the track, a key).
inline void step(controls::ValueSlider* slider, int n) { slider->slider()->setValue(n); }

}  // namespace zelvo::testing
