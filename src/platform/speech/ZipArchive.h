#pragma once
// Unpacking the zip archive a speech model is published in. Only plain files and folders come
// out: entries that name a place outside the destination, links, encrypted entries and methods
// other than stored and deflated are refused, as are archives beyond the size limits. Each file's
// CRC is checked. Thread: any (one call at a time per destination).

#include <cstdint>
#include <filesystem>

namespace zelvo {

struct ZipLimits {
    std::uint64_t maxTotalBytes = std::uint64_t{8} << 30;  // unpacked
    std::uint32_t maxEntries = 100000;
};

// Unpacks `archive` into `destination` (made when missing). Throws zelvo::Error in the speech
// domain; a partly unpacked destination is the caller's to remove.
void extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                ZipLimits limits = {});

}  // namespace zelvo
