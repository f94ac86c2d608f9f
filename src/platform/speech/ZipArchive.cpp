#include "platform/speech/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech/SpeechError.h"

namespace zelvo {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kMaxComment = 0xFFFF;

[[noreturn]] void refuse(const std::string& why) {
    throw speechError(SpeechErrorCode::modelUnavailable, "The speech model's archive cannot be unpacked: " + why + ".");
}

std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

class Reader {
public:
    explicit Reader(const std::filesystem::path& path) : in_(path, std::ios::binary) {
        if (!in_) refuse("it cannot be opened");
        in_.seekg(0, std::ios::end);
        size_ = static_cast<std::uint64_t>(in_.tellg());
    }
    std::uint64_t size() const { return size_; }
    std::vector<unsigned char> read(std::uint64_t at, std::uint64_t length) {
        if (at > size_ || length > size_ - at) refuse("it is cut short");
        std::vector<unsigned char> out(static_cast<std::size_t>(length));
        in_.seekg(static_cast<std::streamoff>(at));
        in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(length));
        if (!in_) refuse("it cannot be read");
        return out;
    }
    std::ifstream& stream() { return in_; }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// A relative path of plain names; none for anything that could leave the destination.
std::optional<std::filesystem::path> safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return std::nullopt;
    std::filesystem::path out;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") out /= part;
        start = slash + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

void extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination, ZipLimits limits) {
    Reader reader(archive);
    if (reader.size() < kEndSize) refuse("it is not a zip archive");
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    const std::uint64_t tail = std::min<std::uint64_t>(reader.size(), kEndSize + kMaxComment);
    const auto end = reader.read(reader.size() - tail, tail);
    std::optional<std::size_t> found;
    for (std::size_t i = end.size() - kEndSize + 1; i-- > 0;)
        if (u32(&end[i]) == kEndSignature) {
            found = i;
            break;
        }
    if (!found) refuse("it is not a zip archive");
    const unsigned char* e = &end[*found];
    const std::uint16_t entries = u16(e + 10);
    const std::uint32_t directorySize = u32(e + 12), directoryOffset = u32(e + 16);
    if (entries == 0xFFFF || directoryOffset == 0xFFFFFFFF) refuse("archives beyond 4 GB are not supported");
    if (entries > limits.maxEntries) refuse("it holds too many files");
    const auto directory = reader.read(directoryOffset, directorySize);

    std::filesystem::create_directories(destination);
    std::uint64_t total = 0;
    std::size_t at = 0;
    for (std::uint16_t n = 0; n < entries; ++n) {
        if (at + 46 > directory.size() || u32(&directory[at]) != kCentralSignature) refuse("its index is damaged");
        const unsigned char* c = &directory[at];
        const std::uint16_t flags = u16(c + 8), method = u16(c + 10);
        const std::uint32_t crc = u32(c + 16), packed = u32(c + 20), unpacked = u32(c + 24);
        const std::uint16_t nameLength = u16(c + 28), extraLength = u16(c + 30), commentLength = u16(c + 32);
        const std::uint32_t external = u32(c + 38), localOffset = u32(c + 42);
        if (at + 46 + nameLength > directory.size()) refuse("its index is damaged");
        const std::string name(reinterpret_cast<const char*>(c + 46), nameLength);
        at += 46 + nameLength + extraLength + commentLength;

        if (flags & 1) refuse("it is encrypted");
        const std::uint32_t mode = external >> 16;
        if ((mode & 0170000) == 0120000) refuse("it holds a link (" + name + ")");
        const auto relative = safeName(name);
        if (!relative) refuse("a file would land outside its folder (" + name + ")");
        const std::filesystem::path target = destination / *relative;
        if (name.back() == '/') {
            std::filesystem::create_directories(target);
            continue;
        }
        if (method != 0 && method != 8) refuse("it uses an unsupported compression (" + name + ")");
        total += unpacked;
        if (total > limits.maxTotalBytes) refuse("it unpacks to more than the limit");

        const auto local = reader.read(localOffset, 30);
        if (u32(local.data()) != kLocalSignature) refuse("it is damaged (" + name + ")");
        const std::uint64_t dataAt =
            std::uint64_t{localOffset} + 30 + u16(local.data() + 26) + u16(local.data() + 28);
        const auto data = reader.read(dataAt, packed);

        std::vector<unsigned char> bytes;
        if (method == 0) {
            if (packed != unpacked) refuse("it is damaged (" + name + ")");
            bytes = data;
        } else {
            bytes.resize(unpacked);
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) refuse("the decompressor did not start");
            z.next_in = const_cast<Bytef*>(data.data());
            z.avail_in = static_cast<uInt>(data.size());
            z.next_out = bytes.data();
            z.avail_out = static_cast<uInt>(bytes.size());
            const int result = inflate(&z, Z_FINISH);
            const bool whole = result == Z_STREAM_END && z.total_out == unpacked;
            inflateEnd(&z);
            if (!whole) refuse("it is damaged (" + name + ")");
        }
        if (crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())) != crc) refuse("it is damaged (" + name + ")");
        std::filesystem::create_directories(target.parent_path());
        // Never through a link already in the destination.
        std::error_code error;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) refuse("it would write through a link");
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) refuse("the disk refused " + relative->string());
    }
}

}  // namespace zelvo
