#include "documents/PackageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/LeftoverSweep.h"
#include "platform/core/Uuid.h"

namespace zelvo {

Error fileSystemError(std::string_view what, int errorNumber) {
    return Error(kPackageFileErrorDomain, errorNumber, std::string(what) + ": " + std::strerror(errorNumber));
}

std::optional<std::vector<std::string>> confinedComponents(std::string_view relativePath) {
    if (relativePath.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= relativePath.size()) {
        std::size_t end = relativePath.find('/', start);
        if (end == std::string_view::npos) end = relativePath.size();
        const std::string_view part = relativePath.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

std::optional<PackageFolder> PackageFolder::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return PackageFolder(path, FileDescriptor(fd));
}

FileDescriptor PackageFolder::openFolder(const std::vector<std::string>& components,
                                         std::size_t count) const {
    FileDescriptor current(::dup(fd_.get()));
    for (std::size_t i = 0; i < count && current.isValid(); ++i)
        current = FileDescriptor(
            ::openat(current.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return current;
}

FileDescriptor PackageFolder::openRegularFile(std::string_view relativePath) const {
    const auto parts = confinedComponents(relativePath);
    if (!parts) return {};
    FileDescriptor folder = openFolder(*parts, parts->size() - 1);
    if (!folder.isValid()) return {};
    // O_NONBLOCK: a FIFO planted in a package must not hang the open; it is refused below anyway.
    FileDescriptor file(
        ::openat(folder.get(), parts->back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!file.isValid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return file;
}

bool PackageFolder::hasFolder(std::string_view relativePath) const {
    const auto parts = confinedComponents(relativePath);
    return parts && openFolder(*parts, parts->size()).isValid();
}

bool PackageFolder::keepsLinksInside(std::string_view folder) const {
    const auto parts = confinedComponents(folder);
    if (!parts) return false;
    FileDescriptor parent = openFolder(*parts, parts->size() - 1);
    struct stat info {};
    if (!parent.isValid() || ::fstatat(parent.get(), parts->back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return false;
    FileDescriptor dir = openFolder(*parts, parts->size());
    if (!dir.isValid()) return false;
    DIR* stream = ::fdopendir(dir.release());
    if (!stream) return false;
    bool inside = true;
    std::string prefix(folder);
    while (const dirent* entry = ::readdir(stream)) {
        struct stat link {};
        if (::fstatat(::dirfd(stream), entry->d_name, &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
            continue;
        char target[4096];
        const ssize_t n = ::readlinkat(::dirfd(stream), entry->d_name, target, sizeof target);
        // Taken as written, so ".." climbs lexically; links inside are never followed anyway.
        const auto resolved = n > 0 && static_cast<std::size_t>(n) < sizeof target && target[0] != '/'
                                  ? confinedComponents(prefix + "/" + std::string(target, static_cast<std::size_t>(n)))
                                  : std::nullopt;
        if (!resolved || resolved->size() <= parts->size() ||
            !std::equal(parts->begin(), parts->end(), resolved->begin())) {
            inside = false;
            break;
        }
    }
    ::closedir(stream);
    return inside;
}

std::vector<std::string> PackageFolder::regularFileNames(std::string_view folder) const {
    std::vector<std::string> names;
    const auto parts = confinedComponents(folder);
    if (!parts) return names;
    FileDescriptor dir = openFolder(*parts, parts->size());
    if (!dir.isValid()) return names;
    DIR* stream = ::fdopendir(dir.release());
    if (!stream) return names;
    while (const dirent* entry = ::readdir(stream)) {
        struct stat info {};
        if (::fstatat(::dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            names.emplace_back(entry->d_name);
    }
    ::closedir(stream);
    return names;
}

std::string byteSizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKB = 1000, kMB = 1000 * kKB, kGB = 1000 * kMB;
    char text[32];
    if (bytes >= kGB)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / static_cast<double>(kGB));
    else if (bytes >= kMB)
        std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(bytes / kMB));
    else if (bytes >= kKB)
        std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(bytes / kKB));
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

std::string readWholeFile(int fd, std::string_view nameForErrors, std::uint64_t maxBytes,
                          std::string_view noun) {
    const auto tooLarge = [&](std::uint64_t size) {
        return Error(kPackageFileErrorDomain, EFBIG,
                     "\u201c" + std::string(nameForErrors) + "\u201d is " + byteSizeText(size) +
                         ", larger than the " + byteSizeText(maxBytes) + " a " + std::string(noun) +
                         " may be, so it was not opened.");
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw fileSystemError(std::string("Cannot read ") + std::string(nameForErrors), errno);
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        throw tooLarge(static_cast<std::uint64_t>(info.st_size));
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return content;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fileSystemError(std::string("Cannot read ") + std::string(nameForErrors), errno);
        }
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > maxBytes) throw tooLarge(content.size());
    }
}

namespace {

// Pieces small enough that the progress of a large copy moves every few tens of milliseconds.
constexpr off_t kCopyPiece = 16 << 20;

void report(const CopyProgress& progress, std::uint64_t bytes) {
    if (progress) progress(bytes);
}

bool copyRange(int from, int to, off_t size, const CopyProgress& progress) {
    off_t left = size;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr,
                                            static_cast<std::size_t>(std::min(left, kCopyPiece)), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // the source got shorter; copy what there is
        left -= n;
        report(progress, static_cast<std::uint64_t>(size - left));
    }
    return true;
}

bool copyByReading(int from, int to, const CopyProgress& progress) {
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0 || ::ftruncate(to, 0) != 0)
        return false;
    char buffer[1 << 16];
    std::uint64_t copied = 0;
    std::uint64_t reported = 0;
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
        copied += static_cast<std::uint64_t>(n);
        if (copied - reported >= static_cast<std::uint64_t>(kCopyPiece)) {
            reported = copied;
            report(progress, copied);
        }
    }
}

}  // namespace

void copyFileInto(const std::string& sourcePath, int folderFd, const std::string& name,
                  const CopyProgress& progress) {
    FileDescriptor source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!source.isValid()) throw fileSystemError("Cannot open " + sourcePath, errno);
    copyFileInto(source.get(), sourcePath, folderFd, name, progress);
}

void copyFileInto(int sourceFd, const std::string& sourcePath, int folderFd, const std::string& name,
                  const CopyProgress& progress) {
    struct stat info {};
    if (::fstat(sourceFd, &info) != 0) throw fileSystemError("Cannot open " + sourcePath, errno);
    if (!S_ISREG(info.st_mode)) throw fileSystemError(sourcePath, EINVAL);
    // Copied from the start whatever the descriptor's offset.
    if (::lseek(sourceFd, 0, SEEK_SET) < 0 && errno != ESPIPE) throw fileSystemError("Cannot read " + sourcePath, errno);
    // The copy is never readable by more than the source is; its owner may always rewrite it.
    FileDescriptor target(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   (info.st_mode & 0044) | 0600));
    if (!target.isValid()) throw fileSystemError("Cannot create " + name, errno);

    bool copied = ::ioctl(target.get(), FICLONE, sourceFd) == 0;
    if (!copied) {
        copied = copyRange(sourceFd, target.get(), info.st_size, progress);
        // Some file systems refuse an in-kernel copy; fall back to plain reads and writes.
        if (!copied && errno != ENOSPC && errno != EIO)
            copied = copyByReading(sourceFd, target.get(), progress);
    }
    if (copied) report(progress, static_cast<std::uint64_t>(info.st_size));
    if (!copied || ::close(target.release()) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, name.c_str(), 0);
        throw fileSystemError("Cannot copy " + sourcePath, error);
    }
}

void writeFileAtomically(int folderFd, const std::string& name, std::string_view content) {
    const std::string temporary = "." + name + "." + Uuid::random().toString() + ".tmp";
    FileDescriptor file(
        ::openat(folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.isValid()) throw fileSystemError("Cannot create " + name, errno);
    std::size_t done = 0;
    int error = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(file.get(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(file.get()) != 0) error = errno;
    if (error == 0 && ::close(file.release()) != 0) error = errno;
    if (error == 0 && ::renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlinkat(folderFd, temporary.c_str(), 0);
        throw fileSystemError("Cannot write " + name, error);
    }
}

void swapIntoPlace(const std::string& staging, const std::string& destination) {
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EEXIST) throw fileSystemError("Cannot move the project into place", errno);
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0)
        throw fileSystemError("Cannot replace the project", errno);
    // The old package now sits at the staging path.
    removeFolderTree(staging);
}

namespace {

// Whatever may be replaced by a new package: nothing, a file, an empty folder or a package of the kind.
void requireReplaceable(const std::string& destination, const PackageKind& kind) {
    struct stat info {};
    if (::lstat(destination.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    const auto folder = PackageFolder::open(destination);
    if (folder && (folder->hasRegularFile(kind.mainFile) || folder->hasFolder("media"))) return;
    std::error_code error;
    if (std::filesystem::is_empty(destination, error) && !error) return;
    throw Error(kPackageFileErrorDomain, EEXIST,
                "\"" + std::filesystem::path(destination).filename().string() +
                    "\" is a folder that is not a " + std::string(kind.noun) +
                    " package; it was not replaced.");
}

constexpr std::string_view kStagingMark = "_staging_";

// Hidden, so that one left by a crash does not look like a document: ".orvana_staging_<UUID>.orvana".
std::string stagingPrefix(const PackageKind& kind) {
    return "." + std::string(kind.extension.substr(1)) + std::string(kStagingMark);
}

template <const PackageKind& kind>
bool isStagingName(std::string_view name) {
    return isNameWithUuid(name, stagingPrefix(kind), kind.extension);
}

constexpr LeftoverPattern kStagingLeftovers[] = {
    {LeftoverKind::folder, isStagingName<kProjectPackage>},
    {LeftoverKind::folder, isStagingName<kStylePresetPackage>},
};

bool isAnyStagingName(std::string_view name) { return isStagingPackageName(name); }

constexpr int kMaxStagingAttempts = 8;

}  // namespace

bool isStagingPackageName(std::string_view name) {
    return std::any_of(std::begin(kStagingLeftovers), std::end(kStagingLeftovers),
                       [&](const LeftoverPattern& pattern) { return pattern.matches(name); });
}

StagedPackage::StagedPackage(std::string destination, const PackageKind& kind)
    : destination_(std::move(destination)), kind_(kind) {
    // "X.orvana/" names X.orvana, not a place inside it.
    while (destination_.size() > 1 && destination_.back() == '/') destination_.pop_back();
    requireReplaceable(destination_, kind_);
    std::filesystem::path parent = std::filesystem::path(destination_).parent_path();
    if (parent.empty()) parent = ".";
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) throw fileSystemError("Cannot create " + parent.string(), error.value());
    // Staging packages of killed saves go; a save into one of them (someone recovering it by hand)
    // leaves its neighbours alone.
    if (!isAnyStagingName(std::filesystem::path(destination_).filename().string()))
        removeLeftovers(parent, {kStagingLeftovers[0], kStagingLeftovers[1]});
    for (int attempt = 0;; ++attempt) {
        if (attempt == kMaxStagingAttempts) throw fileSystemError("Cannot create a staging package", EBUSY);
        staging_ =
            (parent / (stagingPrefix(kind_) + Uuid::random().toString() + std::string(kind_.extension)))
                .string();
        if (::mkdir(staging_.c_str(), 0755) != 0) throw fileSystemError("Cannot create " + staging_, errno);
        folder_ = PackageFolder::open(staging_);
        if (!folder_) break;
        // Held while this save lives, so that no other save's sweep takes it; one lost to a sweep
        // is that sweep's to remove.
        if (holdTemporaryEntry(staging_, folder_->fd())) {
            journal_ = WriteJournal::record(staging_);
            break;
        }
        folder_.reset();
    }
    if (!folder_ || ::mkdirat(folder_->fd(), "media", 0755) != 0) {
        const int failure = errno;
        removeFolderTree(staging_);
        throw fileSystemError("Cannot create the media folder", failure);
    }
    media_ =
        FileDescriptor(::openat(folder_->fd(), "media", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!media_.isValid()) {
        const int failure = errno;
        removeFolderTree(staging_);
        throw fileSystemError("Cannot open the media folder", failure);
    }
}

StagedPackage::~StagedPackage() {
    if (!committed_) removeFolderTree(staging_);
}

void StagedPackage::commit(std::string_view content) {
    writeFileAtomically(folder_->fd(), std::string(kind_.mainFile), content);
    // Checked again: the destination may have changed while the media were copied.
    requireReplaceable(destination_, kind_);
    swapIntoPlace(staging_, destination_);
    committed_ = true;
}

}  // namespace zelvo
