#pragma once
// Small checks the start and stop of a recording lean on: free disk space, the date in Instant movie
// names and whether a recorded sound file holds anything.
// Thread: any thread (audioFileIsValid reads the file: not on the main thread for big files).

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

}  // namespace zelvo
