#pragma once
// A file that came from outside (a project, a preset, an import, a setting), opened read-only only if
// it is a local regular file within a size cap. Holding the open descriptor means later reads see the
// file that was checked, not whatever the path names by then. Usable on any thread, one owner at a time.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

namespace zelvo {

class OutsideFile {
public:
    static constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();
    // Still images are decoded whole in memory; larger files are refused before reading.
    static constexpr std::uint64_t kImageMaxBytes = 256ull << 20;

    // Refuses a missing path, a symbolic link as the last component, directories, devices, FIFOs and
    // sockets, and files larger than `maxBytes`. Throws zelvo::Error (Zelvo.MediaError) with a clear text.
    static OutsideFile open(const std::filesystem::path& path, std::uint64_t maxBytes = kNoSizeLimit);

    OutsideFile(OutsideFile&& other) noexcept;
    OutsideFile& operator=(OutsideFile&& other) noexcept;
    OutsideFile(const OutsideFile&) = delete;
    OutsideFile& operator=(const OutsideFile&) = delete;
    ~OutsideFile();

    int descriptor() const { return fd_; }
    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }

    // The whole file, read through the checked descriptor. Throws zelvo::Error on a read failure.
    std::vector<std::uint8_t> readAll() const;

private:
    OutsideFile(int fd, std::uint64_t size, std::filesystem::path path);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::filesystem::path path_;
};

// Opens and closes again: a quick yes-or-throw for callers that only need the check.
void checkOutsideFile(const std::filesystem::path& path, std::uint64_t maxBytes = OutsideFile::kNoSizeLimit);

}  // namespace zelvo
