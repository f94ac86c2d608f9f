#include "platform/core/PrivateFolders.h"

#include "platform/core/Uuid.h"
#include "platform/core/XdgFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zelvo {
namespace {

constexpr int kMaxUniqueAttempts = 64;

Error folderError(PrivateFolderErrorCode code, std::string description,
                  std::shared_ptr<const Error> underlying = nullptr) {
    return Error(kPrivateFolderErrorDomain, static_cast<int>(code), std::move(description),
                 std::move(underlying));
}

Error systemFailure(int errnum, const std::filesystem::path& path) {
    auto underlying = std::make_shared<const Error>("Posix", errnum, std::strerror(errnum));
    return folderError(PrivateFolderErrorCode::SystemFailure,
                       "Could not use “" + path.string() + "”: " + std::strerror(errnum),
                       std::move(underlying));
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

void checkName(std::string_view name) {
    if (!isPlainName(name))
        throw folderError(PrivateFolderErrorCode::InvalidName,
                          "“" + std::string(name) + "” is not a file name.");
}

void checkOwner(const struct stat& info, const std::filesystem::path& path) {
    if (info.st_uid != geteuid())
        throw folderError(PrivateFolderErrorCode::ForeignOwner,
                          "“" + path.string() + "” belongs to another user.");
}

// mkdir -p with 0700 for every folder it makes; folders that exist are left as they are.
void makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) throw systemFailure(errno, partial);
    }
}

FileDescriptor openCheckedFolder(const std::filesystem::path& folder) {
    if (!folder.is_absolute())
        throw folderError(PrivateFolderErrorCode::InvalidName,
                          "“" + folder.string() + "” is not an absolute path.");
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid() && errno == ENOENT) {
        makeFolders(folder);
        fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd.isValid()) {
        if (errno == ELOOP || errno == ENOTDIR)
            throw folderError(PrivateFolderErrorCode::NotPrivate,
                              "“" + folder.string() + "” is not a private folder (a link or a file).");
        throw systemFailure(errno, folder);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw systemFailure(errno, folder);
    checkOwner(info, folder);
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) throw systemFailure(errno, folder);
    return fd;
}

int openFlags(PrivateFileMode mode) {
    constexpr int kAlways = O_NOFOLLOW | O_CLOEXEC;
    switch (mode) {
        case PrivateFileMode::createNew:
            return kAlways | O_WRONLY | O_CREAT | O_EXCL;
        case PrivateFileMode::replace:
            return kAlways | O_WRONLY | O_CREAT | O_TRUNC;
        case PrivateFileMode::append:
            return kAlways | O_WRONLY | O_CREAT | O_APPEND;
        case PrivateFileMode::read:
            return kAlways | O_RDONLY | O_NONBLOCK;
    }
    return kAlways | O_RDONLY | O_NONBLOCK;
}

std::string randomPart() {
    const std::string text = Uuid::random().toString();
    return text.substr(24);  // the last 12 digits: all random
}

}  // namespace

PrivateFolderRoots PrivateFolderRoots::fromEnvironment() {
    return {xdgFolder(XdgFolder::cache) / "zelvo" / "tmp", xdgFolder(XdgFolder::data) / "zelvo",
            xdgFolder(XdgFolder::state) / "zelvo" / "logs", xdgFolder(XdgFolder::state) / "zelvo" / "takes"};
}

std::filesystem::path ensurePrivateFolder(const std::filesystem::path& folder) {
    openCheckedFolder(folder);
    return folder;
}

std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view name) {
    checkName(name);
    const FileDescriptor dir = openCheckedFolder(parent);
    const std::string leaf(name);
    if (::mkdirat(dir.get(), leaf.c_str(), 0700) != 0) throw systemFailure(errno, parent / leaf);
    return parent / leaf;
}

FileDescriptor openPrivateFile(const std::filesystem::path& parent, std::string_view name,
                               PrivateFileMode mode) {
    checkName(name);
    const FileDescriptor dir = openCheckedFolder(parent);
    const std::string leaf(name);
    const std::filesystem::path path = parent / leaf;
    // Truncation waits until the file is known to be ours.
    const int flags = openFlags(mode);
    FileDescriptor fd(::openat(dir.get(), leaf.c_str(), flags & ~O_TRUNC, 0600));
    if (!fd.isValid()) {
        if (errno == ELOOP)
            throw folderError(PrivateFolderErrorCode::NotPrivate, "“" + path.string() + "” is a link.");
        throw systemFailure(errno, path);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw systemFailure(errno, path);
    if (!S_ISREG(info.st_mode))
        throw folderError(PrivateFolderErrorCode::NotPrivate,
                          "“" + path.string() + "” is not a regular file.");
    checkOwner(info, path);
    if (mode == PrivateFileMode::read) {
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) throw systemFailure(errno, path);
    if ((flags & O_TRUNC) != 0 && ::ftruncate(fd.get(), 0) != 0) throw systemFailure(errno, path);
    return fd;
}

PrivateFile createUniquePrivateFile(const std::filesystem::path& parent, std::string_view prefix,
                                    std::string_view suffix) {
    const FileDescriptor dir = openCheckedFolder(parent);
    for (int attempt = 0; attempt < kMaxUniqueAttempts; ++attempt) {
        const std::string leaf = std::string(prefix) + randomPart() + std::string(suffix);
        checkName(leaf);
        FileDescriptor fd(::openat(dir.get(), leaf.c_str(), openFlags(PrivateFileMode::createNew), 0600));
        if (fd.isValid()) return {parent / leaf, std::move(fd)};
        if (errno != EEXIST) throw systemFailure(errno, parent / leaf);
    }
    throw systemFailure(EEXIST, parent);
}

std::filesystem::path createUniquePrivateFolder(const std::filesystem::path& parent,
                                                std::string_view prefix) {
    const FileDescriptor dir = openCheckedFolder(parent);
    for (int attempt = 0; attempt < kMaxUniqueAttempts; ++attempt) {
        const std::string leaf = std::string(prefix) + randomPart();
        checkName(leaf);
        if (::mkdirat(dir.get(), leaf.c_str(), 0700) == 0) return parent / leaf;
        if (errno != EEXIST) throw systemFailure(errno, parent / leaf);
    }
    throw systemFailure(EEXIST, parent);
}

PrivateFolders::PrivateFolders(PrivateFolderRoots roots) : roots_(std::move(roots)) {}

std::vector<std::filesystem::path> PrivateFolders::takeFolders() const {
    std::vector<std::filesystem::path> folders;
    if (!roots_.takes.empty()) folders.push_back(roots_.takes);
    if (roots_.takes != roots_.temporary) folders.push_back(roots_.temporary);
    return folders;
}

const PrivateFolders& PrivateFolders::standard() {
    static const PrivateFolders folders(PrivateFolderRoots::fromEnvironment());
    return folders;
}

}  // namespace zelvo
