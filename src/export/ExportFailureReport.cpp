#include "export/ExportFailureReport.h"

#include "platform/core/PrivateFolders.h"

#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <system_error>

namespace zelvo {

namespace {

std::string errorText(const Error& error) {
    return error.description() + " [" + error.domain() + " " + std::to_string(error.code()) + "]";
}

}  // namespace

std::string exportFailureReport(const Error& error, const std::vector<VideoLayer>& layers,
                                const ReportedFileProbe& probe) {
    std::string report = "EXPORT FAILED: " + errorText(error) + "\n";
    if (error.underlying()) report += "underlying: " + errorText(*error.underlying()) + "\n";
    for (const VideoLayer& layer : layers) {
        if (!layer.source.fileURL) continue;
        const ReportedFile file = probe(*layer.source.fileURL);
        report += "layer '" + layer.name + "' type=" + std::string(rawValue(layer.source.type)) +
                  " visible=" + (layer.isVisible ? "true" : "false") +
                  " exists=" + (file.exists ? "true" : "false") +
                  " size=" + std::to_string(file.size.value_or(-1)) +
                  " file=" + layer.source.fileURL->filename().string() + "\n";
    }
    return report;
}

ReportedFile probeReportedFile(const std::filesystem::path& path) {
    std::error_code failed;
    ReportedFile file;
    file.exists = std::filesystem::exists(path, failed);
    const auto size = std::filesystem::file_size(path, failed);
    if (!failed) file.size = static_cast<std::int64_t>(size);
    return file;
}

std::string exportFailureText(const Error& error) {
    constexpr int kInvalidComposition = -11841;
    if (error.code() == kInvalidComposition) {
        return "Export failed: the source video format is not compatible with the current export settings. "
               "Try changing the canvas size or re-recording.";
    }
    // The words alone: the domain and code are for the log and the failure report.
    return error.description();
}

void appendFailureReport(const std::filesystem::path& logFolder, const std::string& report) {
    ensurePrivateFolder(logFolder);
    const FileDescriptor file = openPrivateFile(logFolder, "tarnwick_export.log", PrivateFileMode::append);
    std::size_t written = 0;
    while (written < report.size()) {
        const ssize_t n = ::write(file.get(), report.data() + written, report.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Error("Zelvo.ExportError", 0, "The export report could not be written.");
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace zelvo
