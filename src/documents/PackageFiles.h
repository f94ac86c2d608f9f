#pragma once
// File work inside project and style-preset packages, confined to the package: no absolute paths,
// no climbing out through "..", no symlinks followed inside it. Copies use a reflink where the file
// system offers one. Plain functions and a folder handle, usable on any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/LeftoverSweep.h"
#include "platform/core/WriteJournal.h"

namespace zelvo {

inline constexpr const char* kPackageFileErrorDomain = "Zelvo.PackageFileError";

// "<what>: <strerror>", code = errno.
Error fileSystemError(std::string_view what, int errorNumber);

// The components of a path taken relative to a package root ("/media/a.mov" and "media/./a.mov" are
// "media", "a.mov"); nothing when it is empty, has a NUL or climbs above the root.
std::optional<std::vector<std::string>> confinedComponents(std::string_view relativePath);

class PackageFolder {
public:
    // The folder itself must be a real folder, not a symlink; nothing otherwise.
    static std::optional<PackageFolder> open(const std::string& path);

    // A regular file reached without following any symlink; invalid when there is none.
    FileDescriptor openRegularFile(std::string_view relativePath) const;
    bool hasRegularFile(std::string_view relativePath) const {
        return openRegularFile(relativePath).isValid();
    }
    // A real folder (no symlink on the way) inside the package.
    bool hasFolder(std::string_view relativePath) const;
    // False when `folder` is a symlink or not a folder, or holds a symlink that points out of it:
    // what a damaged or hostile package looks like. True when there is no such entry at all.
    bool keepsLinksInside(std::string_view folder) const;
    // Names of the regular files directly in `folder` (not symlinks); empty when it cannot be listed.
    std::vector<std::string> regularFileNames(std::string_view folder) const;
    const std::string& path() const { return path_; }
    int fd() const { return fd_.get(); }

private:
    PackageFolder(std::string path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    FileDescriptor openFolder(const std::vector<std::string>& components, std::size_t count) const;

    std::string path_;
    FileDescriptor fd_;
};

// The whole content of an open regular file; throws Error. A file larger than `maxBytes` is refused
// before anything of it is read (and so is one that grows past it while it is read), with words that
// say so; `noun` names what the file is ("project file").
std::string readWholeFile(int fd, std::string_view nameForErrors, std::uint64_t maxBytes,
                          std::string_view noun);
// "2.0 GB", "128 MB", "12 KB": sizes as the user reads them.
std::string byteSizeText(std::uint64_t bytes);

// Bytes of one file copied so far; called after each piece of a copy, on the copying thread.
using CopyProgress = std::function<void(std::uint64_t bytes)>;

// Copies the file at `sourcePath` to a new file `name` in the folder `folderFd` (which must not hold
// one): a reflink when the file system can, else an in-kernel copy. A failed copy leaves no file.
void copyFileInto(const std::string& sourcePath, int folderFd, const std::string& name,
                  const CopyProgress& progress = {});
// The same from a file already open as `sourceFd`; `sourceName` names it in errors.
void copyFileInto(int sourceFd, const std::string& sourceName, int folderFd, const std::string& name,
                  const CopyProgress& progress = {});

// Writes `name` in the folder through a temporary file beside it that takes the name once complete.
void writeFileAtomically(int folderFd, const std::string& name, std::string_view content);

// Puts the complete package at `staging` in the place of `destination` in one step; the old package,
// when there was one, is removed afterwards. Both must be on one file system.
void swapIntoPlace(const std::string& staging, const std::string& destination);

// A package assembled beside its destination (so that the swap is one rename on one file system),
// with its "media" folder, and put in the destination's place only by `commit`; removed when it is
// abandoned. The destination, when it exists, must be a file, an empty folder or a package holding
// its main file or "media": an ordinary folder chosen by mistake is never replaced. Staging packages
// that killed saves left in that folder go first; this one is held against such sweeps while it lives,
// and recorded in the journal of writes so that the next launch removes it if this save is killed.
struct PackageKind {
    std::string_view extension;  // ".orvana"
    std::string_view mainFile;   // "project.json"
    std::string_view noun;       // "project", for the errors
};
inline constexpr PackageKind kProjectPackage{".orvana", "project.json", "project"};
inline constexpr PackageKind kStylePresetPackage{".zelvostyle", "preset.json", "style preset"};

// The hidden staging packages of saves of either kind (".orvana_staging_<UUID>.orvana"), as a
// killed save leaves them.
bool isStagingPackageName(std::string_view name);
inline constexpr LeftoverPattern kStagingPackageLeftover{LeftoverKind::folder, isStagingPackageName};

class StagedPackage {
public:
    // Makes missing parent folders of the destination; throws Error.
    StagedPackage(std::string destination, const PackageKind& kind);
    ~StagedPackage();
    StagedPackage(const StagedPackage&) = delete;
    StagedPackage& operator=(const StagedPackage&) = delete;

    const PackageFolder& folder() const { return *folder_; }
    int mediaFd() const { return media_.get(); }
    const std::string& destination() const { return destination_; }

    // Writes the main file atomically and swaps the package into place; throws Error.
    void commit(std::string_view content);

private:
    std::string destination_;
    PackageKind kind_;
    std::string staging_;
    std::optional<PackageFolder> folder_;
    FileDescriptor media_;
    WriteJournal::Entry journal_;  // goes after the staging package, when this does
    bool committed_ = false;
};

}  // namespace zelvo
