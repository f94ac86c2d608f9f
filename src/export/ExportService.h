#pragma once
// Runs one export and lets the views watch it: running flag, progress, the file made and the
// user-facing text of a failure. The editor state is read once, by whoever fills the snapshot; the
// render and the GIF conversion run on a worker thread of the service, which posts its progress
// and its end back. Main thread: every property changes only there.

#include "export/ExportSnapshot.h"
#include "model/ExportSettings.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace zelvo {

class ExportService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    enum class Outcome { finished, cancelled, failed };

    struct Environment {
        std::filesystem::path temporaryFolder;  // private: a GIF export's intermediate movie
        std::filesystem::path logFolder;        // private: "tarnwick_export.log"
        bool diagnostics = false;               // the failure report is written only with it on
    };

    explicit ExportService(Environment environment, QObject* parent = nullptr);
    // Cancels a running export; its worker ends by itself, and only the process's end waits for it.
    ~ExportService() override;

    // Starts an export ("export" itself is a keyword). Without an output location only `error` is set
    // ("No output path selected."). A second call while one runs is refused with a log line.
    void exportProject(ExportSnapshot snapshot, ExportSettings settings);
    // Stops the running export in whatever stage it is; it ends as cancelled, leaving no new file
    // and an existing file at the output location as it was.
    void cancelExport();

    // The private folder of the export's own temporary files.
    const std::filesystem::path& temporaryFolder() const { return environment_.temporaryFolder; }
    bool isExporting() const { return isExporting_; }
    double progress() const { return progress_; }
    // The movie or GIF the last successful run produced.
    const std::optional<std::filesystem::path>& exportedURL() const { return exportedURL_; }
    const std::optional<std::string>& error() const { return error_; }

signals:
    void isExportingChanged(bool isExporting);
    void progressChanged(double progress);
    void exportedURLChanged();
    void errorChanged();
    void changed();
    // After the properties have taken their final values.
    void exportEnded(zelvo::ExportService::Outcome outcome);

private:
    struct Run;

    void setIsExporting(bool value);
    void setProgress(double value);
    void setExportedURL(std::optional<std::filesystem::path> value);
    void setError(std::optional<std::string> value);
    void runEnded(std::uint64_t runID, Outcome outcome, std::optional<std::string> failureText,
                  std::optional<std::filesystem::path> outputURL);

    Environment environment_;
    bool isExporting_ = false;
    double progress_ = 0;
    std::optional<std::filesystem::path> exportedURL_;
    std::optional<std::string> error_;
    std::shared_ptr<Run> run_;
    std::uint64_t runCount_ = 0;
    std::thread worker_;
    // Held by the service alone; the worker's posts run only while it lives.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace zelvo
