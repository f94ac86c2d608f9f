#include "export/ExportService.h"

#include "export/ExportError.h"
#include "export/ExportFailureReport.h"
#include "export/ExportLeftovers.h"
#include "export/ExportRender.h"
#include "export/GIFConverter.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/ThreadReaper.h"
#include "platform/media/WriterError.h"

#include <pthread.h>

#include <functional>
#include <system_error>

namespace zelvo {

struct ExportService::Run {
    std::uint64_t id = 0;
    ExportCancellation cancellation;
};

namespace {

constexpr double kGifConversionStart = 0.9;

// The intermediate movie goes on every outcome; it holds the user's screen.
struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

void renderGif(const ExportSnapshot& snapshot, const ExportSettings& settings,
               const std::filesystem::path& output, const std::filesystem::path& temporaryFolder,
               ExportCancellation& cancellation, const std::function<void(double)>& progress) {
    const std::filesystem::path folder = ensurePrivateFolder(temporaryFolder);
    const RemovedAtEnd intermediate{gifIntermediatePath(folder)};
    try {
        renderAndExport(snapshot, gifIntermediateSettings(settings), intermediate.path, cancellation, progress);
    } catch (const Error& error) {
        // The writer names the file it could not write, which here is a name of ours the user never
        // chose: the folder is what they can free or fix.
        const bool aboutTheFile = error.domain() == kWriterErrorDomain &&
                                  (error.code() == static_cast<int>(WriterErrorCode::CannotCreateFile) ||
                                   error.code() == static_cast<int>(WriterErrorCode::WriteFailed));
        if (!aboutTheFile || cancellation.isCancelled()) throw;
        const std::string& text = error.description();
        const auto reason = text.rfind(": ");
        throw writerError(static_cast<WriterErrorCode>(error.code()),
                          "The GIF could not be prepared in the temporary folder \"" + folder.string() + "\"" +
                              (reason == std::string::npos ? std::string(".") : text.substr(reason)),
                          std::make_shared<Error>(error));
    }
    progress(kGifConversionStart);
    GIFConverter::convert(
        intermediate.path, output, gifExportOptions(settings),
        [&](double p) { progress(kGifConversionStart + (1 - kGifConversionStart) * p); }, cancellation);
}

void logFailure(const Error& error) {
    log("[ExportService] ❌ Export failed: ", error.description(), " (domain=", error.domain(),
        " code=", error.code(), ")");
    if (const auto& under = error.underlying()) {
        log("[ExportService] ❌ underlying: ", under->description(), " (domain=", under->domain(),
            " code=", under->code(), ")");
    }
}

}  // namespace

ExportService::ExportService(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

ExportService::~ExportService() {
    if (run_) run_->cancellation.cancel();
    // The cancelled run ends on its own; only the process's end waits for it.
    joinOffThread(std::move(worker_));
}

void ExportService::exportProject(ExportSnapshot snapshot, ExportSettings settings) {
    if (!settings.outputURL || settings.outputURL->empty()) {
        setError("No output path selected.");
        return;
    }
    if (isExporting_) {
        log("[ExportService] ⚠️ An export is already running — request ignored");
        return;
    }
    joinOffThread(std::move(worker_));

    setIsExporting(true);
    setProgress(0);
    setExportedURL(std::nullopt);
    setError(std::nullopt);

    auto run = std::make_shared<Run>();
    run->id = ++runCount_;
    run_ = run;
    const std::uint64_t id = run->id;
    const std::filesystem::path output = *settings.outputURL;
    const Environment environment = environment_;
    // The worker reaches the service only through posts guarded by the token, so the service may
    // go while it runs.
    const std::weak_ptr<const void> alive = alive_;
    worker_ = std::thread([this, alive, run, id, output, environment, snapshot = std::move(snapshot),
                           settings = std::move(settings)] {
        pthread_setname_np(pthread_self(), "export.render");
        const auto progress = [this, alive, id](double p) {
            postToMainThread(alive, [this, id, p] {
                if (run_ && run_->id == id && isExporting_) setProgress(p);
            });
        };
        Outcome outcome = Outcome::finished;
        std::optional<std::string> failureText;
        try {
            if (settings.format == VideoFormat::gif)
                renderGif(snapshot, settings, output, environment.temporaryFolder, run->cancellation,
                          progress);
            else
                renderAndExport(snapshot, settings, output, run->cancellation, progress);
        } catch (const Error& error) {
            if (run->cancellation.isCancelled() || isExportCancellation(error)) {
                outcome = Outcome::cancelled;
            } else {
                outcome = Outcome::failed;
                logFailure(error);
                if (environment.diagnostics) {
                    try {
                        appendFailureReport(environment.logFolder,
                                            exportFailureReport(error, snapshot.layers, probeReportedFile));
                    } catch (const Error& e) {
                        log("[ExportService] ⚠️ The failure report could not be written: ",
                            e.description());
                    }
                }
                failureText = exportFailureText(error);
            }
        } catch (const std::exception& e) {
            outcome = Outcome::failed;
            const Error error = makeExportError(ExportError::cannotCreateSession);
            log("[ExportService] ❌ Export failed: ", e.what());
            failureText = exportFailureText(error);
        }
        postToMainThread(
            alive, [this, id, outcome, failureText, output] { runEnded(id, outcome, failureText, output); });
    });
}

void ExportService::cancelExport() {
    if (run_ && isExporting_) run_->cancellation.cancel();
}

void ExportService::runEnded(std::uint64_t runID, Outcome outcome, std::optional<std::string> failureText,
                             std::optional<std::filesystem::path> outputURL) {
    if (!run_ || run_->id != runID) return;
    // It ends right after posting this, letting go of the snapshot: the reaper waits for that.
    joinOffThread(std::move(worker_));
    switch (outcome) {
        case Outcome::finished:
            setExportedURL(std::move(outputURL));
            break;
        case Outcome::cancelled:
            log("[ExportService] Export cancelled — no error surfaced");
            break;
        case Outcome::failed:
            setError(std::move(failureText));
            break;
    }
    setIsExporting(false);
    setProgress(1.0);
    emit exportEnded(outcome);
}

void ExportService::setIsExporting(bool value) {
    isExporting_ = value;
    emit isExportingChanged(value);
    emit changed();
}

void ExportService::setProgress(double value) {
    progress_ = value;
    emit progressChanged(value);
    emit changed();
}

void ExportService::setExportedURL(std::optional<std::filesystem::path> value) {
    exportedURL_ = std::move(value);
    emit exportedURLChanged();
    emit changed();
}

void ExportService::setError(std::optional<std::string> value) {
    error_ = std::move(value);
    emit errorChanged();
    emit changed();
}

}  // namespace zelvo
