#pragma once
// A stand-in for a small file system, for tests: while one lives, the movie and GIF files written in
// its folder (or below it) share its room, and a write beyond that fails with ENOSPC, as on a disk
// that filled up. Any thread; limits of different folders may live at once.

#include <cstdint>
#include <filesystem>
#include <memory>

namespace zelvo {

class FolderSpaceLimit {
public:
    FolderSpaceLimit(std::filesystem::path folder, std::uint64_t bytes);
    ~FolderSpaceLimit();
    FolderSpaceLimit(const FolderSpaceLimit&) = delete;
    FolderSpaceLimit& operator=(const FolderSpaceLimit&) = delete;

    // Bytes written under the limit so far.
    std::uint64_t used() const;
    // The disk fills up now: no byte more fits.
    void fill();

    struct Room;  // defined in the source only

private:
    std::shared_ptr<Room> room_;
};

}  // namespace zelvo
