#pragma once
// Project packages on disk: a folder "<name>.orvana" holding "project.json" and "media". Reading
// re-links stored media references to their copies; writing assembles the new package beside the
// old one and swaps it in only when complete. Synchronous file work: a save runs it on a worker.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/PackageFiles.h"
#include "documents/ProjectFile.h"

namespace zelvo {

inline constexpr const char* kProjectErrorDomain = "Zelvo.ProjectError";

class ProjectError : public Error {
public:
    enum class Code { missingProjectFile = 1, invalidFormat, mediaLeadsOutside };
    explicit ProjectError(Code code);
    Code errorCode() const { return static_cast<Code>(code()); }
};

// The largest "project.json" that is read: a long recording's events fit many times over.
inline constexpr std::uint64_t kMaxProjectFileBytes = 128'000'000;

// The package's "project.json", decoded. Throws ProjectError (missing, or not a regular file inside
// the package; a media folder that is or holds a link out of it), a read error (a file larger than
// kMaxProjectFileBytes among them, refused before it is read), or the decoder's DecodingError.
ProjectFile readProjectPackage(const std::string& packagePath);

// The unique media naming: the source's file name, or base_2.ext, base_3.ext, ... when the last
// path component of some value of `map` already has it.
std::string uniqueFilename(const std::string& sourcePath, const MediaMap& map);

// Finds the copies of stored references in an opened package: first by stored path through the
// media map, then by file name among the files of "media".
class MediaLinks {
public:
    MediaLinks(const PackageFolder& package, const MediaMap& map);

    // The copy for a stored location, or nothing.
    std::optional<std::filesystem::path> resolve(const std::optional<std::filesystem::path>& stored) const;
    // The copy the map names for a stored path, or nothing.
    std::optional<std::filesystem::path> byStoredPath(const std::string& path) const;
    // For a file without "backgroundMusicPath": the copy of the first map entry that no layer, track,
    // background image or logo of `file` refers to (as stored), or nothing.
    std::optional<std::filesystem::path> unclaimedMedia(const ProjectFile& file) const;

private:
    std::map<std::string, std::filesystem::path> byPath_;
    std::map<std::string, std::filesystem::path> byName_;
};

class ProjectPackageWriter {
public:
    // Creates the staging package beside `destination` and carries the destination's media over.
    explicit ProjectPackageWriter(std::string destination);

    // Whether a file holds the media its field needs (a movie for a layer, say).
    using MediaCheck = std::function<bool(const std::filesystem::path&)>;

    // Copies the file of one location field into the package and maps it. A missing file, or one
    // that `isMedia` refuses, is logged and left out; a copy that fails throws and so fails the save.
    // A location inside the destination package is reached from the package's own folder, never
    // through a symlink.
    void copyMediaUrl(const std::optional<std::filesystem::path>& location, const MediaCheck& isMedia = {});
    void copyMediaPath(const std::filesystem::path& path, const MediaCheck& isMedia = {});
    const MediaMap& mediaFiles() const { return media_; }

    // The bytes of the given locations' files that a save goes through: what `progress` counts up to.
    static std::uint64_t mediaBytes(const std::vector<std::filesystem::path>& locations);
    // Receives the bytes of media gone through so far by this writer (copied, or found already in
    // the package), on the writing thread.
    void setProgress(CopyProgress progress) { progress_ = std::move(progress); }

    // Writes "project.json" and puts the package in the destination's place.
    void commit(const ProjectFile& file);

private:
    FileDescriptor openSource(const std::string& path) const;

    StagedPackage staged_;
    MediaMap media_;
    CopyProgress progress_;
    std::uint64_t bytesDone_ = 0;
};

}  // namespace zelvo
