#pragma once
// The floating bar's permissions panel: why screen recording is needed, and the Screen Recording,
// Camera and Microphone rows. Its screen row and stale warning mirror the application's own probe
// flags; it refreshes every 1.5 s while open and sends only "Permission Requested".
// Thread: main thread.

#include "app/OnboardingView.h"
#include "app/PermissionProbes.h"

#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;

namespace zelvo {

class PermissionsPopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;

    // `flags` reads the application state's screen-permission flags.
    PermissionsPopover(PermissionServices services, std::function<ScreenPermissionFlags()> flags,
                       QWidget* parent = nullptr);
    ~PermissionsPopover() override;

    // Opens as a popup above `anchor`'s bounds (its arrow edge at the bottom).
    void popUp(QWidget* anchor);

    bool screenRecordingGranted() const { return screenRecordingGranted_; }
    bool cameraGranted() const { return cameraGranted_; }
    bool microphoneGranted() const { return microphoneGranted_; }
    bool screenRecordingRequested() const { return screenRecordingRequested_; }
    bool isPolling() const { return pollTimer_ != nullptr; }

    void refreshPermissions();
    void requestScreenRecording();
    void requestCamera();
    void requestMicrophone();

    const std::array<PermissionRow*, 3>& rows() const { return rows_; }
    QLabel* warningLabel() const { return warning_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void requestDevice(bool camera);
    void render();

    PermissionServices services_;
    std::function<ScreenPermissionFlags()> flags_;
    bool screenRecordingGranted_ = false;
    bool cameraGranted_ = false;
    bool microphoneGranted_ = false;
    bool screenRecordingRequested_ = false;
    std::unique_ptr<TimerHandle> pollTimer_;
    std::unique_ptr<TimerHandle> settingsDelay_;
    std::array<PermissionRow*, 3> rows_{};
    QLabel* warning_ = nullptr;
};

}  // namespace zelvo
