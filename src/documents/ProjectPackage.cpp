#include "documents/ProjectPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/core/Log.h"

namespace zelvo {
namespace {

std::string lastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Our copies keep the source's modification time, so size and time identify a carried-over copy.
bool sameFile(const struct stat& a, const struct stat& b) {
    if (sameInode(a, b)) return true;
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void copyKeepingTime(int sourceFd, const std::string& sourceName, int folderFd, const std::string& name,
                     const struct stat& info, const CopyProgress& progress = {}) {
    copyFileInto(sourceFd, sourceName, folderFd, name, progress);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(folderFd, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

ProjectError::ProjectError(Code code)
    : Error(kProjectErrorDomain, static_cast<int>(code),
            code == Code::missingProjectFile ? "The project file is missing or corrupt."
            : code == Code::mediaLeadsOutside
                ? "The project's media folder leads outside the project, so the project was not opened."
                : "Invalid project file format.") {}

ProjectFile readProjectPackage(const std::string& packagePath) {
    const auto package = PackageFolder::open(packagePath);
    if (!package) throw ProjectError(ProjectError::Code::missingProjectFile);
    FileDescriptor file = package->openRegularFile("project.json");
    if (!file.isValid()) throw ProjectError(ProjectError::Code::missingProjectFile);
    // A linked media folder would let "<package>/media/<name>" reach any file of the user's.
    if (!package->keepsLinksInside("media")) {
        log("[ProjectService] Refused a package whose media folder is or holds a link out of it");
        throw ProjectError(ProjectError::Code::mediaLeadsOutside);
    }
    return projectFileFromText(
        readWholeFile(file.get(), "project.json", kMaxProjectFileBytes, "project file"));
}

std::string uniqueFilename(const std::string& sourcePath, const MediaMap& map) {
    std::set<std::string> inUse;
    for (const auto& [stored, copy] : map) inUse.insert(lastComponent(copy));
    const std::string candidate = lastComponent(sourcePath);
    if (!inUse.contains(candidate)) return candidate;
    const auto dot = candidate.rfind('.');
    const std::string base = dot == std::string::npos ? candidate : candidate.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : candidate.substr(dot);
    for (int n = 2;; ++n) {
        std::string name = base + "_" + std::to_string(n) + extension;
        if (!inUse.contains(name)) return name;
    }
}

MediaLinks::MediaLinks(const PackageFolder& package, const MediaMap& map) {
    for (const auto& [stored, copy] : map) {
        const auto parts = confinedComponents(copy);
        if (!parts || !package.hasRegularFile(copy)) continue;
        std::string path = package.path();
        for (const auto& part : *parts) path += "/" + part;
        byPath_[stored] = path;
    }
    for (const auto& name : package.regularFileNames("media"))
        byName_[name] = package.path() + "/media/" + name;
}

std::optional<std::filesystem::path> MediaLinks::resolve(
    const std::optional<std::filesystem::path>& stored) const {
    if (!stored) return std::nullopt;
    const std::string& path = stored->native();
    if (auto found = byStoredPath(path)) return found;
    if (auto it = byName_.find(lastComponent(path)); it != byName_.end()) return it->second;
    return std::nullopt;
}

std::optional<std::filesystem::path> MediaLinks::byStoredPath(const std::string& path) const {
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    return std::nullopt;
}

std::optional<std::filesystem::path> MediaLinks::unclaimedMedia(const ProjectFile& file) const {
    std::set<std::string> claimed;
    auto claim = [&](const std::optional<std::filesystem::path>& location) {
        if (location) claimed.insert(location->native());
    };
    for (const auto& layer : file.layers) claim(layer.source.fileURL);
    for (const auto& track : file.timeline.tracks) claim(track.sourceURL);
    claim(file.background.imageURL);
    if (file.logoOverlay) claim(file.logoOverlay->imageURL);
    for (const auto& [stored, copy] : file.mediaFiles)
        if (!claimed.contains(stored))
            if (auto found = byStoredPath(stored)) return found;
    return std::nullopt;
}

ProjectPackageWriter::ProjectPackageWriter(std::string destination)
    : staged_(std::move(destination), kProjectPackage) {
    // Files of an earlier save stay in the package, whether or not the project still uses them. They
    // are linked when they can be (the staging package is on the same file system), else copied.
    const auto old = PackageFolder::open(staged_.destination());
    if (!old) return;
    const FileDescriptor oldMedia(
        ::openat(old->fd(), "media", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!oldMedia.isValid()) return;
    const auto names = old->regularFileNames("media");
    for (const auto& name : names) {
        if (::linkat(oldMedia.get(), name.c_str(), staged_.mediaFd(), name.c_str(), 0) == 0) continue;
        struct stat info {};
        FileDescriptor file = old->openRegularFile("media/" + name);
        if (!file.isValid() || ::fstat(file.get(), &info) != 0) continue;
        try {
            copyKeepingTime(file.get(), name, staged_.mediaFd(), name, info);
        } catch (const Error& e) {
            log("[ProjectService] Warning: couldn't preserve media: ", e.description());
        }
    }
    if (!names.empty()) log("[ProjectService] Preserved ", "media", " media files to temp");
}

void ProjectPackageWriter::copyMediaUrl(const std::optional<std::filesystem::path>& location,
                                        const MediaCheck& isMedia) {
    if (location) copyMediaPath(*location, isMedia);
}

FileDescriptor ProjectPackageWriter::openSource(const std::string& path) const {
    // A location in the package being replaced is taken from the package itself, so that a link
    // on the way (a linked "media" folder) is never followed out of it.
    const std::string& destination = staged_.destination();
    if (path.size() > destination.size() + 1 && path.starts_with(destination) && path[destination.size()] == '/') {
        const auto old = PackageFolder::open(destination);
        return old ? old->openRegularFile(std::string_view(path).substr(destination.size() + 1)) : FileDescriptor();
    }
    // Only a regular file itself is copied, never what a symbolic link points at.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (!file.isValid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return file;
}

void ProjectPackageWriter::copyMediaPath(const std::filesystem::path& location, const MediaCheck& isMedia) {
    const std::string& path = location.native();
    // The same file referenced twice (two layers of one recording) is copied once.
    if (media_.contains(path)) return;
    const FileDescriptor file = location.is_absolute() ? openSource(path) : FileDescriptor();
    struct stat source {};
    if (!file.isValid() || ::fstat(file.get(), &source) != 0) {
        const std::string name = lastComponent(path);
        if (staged_.folder().hasRegularFile("media/" + name)) {
            media_[path] = "media/" + name;
        } else {
            log("[ProjectService] Warning: source file missing: ", path);
        }
        return;
    }
    if (isMedia) {
        // Probed by path, then held to the file that was opened: what is copied is what was probed.
        struct stat probed {};
        if (!isMedia(location) || ::lstat(path.c_str(), &probed) != 0 || !sameInode(probed, source)) {
            log("[ProjectService] Warning: not copied, not media of its kind: ", lastComponent(path));
            return;
        }
    }
    // A name held by a different file carried over from the earlier save is not reused.
    MediaMap taken = media_;
    const std::uint64_t before = bytesDone_;
    const auto advance = [&](std::uint64_t bytes) {
        bytesDone_ = before + bytes;
        if (progress_) progress_(bytesDone_);
    };
    for (;;) {
        const std::string name = uniqueFilename(path, taken);
        struct stat existing {};
        if (::fstatat(staged_.mediaFd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
            copyKeepingTime(file.get(), path, staged_.mediaFd(), name, source, advance);
        } else if (!S_ISREG(existing.st_mode) || !sameFile(existing, source)) {
            taken["\n" + name] = "media/" + name;
            continue;
        }
        advance(static_cast<std::uint64_t>(source.st_size));
        media_[path] = "media/" + name;
        return;
    }
}

std::uint64_t ProjectPackageWriter::mediaBytes(const std::vector<std::filesystem::path>& locations) {
    std::set<std::string> seen;
    std::uint64_t total = 0;
    for (const auto& location : locations) {
        struct stat info {};
        if (!seen.insert(location.native()).second || !location.is_absolute() ||
            ::lstat(location.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        total += static_cast<std::uint64_t>(info.st_size);
    }
    return total;
}

void ProjectPackageWriter::commit(const ProjectFile& file) {
    staged_.commit(projectFileText(file));
    log("[ProjectService] Saved project to ", lastComponent(staged_.destination()));
}

}  // namespace zelvo
