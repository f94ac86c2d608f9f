#include "platform/media/PartialFile.h"

#include "platform/core/FileDescriptor.h"
#include "platform/core/LeftoverSweep.h"
#include "platform/core/WriteJournal.h"
#include "platform/media/PartialFileName.h"
#include "platform/media/WriterError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace zelvo {

namespace {

constexpr int kIoBufferSize = 256 * 1024;
// mkostemps' random letters and the extension after them.
constexpr std::string_view kRandomPart = ".XXXXXX";
constexpr std::string_view kExtension = ".part";
constexpr int kMaxCreateAttempts = 8;

bool isRandomLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string systemText(int error) { return std::strerror(error); }

// The process's file-creation mask without changing it (umask() would race with other threads).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

// What a finished file gets: the usual permissions of the user's files. A session's files are
// private by their folder (0700), and a project saved elsewhere copies their read bits.
mode_t finishedFileMode() { return 0666 & ~currentUmask(); }

}  // namespace

struct FolderSpaceLimit::Room {
    std::filesystem::path folder;
    std::mutex lock;
    std::uint64_t size = 0;
    std::uint64_t used = 0;

    // How many of `wanted` bytes still fit; those are counted as used.
    std::size_t take(std::size_t wanted) {
        std::lock_guard guard(lock);
        const std::uint64_t left = size > used ? size - used : 0;
        const std::size_t granted = static_cast<std::size_t>(std::min<std::uint64_t>(left, wanted));
        used += granted;
        return granted;
    }
};

namespace {

std::mutex roomsLock;
std::vector<std::weak_ptr<FolderSpaceLimit::Room>>& rooms() {
    static std::vector<std::weak_ptr<FolderSpaceLimit::Room>> all;
    return all;
}

std::filesystem::path comparable(const std::filesystem::path& folder) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ignored), ignored);
}

// The limit `folder` is under, if a test set one.
std::shared_ptr<FolderSpaceLimit::Room> roomFor(const std::filesystem::path& folder) {
    std::lock_guard guard(roomsLock);
    if (rooms().empty()) return nullptr;
    const std::filesystem::path at = comparable(folder);
    for (const auto& weak : rooms()) {
        auto room = weak.lock();
        if (!room) continue;
        const auto [end, _] = std::mismatch(room->folder.begin(), room->folder.end(), at.begin(), at.end());
        if (end == room->folder.end()) return room;
    }
    return nullptr;
}

}  // namespace

FolderSpaceLimit::FolderSpaceLimit(std::filesystem::path folder, std::uint64_t bytes)
    : room_(std::make_shared<Room>()) {
    room_->folder = comparable(folder);
    room_->size = bytes;
    std::lock_guard guard(roomsLock);
    rooms().push_back(room_);
}

FolderSpaceLimit::~FolderSpaceLimit() {
    std::lock_guard guard(roomsLock);
    std::erase_if(rooms(), [&](const auto& weak) {
        const auto room = weak.lock();
        return !room || room == room_;
    });
}

std::uint64_t FolderSpaceLimit::used() const {
    std::lock_guard guard(room_->lock);
    return room_->used;
}

void FolderSpaceLimit::fill() {
    std::lock_guard guard(room_->lock);
    room_->size = room_->used;
}

struct PartialFile::State {
    std::shared_ptr<FolderSpaceLimit::Room> room;
    std::uint64_t whole = 0;  // bytes up to the end of the last whole fragment
    int fd = -1;
    std::size_t unflushed = 0;  // bytes written since the disk was last asked to catch up
    std::filesystem::path destination;
    std::filesystem::path temporary;
    AVIOContext* io = nullptr;
    WriteJournal::Entry journal;  // so that the next launch removes the file if this run is killed

    ~State() { discard(); }

    void closeIo() noexcept {
        if (io == nullptr) return;
        av_freep(&io->buffer);
        avio_context_free(&io);
    }

    void discard() noexcept {
        closeIo();
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
            ::unlink(temporary.c_str());
        }
        journal.reset();
    }
};

