#include "editor/kit/UndoPreferences.h"

#include "state/EditorState.h"

#include <QtCore/QObject>

#include <algorithm>
#include <optional>
#include <tuple>

namespace zelvo::kit {
namespace {

constexpr const char* kName = "zelvoUndoPreferences";

using CameraLook = std::tuple<MaskShape, double, double>;

std::optional<CameraLook> cameraLook(const EditorState& editor) {
    const auto& layers = editor.layers();
    const auto camera = std::find_if(layers.begin(), layers.end(), [](const VideoLayer& l) { return l.isCameraLayer(); });
    if (camera == layers.end()) return std::nullopt;
    return CameraLook{camera->mask, camera->cornerRadius, camera->padding};
}

class UndoPreferences final : public QObject {
public:
    explicit UndoPreferences(EditorState& editor)
        : QObject(&editor),
          editor_(editor),
          background_(editor.background()),
          cursor_(editor.cursorSettings()),
          touch_(editor.touchSettings()),
          camera_(cameraLook(editor)) {
        setObjectName(QLatin1String(kName));
        const EditorPreferences& stored = editor.preferences();
        follow(&EditorState::backgroundChanged, background_, &EditorState::background,
               [&stored] { return stored.loadPreferredBackground(); },
               [&stored](const BackgroundSettings& v) { stored.persistBackground(v); });
        follow(&EditorState::cursorSettingsChanged, cursor_, &EditorState::cursorSettings,
               [&stored] { return stored.loadPreferredCursor(); },
               [&stored](const CursorSettings& v) { stored.persistCursor(v); });
        follow(&EditorState::touchSettingsChanged, touch_, &EditorState::touchSettings,
               [&stored] { return stored.loadPreferredTouch(); },
               [&stored](const TouchVisualizationSettings& v) { stored.persistTouch(v); });
        connect(&editor, &EditorState::layersChanged, this, [this] {
            const std::optional<CameraLook> now = cameraLook(editor_);
            if (editor_.isRestoringSnapshot() && now && camera_ && *now != *camera_) {
                const EditorPreferences& store = editor_.preferences();
                const auto& [mask, radius, padding] = *camera_;
                if (store.loadPreferredCameraMask() == mask && store.loadPreferredCameraCornerRadius() == radius &&
                    store.loadPreferredCameraPadding() == padding)
                    store.persistCameraPreferences(std::get<0>(*now), std::get<1>(*now), std::get<2>(*now));
            }
            camera_ = now;
        });
    }

private:
    template <class T, class Load, class Store>
    void follow(void (EditorState::*notice)(), T& last, const T& (EditorState::*get)() const, Load load, Store store) {
        connect(&editor_, notice, this, [this, &last, get, load, store] {
            const T& now = (editor_.*get)();
            if (editor_.isRestoringSnapshot() && !(now == last) && load() == last) store(now);
            last = now;
        });
    }

    EditorState& editor_;
    BackgroundSettings background_;
    CursorSettings cursor_;
    TouchVisualizationSettings touch_;
    std::optional<CameraLook> camera_;
};

}  // namespace

void followUndoInPreferences(EditorState& editor) {
    if (editor.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly) != nullptr) return;
    new UndoPreferences(editor);
}

}  // namespace zelvo::kit
