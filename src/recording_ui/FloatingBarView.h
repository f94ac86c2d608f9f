#pragma once
// The bar the user sees before a recording: the outdated-permission banner, the control row (close,
// source tabs, camera, microphone and system-audio menus, mode toggle, permission chip, settings
// menu) and, under the Display, Device and Import tabs, the tab's panel with the record button. It
// turns the choices into the coordinator's source, runs the screen check and starts the recording
// through the application state; it keeps the camera preview and bubble and the microphone meter
// following the chosen devices while it is shown. Thread: main thread.

#include "recording_ui/ControlBarLogic.h"
#include "recording_ui/RecordingUiServices.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

class QLabel;
class QMenu;
class QToolButton;
class QPushButton;
class QVBoxLayout;

namespace zelvo {

class EnsureWindowOnScreen;
class TimerHandle;
class TimerSource;
class MicChip;
class RecordingModeToggle;
class SourceTabButton;
class StatusChip;

class FloatingBarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 900;
    static constexpr int kMargin = 24;  // transparent room for the shadow around the card
    static constexpr const char* kInstantDefaultKey = "editor.prefs.instantDefaultConfigured";
    static constexpr const char* kDemoKey = "demo.showRecordingUIToOtherRecorders";
    // Stored under the name earlier versions wrote.
    static constexpr const char* kShowTrayIconKey = "showMenuBarIcon";

    // `countdown`: the bar shown while the countdown runs (no set-up of services, devices kept).
    FloatingBarView(RecordingUiServices services, bool countdown = false, QWidget* parent = nullptr);
    ~FloatingBarView() override;

    const std::optional<SourceTab>& selectedTab() const { return selectedTab_; }
    void setSelectedTab(std::optional<SourceTab> tab);
    // The tab buttons' action (Display, Device and Import toggle; Window and Area open their chooser).
    void clickTab(SourceTab tab);
    static int panelHeight(SourceTab tab) { return tab == SourceTab::importVideo ? 370 : 360; }
    bool showRecordButton(SourceTab tab) const;

    void syncSourceMode();
    void record();
    void beginRecordingForCurrentSource();
    // A chosen area (global top-left coordinates) becomes the source; the bar moves above it.
    void applyRegion(const Rect& region);
    void positionBarAboveRect(const Rect& target);
    // Open the window picker or the area selector (once screen access has been asked for); a choice
    // becomes the source and moves the bar above it, and starts the recording when asked to.
    QCoro::Task<void> launchWindowPicker();
    QCoro::Task<void> launchRegionSelector();
    // A launch request from the tray menu, sent at `sent`.
    void handleLaunchRequest(SourceTab tab, std::optional<std::chrono::system_clock::time_point> sent);

    // The menus, rebuilt from the current lists each time they open.
    QMenu* cameraMenu() const { return cameraMenu_; }
    QMenu* microphoneMenu() const { return microphoneMenu_; }
    QMenu* systemAudioMenu() const { return systemAudioMenu_; }
    QMenu* settingsMenu() const { return settingsMenu_; }
    void rebuildMenus();
    SourceTabButton* tabButton(SourceTab tab) const;
    StatusChip* cameraChip() const { return cameraChip_; }
    StatusChip* microphoneChip() const { return microphoneChip_; }
    StatusChip* systemAudioChip() const { return systemAudioChip_; }
    QToolButton* permissionChip() const { return permissionChip_; }
    QToolButton* closeButton() const { return closeButton_; }
    QPushButton* recordButton() const { return recordButton_; }
    QWidget* banner() const { return banner_; }
    QWidget* panel() const { return panel_; }
    RecordingModeToggle* modeToggle() const { return modeToggle_; }
    // Settles when the start-up task (permissions and device lists) is over.
    bool isPrepared() const { return prepared_; }

signals:
    void prepared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHostKeepingItsCentre();
    QWidget* buildRow();
    QWidget* buildBanner();
    void buildPanel();
    void refresh();
    void refreshRow();
    void fillCameraMenu();
    void fillMicrophoneMenu();
    void fillSystemAudioMenu();
    void fillSettingsMenu();
    void handleCameraChange(std::optional<std::string> deviceID);
    void handleMicChange();
    void track(AnalyticsEvent event, AnalyticsProperties properties = {});
    void openInstantDefaultEditor();
    QCoro::Task<void> appear();
    QCoro::Task<void> startCameraPreview(std::string deviceID);
    QCoro::Task<void> checkPermissionAndStart();
    QCoro::Task<void> requestMicrophone();
    TimerSource& timers();

    RecordingUiServices services_;
    bool countdown_;
    std::optional<SourceTab> selectedTab_;
    bool prepared_ = false;
    std::optional<std::string> lastCameraID_;
    std::optional<std::string> lastMicrophoneID_;
    std::unique_ptr<TimerHandle> bubbleDelay_;

    QVBoxLayout* card_ = nullptr;
    QWidget* banner_ = nullptr;
    QWidget* row_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    std::array<SourceTabButton*, 5> tabs_{};
    StatusChip* cameraChip_ = nullptr;
    StatusChip* microphoneChip_ = nullptr;
    StatusChip* systemAudioChip_ = nullptr;
    MicChip* micChipModel_ = nullptr;
    RecordingModeToggle* modeToggle_ = nullptr;
    QToolButton* permissionChip_ = nullptr;
    QWidget* permissionSeparator_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    QMenu* cameraMenu_ = nullptr;
    QMenu* microphoneMenu_ = nullptr;
    QMenu* systemAudioMenu_ = nullptr;
    QMenu* settingsMenu_ = nullptr;
    QWidget* panelArea_ = nullptr;
    QWidget* panel_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    EnsureWindowOnScreen* keeper_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
