#include "platform/core/WriteJournal.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/Uuid.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace zelvo {
namespace {

constexpr std::string_view kRecordSuffix = ".write";
// A record being written: it takes its name only once complete and locked, so a launch never reads
// half a path.
constexpr std::string_view kPendingSuffix = ".pending";
// No path we write is longer; a longer record is not ours.
constexpr std::size_t kMaxRecordBytes = 4096;

std::mutex& folderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& currentFolder() {
    static std::filesystem::path folder;
    return folder;
}

bool isRecordName(std::string_view name) { return isNameWithUuid(name, "", kRecordSuffix); }
bool isPendingName(std::string_view name) { return isNameWithUuid(name, ".", kPendingSuffix); }

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> readRecord(int fd) {
    std::string text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxRecordBytes) return std::nullopt;
    }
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
    while (const dirent* entry = ::readdir(stream)) names.emplace_back(entry->d_name);
    ::closedir(stream);
    return names;
}

}  // namespace

void WriteJournal::setFolder(std::filesystem::path folder) {
    const std::lock_guard lock(folderMutex());
    currentFolder() = std::move(folder);
}

WriteJournal::Entry& WriteJournal::Entry::operator=(Entry&& other) noexcept {
    if (this != &other) {
        reset();
        path_ = std::move(other.path_);
        fd_ = std::move(other.fd_);
    }
    return *this;
}

void WriteJournal::Entry::reset() noexcept {
    if (!fd_.isValid()) return;
    // Unlinked while still locked: a launch that opened it meanwhile finds it gone once it may lock it.
    ::unlink(path_.c_str());
    fd_.reset();
}

WriteJournal::Entry WriteJournal::record(const std::filesystem::path& path) {
    std::filesystem::path folder;
    {
        const std::lock_guard lock(folderMutex());
        folder = currentFolder();
    }
    if (folder.empty()) return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return {};
    try {
        ensurePrivateFolder(folder);
        const std::string id = Uuid::random().toString();
        const std::string pending = "." + id + std::string(kPendingSuffix);
        const std::string name = id + std::string(kRecordSuffix);
        FileDescriptor fd = openPrivateFile(folder, pending, PrivateFileMode::createNew);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !writeAll(fd.get(), absolute.string()) ||
            ::rename((folder / pending).c_str(), (folder / name).c_str()) != 0) {
            const int failure = errno;
            ::unlink((folder / pending).c_str());
            throw Error("Zelvo.WriteJournal", failure, std::strerror(failure));
        }
        return Entry(folder / name, std::move(fd));
    } catch (const Error& e) {
        log("[Files] Not recorded in the journal of writes: ", path.filename().string(), ": ", e.description());
        return {};
    }
}

int removeJournaledLeftovers(const std::filesystem::path& folder, std::initializer_list<LeftoverPattern> patterns) {
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folderFd.isValid()) return 0;
    int removed = 0;
    for (const std::string& name : namesIn(folderFd.get())) {
        const bool record = isRecordName(name);
        if (!record && !isPendingName(name)) continue;
        const FileDescriptor fd(::openat(folderFd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // Held: the write it records still runs, in this process or another.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Its run ended between the listing and the lock.
        if (::fstat(fd.get(), &info) != 0 || info.st_nlink == 0) continue;
        if (record) {
            const std::optional<std::string> text = readRecord(fd.get());
            const std::filesystem::path named = text ? std::filesystem::path(*text) : std::filesystem::path();
            if (named.is_absolute() && named.has_filename() && text->find('\0') == std::string::npos)
                removed += removeLeftoverNamed(named.parent_path(), named.filename().string(), patterns) ? 1 : 0;
        }
        ::unlinkat(folderFd.get(), name.c_str(), 0);
    }
    if (removed > 0) log("[Files] Removed ", removed, " leftover(s) of writes killed in an earlier run");
    return removed;
}

}  // namespace zelvo
