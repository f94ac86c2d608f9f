#pragma once
// The record of a take in its session folder: written once the take has started and removed once it
// has stopped, so that a take the program never finished (a crash, a kill, a power cut) is found at
// the next launch with its files, which play up to their last fragment.

#include "capture/RecordingSession.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace zelvo {

inline constexpr std::string_view kTakeRecordName = "take.json";
// What a found take's record becomes once the user has opened it.
inline constexpr std::string_view kToldTakeRecordName = "take-found.json";

// Writes the record of `started` (its sources, microphone file and start time) into its session
// folder, replacing an older one. A take records without it: a failure is only logged.
void writeTakeRecord(const RecordingSession& started);
void removeTakeRecord(const std::filesystem::path& sessionFolder) noexcept;

// The session folders directly under `root` whose take never finished, oldest first. Each is taken
// in as it is found: its partial capture files get the names and the permissions of finished ones,
// sources whose file is missing or unreadable leave the session and the duration is the longest
// file's. A take is found again at every look until it has been opened (a notice closed without
// opening it leaves it to be offered again). Nothing is ever removed.
std::vector<RecordingSession> takeInUnfinishedTakes(const std::filesystem::path& root);
// The same over several roots, all of their takes oldest first.
std::vector<RecordingSession> takeInUnfinishedTakes(const std::vector<std::filesystem::path>& roots);
// The found take of `sessionFolder` was opened: it is not offered again.
void markFoundTakeOpened(const std::filesystem::path& sessionFolder) noexcept;

}  // namespace zelvo
