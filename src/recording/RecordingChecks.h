#pragma once
// Small checks the start and stop of a recording lean on: free disk space, the date in Instant movie
// names, whether a recorded sound file holds anything, and what a take stopped by a failed file says.
// Thread: any thread (audioFileIsValid reads the file: not on the main thread for big files).

#include "platform/core/Error.h"

#include <QDateTime>

#include <filesystem>
#include <optional>
#include <string>

namespace zelvo {

// Decimal gigabytes free for this user on the volume of `folder` (the temporary folder when empty);
// none when it cannot be read.
std::optional<double> availableDiskGB(const std::filesystem::path& folder = {});

// "2025-03-14 at 09.05.07", in local time.
std::string instantFilenameTimestamp(const QDateTime& when = QDateTime::currentDateTime());

// True for a file of more than 1024 bytes with at least one audio track and a positive duration.
bool audioFileIsValid(const std::filesystem::path& file);

// What the user is told of a take stopped because one of its files failed (`error`) while written
// into the takes folder `takes`.
std::string interruptionText(const Error& error, const std::filesystem::path& takes);

}  // namespace zelvo
