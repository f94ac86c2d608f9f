#pragma once
// The speech layer uses a model file, or runs a library, only when its SHA-256 is one this build
// pins: a file changed on disk, swapped, or damaged in transit is refused with an error saying
// which file, never loaded. Thread: any; hashing is heavy (tens of megabytes) and belongs on a worker.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvo {

struct PinnedFile {
    std::string_view path;    // relative to the model's folder
    std::string_view sha256;  // lower-case hex
};

// Debian's US English pocketsphinx model (pocketsphinx-en-us 0.8+5prealpha+1), every file the
// decoder reads, relative to /usr/share/pocketsphinx/model/en-us.
std::span<const PinnedFile> pocketSphinxUsEnglishFiles();

// libvosk.so of the npm package vosk 0.3.39 (linux-x86_64), as scripts/setup installs it.
inline constexpr std::string_view kVoskLibrarySha256 =
    "9f94ef218c32e271ae8ac84065ab25191af48832c06c6e624984b1c80f0b0920";

// Lower-case hex SHA-256 of a file; none when it cannot be read. A file unchanged since it was last
// hashed in this process (same size, time and inode) is not read again.
std::optional<std::string> fileSha256(const std::filesystem::path& file);

// The first pinned file under `root` that is missing or differs, in the user's words; none when all match.
std::optional<std::string> pinnedFileMismatch(const std::filesystem::path& root, std::span<const PinnedFile> files);

// A folder the program installed is checked against the digests it recorded while installing it,
// in `manifest`: one line "<digest>  <path relative to the folder>" per file.
// Records every file under `folder`; throws std::exception when a file cannot be read or written.
void writeFolderManifest(const std::filesystem::path& folder, const std::filesystem::path& manifest);
// The first file missing, added or changed since the manifest was written, in the user's words;
// none when the folder is as recorded.
std::optional<std::string> folderManifestMismatch(const std::filesystem::path& folder,
                                                  const std::filesystem::path& manifest);

// Whether `sha256` is a digest at all (64 hex digits).
bool isSha256Hex(std::string_view sha256);

}  // namespace zelvo
