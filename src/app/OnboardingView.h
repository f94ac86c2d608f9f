#pragma once
// The first-run screen: Screen Recording, Direct Access, Camera and Microphone, each a row with a
// switch, refreshed every 1.5 s while shown, and one button that ends onboarding whether or not
// everything was granted. On Linux a "permission" is what the session lets us do: open the display
// and list a monitor, start a stream, open a camera, reach a sound input.
// Thread: main thread.

#include "app/AppVersion.h"

#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;

namespace zelvo {

class AnalyticsService;
class CardButton;
class PermissionProbes;
class PermissionRow;
class PrivacySettings;
class TimerHandle;
class TimerSource;
class UserDefaults;

struct PermissionServices {
    AnalyticsService& analytics;
    PermissionProbes& probes;
    const PrivacySettings& settings;
    TimerSource& timers;
};

class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kCardSize{480, 580};
    static constexpr QSize kWindowSize{560, 660};
    static constexpr const char* kCompletedKey = "hasCompletedOnboarding";

    // `complete` marks onboarding done in the application state.
    OnboardingView(PermissionServices services, UserDefaults& defaults, AppVersion version,
                   std::function<void()> complete, QWidget* parent = nullptr);
    ~OnboardingView() override;

    bool screenRecordingGranted() const { return screenRecordingGranted_; }
    bool screenBypassGranted() const { return screenBypassGranted_; }
    bool cameraGranted() const { return cameraGranted_; }
    bool microphoneGranted() const { return microphoneGranted_; }
    bool screenRecordingRequested() const { return screenRecordingRequested_; }
    bool screenPermissionStale() const { return screenPermissionStale_; }
    bool allGranted() const;
    bool isPolling() const { return pollTimer_ != nullptr; }

    void refreshPermissions();
    void requestScreenRecording();
    void requestScreenBypass();
    void requestCamera();
    void requestMicrophone();
    void completeOnboarding();

    const std::array<PermissionRow*, 4>& rows() const { return rows_; }
    CardButton* finishButton() const { return finish_; }
    QLabel* warningLabel() const { return warning_; }
    QLabel* missingHintLabel() const { return missingHint_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void requestDevice(bool camera);
    void render();

    PermissionServices services_;
    UserDefaults& defaults_;
    std::function<void()> complete_;
    bool screenRecordingGranted_ = false;
    bool screenBypassGranted_ = false;
    bool cameraGranted_ = false;
    bool microphoneGranted_ = false;
    std::unique_ptr<TimerHandle> pollTimer_;
    bool screenRecordingRequested_ = false;
    bool screenPermissionStale_ = false;
    std::unique_ptr<TimerHandle> settingsDelay_;

    std::array<PermissionRow*, 4> rows_{};
    CardButton* finish_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* missingHint_ = nullptr;
};

// The stale warning's text, "... remove Zelvo with the "−" button, ..." (the two screens word it apart).
QString onboardingStaleWarning();
QString popoverStaleWarning();

}  // namespace zelvo
