#include "platform/media/OutsideFile.h"

#include "platform/media/MediaError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace zelvo {

namespace {

std::string quoted(const std::filesystem::path& path) { return "\"" + path.filename().string() + "\""; }

Error openFailure(const std::filesystem::path& path, int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return mediaError(MediaErrorCode::FileNotFound, "The file " + quoted(path) + " does not exist.");
        case ELOOP:
            return mediaError(MediaErrorCode::NotRegularFile,
                              "The file " + quoted(path) + " is a symbolic link and was not opened.");
        case EISDIR:
            return mediaError(MediaErrorCode::NotRegularFile, "The file " + quoted(path) + " is a folder.");
        case ENXIO:  // a socket, or a device without a driver
        case ENODEV:
            return mediaError(MediaErrorCode::NotRegularFile,
                              "The file " + quoted(path) + " is not a regular file and was not opened.");
        default:
            return mediaError(
                MediaErrorCode::Unreadable,
                "The file " + quoted(path) + " could not be opened: " + std::strerror(err) + ".");
    }
}

const char* kindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

}  // namespace

OutsideFile OutsideFile::open(const std::filesystem::path& path, std::uint64_t maxBytes) {
    if (path.empty()) throw mediaError(MediaErrorCode::FileNotFound, "No file was named.");
    // O_NONBLOCK keeps a FIFO from blocking the open until a writer appears; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw openFailure(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw openFailure(path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw mediaError(MediaErrorCode::NotRegularFile, std::string("The file ") + quoted(path) + " is " +
                                                             kindName(st.st_mode) + " and was not opened.");
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        throw mediaError(MediaErrorCode::FileTooLarge, "The file " + quoted(path) + " is too large to open.");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return OutsideFile(fd, size, path);
}

OutsideFile::OutsideFile(int fd, std::uint64_t size, std::filesystem::path path)
    : fd_(fd), size_(size), path_(std::move(path)) {}

OutsideFile::OutsideFile(OutsideFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), path_(std::move(other.path_)) {}

OutsideFile& OutsideFile::operator=(OutsideFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        path_ = std::move(other.path_);
    }
    return *this;
}

OutsideFile::~OutsideFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::uint8_t> OutsideFile::readAll() const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw mediaError(
                MediaErrorCode::Unreadable,
                "The file " + quoted(path_) + " could not be read: " + std::strerror(errno) + ".");
        if (n == 0) break;  // shrank since the check: keep what is there
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void checkOutsideFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    (void)OutsideFile::open(path, maxBytes);
}

}  // namespace zelvo
