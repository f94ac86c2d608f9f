#pragma once
// Diagnostic text files (the export failure report, the audio and cursor traces), written only
// while the diagnostics switch is on. Usable from any thread: appends in this process are
// serialised, so texts from several threads never interleave or replace each other.

#include <filesystem>
#include <string_view>

namespace zelvo {

class RecordingDiagnostics;

// Appends `text` as given (no line break is added) to `file`, creating it when missing. `file` lies
// in one of the private folders: its folder is made private, and a link or a file of another user is
// refused. Throws Error when the file cannot be opened or written, or when `text` is no UTF-8 (the
// file is then left unchanged); callers drop such failures. Writes whatever the switch: the caller
// has checked its own.
void appendToFile(std::string_view text, const std::filesystem::path& file);
// The same, writing nothing while `diagnostics` is off.
void appendToFile(std::string_view text, const std::filesystem::path& file,
                  const RecordingDiagnostics& diagnostics);

}  // namespace zelvo