namespace {

// The disk is asked to start writing every this much, so that saving at the end waits only for
// the last of it instead of the whole movie.
constexpr std::size_t kWritebackBytes = 16u << 20;

int writePacket(void* opaque, std::uint8_t* buffer, int size) {
    auto& state = *static_cast<PartialFile::State*>(opaque);
    const int fd = state.fd;
    int fits = size;
    if (state.room) fits = static_cast<int>(state.room->take(static_cast<std::size_t>(size)));
    int done = 0;
    while (done < size) {
        if (done == fits) return AVERROR(ENOSPC);
        const ssize_t n = ::write(fd, buffer + done, static_cast<std::size_t>(fits - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        done += static_cast<int>(n);
    }
    state.unflushed += static_cast<std::size_t>(size);
    if (state.unflushed >= kWritebackBytes) {
        state.unflushed = 0;
        // Starts the writing without waiting for it; a failure shows at the final sync.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    return size;
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
    const int fd = static_cast<PartialFile::State*>(opaque)->fd;
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) return AVERROR(errno);
        return info.st_size;
    }
    const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

}  // namespace

Error ffmpegWriterError(WriterErrorCode code, const std::string& what, int averror) {
    if (averror == AVERROR(ENOSPC))
        return writerError(code, what + ": the disk is full.",
                           std::make_shared<const Error>(kSystemErrorDomain, ENOSPC, systemText(ENOSPC)));
    return writerError(code, what + ": " + ff::errorText(averror) + ".");
}

PartialFile::PartialFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
PartialFile::PartialFile(PartialFile&& other) noexcept = default;
PartialFile& PartialFile::operator=(PartialFile&& other) noexcept = default;
PartialFile::~PartialFile() = default;

PartialFile PartialFile::create(const std::filesystem::path& destination, IfKilled ifKilled) {
    if (destination.filename().empty()) {
        throw writerError(WriterErrorCode::CannotCreateFile,
                          "The file \"" + destination.string() + "\" cannot be created: no file name.");
    }
    const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    // Partial files of killed runs here go first; live ones are held and stay.
    removeLeftovers(folder, {kPartialFileLeftover});
    const auto cannotCreate = [&](int error) {
        return writerError(WriterErrorCode::CannotCreateFile,
                           "The file \"" + destination.filename().string() + "\" cannot be created in \"" +
                               folder.string() + "\": " + systemText(error) + ".");
    };
    const std::string pattern = (folder / ("." + destination.filename().string() + std::string(kRandomPart) +
                                           std::string(kExtension)))
                                    .string();
    for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkostemps creates with O_EXCL, so a symbolic link planted at the name is never followed.
        const int fd = ::mkostemps(name.data(), static_cast<int>(kExtension.size()), O_CLOEXEC);
        if (fd < 0) throw cannotCreate(errno);
        if (!holdTemporaryEntry(name.data(), fd)) {
            ::close(fd);  // another writer's sweep took it
            continue;
        }
        auto state = std::make_unique<State>();
        state->room = roomFor(folder);
        state->fd = fd;
        state->destination = destination;
        state->temporary = name.data();
        if (ifKilled == IfKilled::remove) state->journal = WriteJournal::record(state->temporary);
        return PartialFile(std::move(state));
    }
    throw cannotCreate(EBUSY);
}

bool isPartialFileName(std::string_view name) {
    // "." + at least one character of the destination's name + ".XXXXXX.part"
    const std::size_t tail = kRandomPart.size() + kExtension.size();
    if (name.size() < 2 + tail || name.front() != '.' || !name.ends_with(kExtension)) return false;
    const std::string_view random = name.substr(name.size() - tail, kRandomPart.size());
    return random.front() == '.' &&
           std::all_of(random.begin() + 1, random.end(), [](char c) { return isRandomLetter(c); });
}

const std::filesystem::path& PartialFile::destination() const { return state_->destination; }
const std::filesystem::path& PartialFile::temporaryPath() const { return state_->temporary; }

AVIOContext* PartialFile::io() {
    if (state_->io == nullptr) {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        if (buffer == nullptr) throw std::bad_alloc();
        state_->io =
            avio_alloc_context(buffer, kIoBufferSize, 1, state_.get(), nullptr, writePacket, seekFile);
        if (state_->io == nullptr) {
            av_free(buffer);
            throw std::bad_alloc();
        }
    }
    return state_->io;
}

void PartialFile::commit() {
    State& s = *state_;
    auto fail = [&](const std::string& what, int error) {
        const std::string name = s.destination.filename().string();
        s.discard();
        throw writerError(WriterErrorCode::WriteFailed, "The file \"" + name + "\" could not be written: " +
                                                            what + ": " + systemText(error) + ".");
    };
    if (s.fd < 0) fail("nothing to save", EBADF);
    if (s.io != nullptr) {
        avio_flush(s.io);
        const int ioError = s.io->error;
        s.closeIo();
        if (ioError < 0) fail("writing failed", AVUNERROR(ioError));
    }
    if (::fdatasync(s.fd) != 0) fail("saving to disk failed", errno);
    ::fchmod(s.fd, finishedFileMode());
    // Another descriptor of the same open file keeps the hold until the rename, so that no sweep
    // takes the finished file in between.
    const FileDescriptor held(::fcntl(s.fd, F_DUPFD_CLOEXEC, 0));
    if (::close(s.fd) != 0) {
        s.fd = -1;
        const int error = errno;
        ::unlink(s.temporary.c_str());
        fail("closing failed", error);
    }
    s.fd = -1;
    if (::rename(s.temporary.c_str(), s.destination.c_str()) != 0) {
        const int error = errno;
        ::unlink(s.temporary.c_str());
        fail("replacing the old file failed", error);
    }
    s.journal.reset();
}

void PartialFile::discard() noexcept {
    if (state_) state_->discard();
}

std::uint64_t PartialFile::markWhole() {
    State& s = *state_;
    if (s.io != nullptr) {
        avio_flush(s.io);
        if (s.io->error < 0) return s.whole;
        s.whole = static_cast<std::uint64_t>(avio_tell(s.io));
    }
    return s.whole;
}

bool PartialFile::keepWhole(std::uint64_t beyond) noexcept {
    State& s = *state_;
    if (s.fd < 0 || s.whole <= beyond) {
        s.discard();
        return false;
    }
    // What FFmpeg still holds is dropped, not written: it belongs to the fragment that failed.
    s.closeIo();
    if (::ftruncate(s.fd, static_cast<off_t>(s.whole)) != 0) {
        s.discard();
        return false;
    }
    // A failed sync loses nothing the page cache does not still hold: the file is kept anyway.
    ::fdatasync(s.fd);
    ::fchmod(s.fd, finishedFileMode());
    const FileDescriptor held(::fcntl(s.fd, F_DUPFD_CLOEXEC, 0));
    ::close(s.fd);
    s.fd = -1;
    if (::rename(s.temporary.c_str(), s.destination.c_str()) != 0) {
        ::unlink(s.temporary.c_str());
        return false;
    }
    return true;
}

bool restorePartialFile(const std::filesystem::path& partial, const std::filesystem::path& destination) {
    const FileDescriptor fd(::open(partial.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) return false;
    ::fchmod(fd.get(), finishedFileMode());
    return ::rename(partial.c_str(), destination.c_str()) == 0;
}

}  // namespace zelvo
