#pragma once
// The export that runs after the export dialog has closed: it is started from the dialog's choices,
// its progress is copied into the application state every 0.1 s for the top bar, it can be
// cancelled from the bar, and its end is announced (sound, notification, the file shown in the file
// manager) or reported (the "Error" alert and a failure notification). Only the export that is
// still the application state's current one touches that state, so the end of a cancelled export
// never clears a newer one. Main thread.

#include "accounts/AnalyticsEvent.h"
#include "editor/shell/ExportChoices.h"
#include "export/ExportService.h"
#include "platform/ui/DesktopNotifier.h"

#include <QtCore/QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zelvo {

class AnalyticsService;
class AppState;
class TimerHandle;
class TimerSource;

struct ExportSaveRequest {
    VideoFormat format = VideoFormat::mp4;  // GIF or MPEG-4 movie, the one type offered
    std::string proposedName;               // "Zelvo 2026-12-16 17-05.mp4"
    bool canCreateDirectories = true;
};

// What an export does outside the program; every part may be missing (nothing is done then).
struct ExportEffects {
    // Runs the save panel modally over `over`; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(const ExportSaveRequest&, QWidget* over)> chooseLocation;
    std::function<void()> playCompletionSound;
    std::function<void(const DesktopNotification&)> notify;
    std::function<void(const std::filesystem::path&)> reveal;
    std::function<void(const std::filesystem::path&)> copyToClipboard;
    // A new export service for each dialog, over the program's folders; required.
    std::function<std::shared_ptr<ExportService>()> makeService;
    // The local time of the default file name; now when missing.
    std::function<QDateTime()> now;
};

class BackgroundExport final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressInterval{100};

    BackgroundExport(AppState& app, ExportEffects effects, TimerSource& timers, QObject* parent = nullptr);
    ~BackgroundExport() override;

    const ExportEffects& effects() const { return effects_; }
    std::shared_ptr<ExportService> makeService() const;

    // Hands `service` to the application state as the background export, returns to editing and
    // starts the export of the current editor state with `settings` and the progress mirror.
    void start(std::shared_ptr<ExportService> service, ExportSettings settings, ExportDestination destination);
    // The top bar's cancel: stops the running export, shows the export button again at once and
    // sends "Export Cancelled". The export then ends silently.
    void cancel();
    // The file of the last export that finished, for the window's own notice (the desktop's
    // notification may have no service to show it); cleared when the next export starts.
    const std::optional<std::filesystem::path>& finishedFile() const { return finishedFile_; }
    void dismissFinished();

signals:
    // After the completion step of an export that was still the current one.
    void finished(zelvo::ExportService::Outcome outcome);
    void finishedFileChanged();

private:
    void complete(const std::shared_ptr<ExportService>& service, ExportDestination destination,
                  const std::filesystem::path& output);
    void mirrorProgress();
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});

    AppState& app_;
    ExportEffects effects_;
    TimerSource& timers_;
    std::unique_ptr<TimerHandle> mirror_;
    std::optional<std::filesystem::path> finishedFile_;
};

// "Export Complete" with the file's name ("Your video is ready" without one), or "Export Failed".
DesktopNotification exportNotification(bool success, const std::optional<std::filesystem::path>& file);

}  // namespace zelvo
