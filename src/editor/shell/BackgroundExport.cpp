#include "editor/shell/BackgroundExport.h"

#include "accounts/AnalyticsService.h"
#include "platform/core/TimerSource.h"
#include "state/AppState.h"
#include "state/EditorExport.h"

#include <QtCore/QPointer>

namespace zelvo {

DesktopNotification exportNotification(bool success, const std::optional<std::filesystem::path>& file) {
    if (!success) return {QStringLiteral("Export Failed"), QStringLiteral("There was a problem exporting your video")};
    return {QStringLiteral("Export Complete"),
            file ? QString::fromStdString(file->filename().string()) : QStringLiteral("Your video is ready")};
}

BackgroundExport::BackgroundExport(AppState& app, ExportEffects effects, TimerSource& timers, QObject* parent)
    : QObject(parent), app_(app), effects_(std::move(effects)), timers_(timers) {}

BackgroundExport::~BackgroundExport() = default;

std::shared_ptr<ExportService> BackgroundExport::makeService() const {
    return effects_.makeService();
}

void BackgroundExport::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
    if (AnalyticsService* analytics = app_.editorServices().analytics)
        analytics->track(event, properties);
}

void BackgroundExport::start(std::shared_ptr<ExportService> service, ExportSettings settings,
                             ExportDestination destination) {
    dismissFinished();
    app_.setExportSettings(settings);
    app_.setBackgroundExportService(service);
    app_.setIsBackgroundExporting(true);
    app_.setBackgroundExportProgress(0);
    app_.setPhase(AppPhase::editing());

    const std::filesystem::path output = settings.outputURL.value_or(std::filesystem::path());
    // Queued: the service may be let go inside the completion, which must not happen in its own signal.
    connect(
        service.get(), &ExportService::exportEnded, this,
        [this, weak = std::weak_ptr<ExportService>(service), destination, output](ExportService::Outcome) {
            if (const std::shared_ptr<ExportService> ended = weak.lock()) complete(ended, destination, output);
        },
        Qt::QueuedConnection);
    const EditorState& editor = app_.editorState();
    service->exportProject(exportSnapshot(editor, app_.editorPreferences().bundle()), std::move(settings));
    mirror_ = timers_.start(kProgressInterval, TimerRepeat::repeating, [this] { mirrorProgress(); });
}

void BackgroundExport::mirrorProgress() {
    const std::shared_ptr<ExportService>& service = app_.backgroundExportService();
    if (!app_.isBackgroundExporting() || !service) {
        mirror_.reset();
        return;
    }
    app_.setBackgroundExportProgress(service->progress());
}

void BackgroundExport::cancel() {
    if (const std::shared_ptr<ExportService>& service = app_.backgroundExportService()) service->cancelExport();
    app_.setIsBackgroundExporting(false);
    app_.setBackgroundExportProgress(0);
    mirror_.reset();
    track(AnalyticsEvent::exportCancelled);
}

void BackgroundExport::dismissFinished() {
    if (!finishedFile_) return;
    finishedFile_.reset();
    emit finishedFileChanged();
}

void BackgroundExport::complete(const std::shared_ptr<ExportService>& service, ExportDestination destination,
                                const std::filesystem::path& output) {
    // A newer export has taken the place of this one: its state is not ours to touch.
    if (app_.backgroundExportService() != service) return;
    const std::shared_ptr<ExportService> keep = service;
    const bool wasRunning = app_.isBackgroundExporting();
    app_.setIsBackgroundExporting(false);
    app_.setBackgroundExportService(nullptr);
    mirror_.reset();
    // Let go of the service once this turn of the loop is over, not inside its own signal.
    QMetaObject::invokeMethod(this, [keep] {}, Qt::QueuedConnection);

    ExportService::Outcome outcome = ExportService::Outcome::cancelled;
    if (keep->exportedURL() && wasRunning) {
        outcome = ExportService::Outcome::finished;
        track(AnalyticsEvent::exportCompleted);
        if (effects_.playCompletionSound) effects_.playCompletionSound();
        if (effects_.notify) effects_.notify(exportNotification(true, output));
        if (destination == ExportDestination::clipboard && effects_.copyToClipboard) effects_.copyToClipboard(output);
        if (effects_.reveal) effects_.reveal(output);
        finishedFile_ = output;
        emit finishedFileChanged();
    } else if (keep->error() && wasRunning) {
        outcome = ExportService::Outcome::failed;
        track(AnalyticsEvent::exportFailed, {{"error", *keep->error()}});
        app_.setErrorMessage(*keep->error());
        if (effects_.notify) effects_.notify(exportNotification(false, std::nullopt));
    }
    emit finished(outcome);
}

}  // namespace zelvo
