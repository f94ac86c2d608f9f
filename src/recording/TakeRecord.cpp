#include "recording/TakeRecord.h"

#include "model/Coding.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "platform/media/Asset.h"
#include "platform/media/PartialFileName.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>

namespace zelvo {

namespace fs = std::filesystem;

namespace {

// ".<name>.XXXXXX.part" names the file "<name>".
constexpr std::size_t kPartialTail = 12;

struct FileProbe {
    double seconds = 0;
    Size upright;  // of the first picture track, turned as it is shown; empty without one
};

std::optional<FileProbe> probeFile(const fs::path& file) {
    try {
        const auto asset = Asset::open(file);
        FileProbe found{asset->duration().seconds(), {}};
        if (const auto tracks = asset->tracks(MediaType::Video); !tracks.empty()) {
            const AssetTrack& track = tracks.front();
            const bool turned = track.rotationDegrees() % 180 != 0;
            found.upright = turned ? Size{track.naturalSize.height, track.naturalSize.width} : track.naturalSize;
        }
        return found;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<double> playableSeconds(const fs::path& file) {
    const auto found = probeFile(file);
    return found ? std::optional<double>(found->seconds) : std::nullopt;
}

// A killed writer leaves its file under a partial name; a writer killed while it finished may have
// left two (the fragmented file and its unfinished copy), and the one that plays longest is kept.
void restorePartialFiles(const fs::path& folder) {
    std::map<std::string, std::vector<fs::path>> partials;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename();
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec) || !isPartialFileName(name)) continue;
        partials[name.substr(1, name.size() - 1 - kPartialTail)].push_back(entry.path());
    }
    for (const auto& [name, candidates] : partials) {
        const fs::path destination = folder / name;
        if (fs::exists(fs::symlink_status(destination, ec))) continue;
        std::optional<fs::path> best;
        double longest = -1;
        for (const auto& candidate : candidates) {
            if (const auto seconds = playableSeconds(candidate); seconds && *seconds > longest) {
                longest = *seconds;
                best = candidate;
            }
        }
        if (best && restorePartialFile(*best, destination)) log("[TakeRecord] restored ", name);
    }
}

std::optional<RecordingSession> readRecord(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    try {
        return decodeText<RecordingSession>(text);
    } catch (const std::exception& e) {
        log("[TakeRecord] unreadable record in ", file.parent_path().filename().string(), ": ", e.what());
        return std::nullopt;
    }
}

std::optional<fs::path> systemAudioIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename();
        if (name.starts_with("sysaudio_") && name.ends_with(".m4a")) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    for (const auto& file : found)
        if (playableSeconds(file)) return file;
    return std::nullopt;
}

// The session as the files left it: sources that play, and the longest of them as its length.
RecordingSession takeIn(RecordingSession session, const fs::path& folder) {
    restorePartialFiles(folder);
    session.temporaryDirectory = folder;
    double longest = 0;
    std::erase_if(session.capturedSources, [&](CapturedSource& source) {
        const auto found = source.fileURL ? probeFile(*source.fileURL) : std::nullopt;
        if (!found) return true;
        longest = std::max(longest, found->seconds);
        // A capture device tells its size only in its frames, as a stop finds it.
        if (source.isDeviceRecording && found->upright.width > 0 && found->upright.height > 0)
            source.nativeSize = found->upright;
        return false;
    });
    if (session.microphoneAudioURL) {
        const auto seconds = playableSeconds(*session.microphoneAudioURL);
        if (!seconds) session.microphoneAudioURL.reset();
    }
    session.systemAudioURL = systemAudioIn(folder);
    session.duration = longest;
    return session;
}

}  // namespace

void writeTakeRecord(const RecordingSession& started) {
    // Written on the main thread at the start of a take, so not synced: a sync can hold the thread for
    // a disk's flush, and a killed program's writes reach the disk without one.
    try {
        const std::string text = writePrettySorted(toJson(started));
        const fs::path& folder = started.temporaryDirectory;
        const std::string temporary = "." + std::string(kTakeRecordName) + ".new";
        {
            const FileDescriptor fd = openPrivateFile(folder, temporary, PrivateFileMode::replace);
            std::size_t written = 0;
            while (written < text.size()) {
                const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
                if (n <= 0) throw std::system_error(errno, std::generic_category(), "write");
                written += static_cast<std::size_t>(n);
            }
        }
        fs::rename(folder / temporary, folder / kTakeRecordName);
    } catch (const std::exception& e) {
        log("[TakeRecord] the take's record could not be written: ", e.what());
    }
}

void removeTakeRecord(const fs::path& sessionFolder) noexcept {
    std::error_code ec;
    fs::remove(sessionFolder / kTakeRecordName, ec);
}

void markFoundTakeOpened(const fs::path& sessionFolder) noexcept {
    std::error_code ec;
    const fs::path record = sessionFolder / kTakeRecordName;
    if (fs::is_symlink(record, ec) || !fs::is_regular_file(record, ec)) return;
    fs::rename(record, sessionFolder / kToldTakeRecordName, ec);
}

std::vector<RecordingSession> takeInUnfinishedTakes(const fs::path& root) {
    return takeInUnfinishedTakes(std::vector<fs::path>{root});
}

std::vector<RecordingSession> takeInUnfinishedTakes(const std::vector<fs::path>& roots) {
    std::vector<RecordingSession> found;
    std::error_code ec;
    for (const fs::path& root : roots)
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            const fs::path folder = entry.path();
            if (entry.is_symlink(ec) || !entry.is_directory(ec) ||
                !folder.filename().string().starts_with("Zelvo_"))
                continue;
            const fs::path record = folder / kTakeRecordName;
            if (fs::is_symlink(record, ec) || !fs::is_regular_file(record, ec)) continue;
            if (auto session = readRecord(record)) found.push_back(takeIn(std::move(*session), folder));
        }
    std::sort(found.begin(), found.end(), [](const RecordingSession& a, const RecordingSession& b) {
        return a.recordedAt < b.recordedAt;
    });
    return found;
}

}  // namespace zelvo
