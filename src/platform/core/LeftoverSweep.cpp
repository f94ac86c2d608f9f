#include "platform/core/LeftoverSweep.h"

#include "platform/core/FileDescriptor.h"
#include "platform/core/Log.h"
#include "platform/core/Uuid.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zelvo {
namespace {

// Staging packages hold "media" and little more; anything nested deeper than this is left.
constexpr int kMaxDepth = 16;

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the entry `info` describes, without following a symlink; invalid when `name` has been
// swapped for something else since it was looked at.
FileDescriptor openSameEntry(int folderFd, const std::string& name, const struct stat& info) {
    FileDescriptor fd(
        ::openat(folderFd, name.c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (S_ISDIR(info.st_mode) ? O_DIRECTORY : 0)));
    struct stat opened {};
    if (fd.isValid() && (::fstat(fd.get(), &opened) != 0 || !sameEntry(info, opened))) fd.reset();
    return fd;
}

std::vector<std::string> namesIn(int folderFd) {
    std::vector<std::string> names;
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(stream);
    return names;
}

// Empties the folder open as `folderFd`, which lies on `device`.
bool emptyFolder(int folderFd, dev_t device, int depth) {
    bool emptied = true;
    for (const std::string& name : namesIn(folderFd)) {
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied &= errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            // A symlink goes as a link; its target is never reached.
            emptied &= ::unlinkat(folderFd, name.c_str(), 0) == 0 || errno == ENOENT;
            continue;
        }
        if (info.st_dev != device || depth == 0) {
            emptied = false;
            continue;
        }
        const FileDescriptor inner = openSameEntry(folderFd, name, info);
        emptied &= inner.isValid() && emptyFolder(inner.get(), device, depth - 1);
        emptied &= ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
    }
    return emptied;
}

bool removeLeftover(int folderFd, const std::string& name, LeftoverKind kind) {
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool isFolder = kind == LeftoverKind::folder;
    if (isFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return false;
    if (info.st_uid != ::geteuid()) return false;
    const FileDescriptor entry = openSameEntry(folderFd, name, info);
    if (!entry.isValid()) return false;
    // A live run holds its entry; the lock also keeps one just being made from being taken.
    if (::flock(entry.get(), LOCK_EX | LOCK_NB) != 0) return false;
    if (isFolder && !emptyFolder(entry.get(), info.st_dev, kMaxDepth)) return false;
    return ::unlinkat(folderFd, name.c_str(), isFolder ? AT_REMOVEDIR : 0) == 0;
}

}  // namespace

bool isNameWithUuid(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    return Uuid::fromString(name).has_value();
}

int removeLeftovers(const std::filesystem::path& folder, std::initializer_list<LeftoverPattern> patterns) {
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isValid()) return 0;
    int removed = 0;
    for (const std::string& name : namesIn(folderFd.get())) {
        for (const LeftoverPattern& pattern : patterns) {
            if (!pattern.matches(name)) continue;
            if (removeLeftover(folderFd.get(), name, pattern.kind)) ++removed;
            break;
        }
    }
    if (removed > 0)
        log("[Files] Removed ", removed, " leftover(s) of interrupted saves or exports in ", folder.string());
    return removed;
}

bool removeLeftoverNamed(const std::filesystem::path& folder, std::string_view name,
                         std::initializer_list<LeftoverPattern> patterns) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return false;
    for (const LeftoverPattern& pattern : patterns) {
        if (!pattern.matches(name)) continue;
        const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return folderFd.isValid() && removeLeftover(folderFd.get(), std::string(name), pattern.kind);
    }
    return false;
}

bool holdTemporaryEntry(const std::filesystem::path& path, int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only a sweep holds an entry not yet held; a file system without locks has no sweep to fear.
        if (errno == EWOULDBLOCK) return false;
    }
    struct stat named {};
    struct stat opened {};
    // The sweep that held it a moment ago removed it.
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && sameEntry(named, opened);
}

bool removeFolderTree(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    if (parent.empty()) parent = ".";
    const std::string name = path.filename();
    const FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (name.empty() || !parentFd.isValid()) return false;
    if (::fstatat(parentFd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return false;
    const FileDescriptor folder = openSameEntry(parentFd.get(), name, info);
    return folder.isValid() && emptyFolder(folder.get(), info.st_dev, kMaxDepth) &&
           (::unlinkat(parentFd.get(), name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

}  // namespace zelvo
