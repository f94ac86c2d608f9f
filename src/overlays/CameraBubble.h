#pragma once
// The floating camera bubble: a small rounded window showing the live camera, 240 × 180 at first,
// 20 points in from the bottom-right corner of the main screen's usable area, above ordinary
// windows. Dragging the image moves it, dragging an edge or corner resizes it (never below
// 120 × 90). While the pointer is over it, two buttons flip the image ("cameraFloatingMirrored",
// kept across launches) and close it. It only shows the camera service's picture. Thread: main thread.

#include "platform/core/Geometry.h"
#include "recording/RecordingOverlays.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <memory>

class QVariantAnimation;
class QWidget;

namespace zelvo {
class UserDefaults;
}

namespace zelvo::overlays {

class CameraBubbleView;

class CameraBubble final : public QObject, public CameraFloatingWindow {
    Q_OBJECT
public:
    static constexpr const char* kMirroredKey = "cameraFloatingMirrored";
    static constexpr QSize kDefaultSize{240, 180};
    static constexpr QSize kMinimumSize{120, 90};
    static constexpr int kCornerInset = 20;
    static constexpr double kCornerRadius = 24;

    explicit CameraBubble(UserDefaults& defaults, QObject* parent = nullptr);
    ~CameraBubble() override;

    // A new bubble opens at the default corner and size; an open one keeps its place and size and
    // shows this camera's picture.
    void show(CameraService& camera) override;
    void hide() override;

    QWidget* panel() const;
    // The fade of the two buttons while the pointer comes and goes; none without a bubble.
    QVariantAnimation* hoverAnimation() const;
    bool isMirrored() const;
    void setMirrored(bool mirrored);

private:
    friend class CameraBubbleView;
    UserDefaults& defaults_;
    std::unique_ptr<CameraBubbleView> view_;
};

}  // namespace zelvo::overlays
