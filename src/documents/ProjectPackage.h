#pragma once
// Project packages on disk: a folder "<name>.orvana" holding "project.json" and "media". Reading
// re-links stored media references to their copies; writing assembles the new package beside the
// old one and swaps it in only when complete. Main thread (synchronous file work).

#include <optional>
#include <string>

#include "documents/PackageFiles.h"
#include "documents/ProjectFile.h"

namespace zelvo {

inline constexpr const char* kProjectErrorDomain = "Zelvo.ProjectError";

class ProjectError : public Error {
public:
    enum class Code { missingProjectFile = 1, invalidFormat };
    explicit ProjectError(Code code);
    Code errorCode() const { return static_cast<Code>(code()); }
};

// The package's "project.json", decoded. Throws ProjectError (missing, or not a regular file inside
// the package), a read error, or the decoder's DecodingError.
ProjectFile readProjectPackage(const std::string& packagePath);

// The unique media naming: the source's file name, or base_2.ext, base_3.ext, ... when the last
// path component of some value of `map` already has it.
std::string uniqueFilename(const std::string& sourcePath, const MediaMap& map);

// Finds the copies of stored references in an opened package: first by stored path through the
// media map, then by file name among the files of "media".
class MediaLinks {
public:
    MediaLinks(const PackageFolder& package, const MediaMap& map);

    // The file URL of the copy for a stored file URL, or nothing.
    std::optional<std::string> resolve(const std::optional<std::string>& storedUrl) const;
    // The file URL of the copy named by the map for a stored plain path, or nothing.
    std::optional<std::string> byStoredPath(const std::string& path) const;
    // For a file without "backgroundMusicPath": the copy of the first map entry that no layer, track,
    // background image or logo of `file` refers to (as stored), or nothing.
    std::optional<std::string> unclaimedMedia(const ProjectFile& file) const;

private:
    std::map<std::string, std::string> byPath_;
    std::map<std::string, std::string> byName_;
};

class ProjectPackageWriter {
public:
    // Creates the staging package beside `destination` and carries the destination's media over.
    explicit ProjectPackageWriter(std::string destination);

    // Copies one referenced file (a file URL or plain path) into the package and maps it. A missing
    // file is logged and left out; a copy that fails throws and so fails the save.
    void copyMediaUrl(const std::optional<std::string>& url);
    void copyMediaPath(const std::string& path);
    const MediaMap& mediaFiles() const { return media_; }

    // Writes "project.json" and puts the package in the destination's place.
    void commit(const ProjectFile& file);

private:
    StagedPackage staged_;
    MediaMap media_;
};

}  // namespace zelvo
