#pragma once
// The text of one failed export's report: the error, the error under it, and the layers' files.

#include "model/VideoLayer.h"
#include "platform/core/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

struct ReportedFile {
    bool exists = false;
    std::optional<std::int64_t> size;  // absent when it cannot be read
};

// Looks a layer's file up on disk; injected so the text can be built without touching files.
using ReportedFileProbe = std::function<ReportedFile(const std::filesystem::path& file)>;

// Lines end with a line feed; one line per layer with a source file, hidden layers included.
std::string exportFailureReport(const Error& error, const std::vector<VideoLayer>& layers,
                                const ReportedFileProbe& probe);

// The probe over the real file system.
ReportedFile probeReportedFile(const std::filesystem::path& file);

// The one line a failed export shows: the error's own words (its domain and code go to the log and
// the failure report only), or for the media framework's invalid-composition code -11841 a sentence
// that says what to try.
std::string exportFailureText(const Error& error);

// Appends the report to "tarnwick_export.log" in the private folder `logFolder` (made when absent).
// Throws Error when the file cannot be written.
void appendFailureReport(const std::filesystem::path& logFolder, const std::string& report);

}  // namespace zelvo
