#include "platform/speech/SpeechDigests.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>

#include <array>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <map>
#include <mutex>
#include <tuple>

namespace zelvo {
namespace {

constexpr std::array<PinnedFile, 9> kPocketSphinxUsEnglish{{
    {"en-us/feat.params", "9f8058c107ebbc42abef6d39c67c6aedbcf60ac371332e550994e12a0392cb02"},
    {"en-us/mdef", "2360f9a86889c1cfee8bd618a0269387911e5fb2920a594f506b18b8c79683b0"},
    {"en-us/means", "832019e32cac12eb318964f96f469034acb12d0348eeddc3831831a100cb4dd4"},
    {"en-us/noisedict", "7295b07df2c204c4f87c6782b6be1a3859d7006d4e3864181c955d6dab105a33"},
    {"en-us/sendump", "8c9564c0d5bef69ca9d9bf1014abe162f071644cf02cf1fa8a483c3dc165a7a8"},
    {"en-us/transition_matrices", "c1f7f28ea43177be734be1f88bd7f1b9a853d0e660f8599c67c6eaeca8bb539a"},
    {"en-us/variances", "b00d696f85e96834fc10f8e5f06428d8c4db6bffdbe5845b6f69bf6efbc48fa5"},
    {"en-us.lm.bin", "db21d0642286677699e6dbc859d2e5395570222361999387ce60f6e1d01995d6"},
    {"cmudict-en-us.dict", "9de99dd2a24b63c653c1c30ab39388d05185cae36d0875f15c319b4ad6dc43af"},
}};

// What identifies a file's contents without reading it: a rewrite changes its time or size, a swap its inode.
using Stamp = std::tuple<dev_t, ino_t, off_t, long long, long long>;

std::optional<Stamp> stampOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return Stamp{info.st_dev, info.st_ino, info.st_size, static_cast<long long>(info.st_mtim.tv_sec),
                 static_cast<long long>(info.st_mtim.tv_nsec)};
}

}  // namespace

std::span<const PinnedFile> pocketSphinxUsEnglishFiles() { return kPocketSphinxUsEnglish; }

std::optional<std::string> fileSha256(const std::filesystem::path& file) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::pair<Stamp, std::string>> known;
    const auto before = stampOf(file);
    if (!before) return std::nullopt;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.find(file); it != known.end() && it->second.first == *before) return it->second.second;
    }
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in)) return std::nullopt;
    std::string digest = hash.result().toHex().toStdString();
    // Remembered only when the file did not change while it was read.
    if (stampOf(file) == before) {
        const std::lock_guard lock(mutex);
        known[file] = {*before, digest};
    }
    return digest;
}

std::optional<std::string> pinnedFileMismatch(const std::filesystem::path& root, std::span<const PinnedFile> files) {
    for (const PinnedFile& pinned : files) {
        const std::filesystem::path path = root / pinned.path;
        const auto digest = fileSha256(path);
        if (!digest) return "The speech model file " + path.string() + " cannot be read.";
        if (*digest != pinned.sha256)
            return "The speech model file " + path.string() +
                   " is not the one Zelvo was built with (its SHA-256 checksum differs), so it is not used.";
    }
    return std::nullopt;
}

namespace {

std::map<std::string, std::filesystem::path> filesUnder(const std::filesystem::path& folder) {
    std::map<std::string, std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).generic_string()] = entry.path();
    return files;
}

}  // namespace

void writeFolderManifest(const std::filesystem::path& folder, const std::filesystem::path& manifest) {
    std::string text;
    for (const auto& [relative, path] : filesUnder(folder)) {
        const auto digest = fileSha256(path);
        if (!digest) throw std::runtime_error("cannot read " + path.string());
        text += *digest + "  " + relative + "\n";
    }
    std::ofstream out(manifest, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + manifest.string());
}

std::optional<std::string> folderManifestMismatch(const std::filesystem::path& folder,
                                                  const std::filesystem::path& manifest) {
    std::ifstream in(manifest, std::ios::binary);
    if (!in) return "The speech model in " + folder.string() + " has no record of its checksums.";
    std::map<std::string, std::string> recorded;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0 || !isSha256Hex(std::string_view(line).substr(0, 64)))
            return "The record of the speech model's checksums, " + manifest.string() + ", is damaged.";
        recorded[line.substr(66)] = line.substr(0, 64);
    }
    std::map<std::string, std::filesystem::path> present;
    try {
        present = filesUnder(folder);
    } catch (const std::exception&) {
        return "The speech model in " + folder.string() + " cannot be read.";
    }
    for (const auto& [relative, digest] : recorded) {
        const auto it = present.find(relative);
        if (it == present.end()) return "The speech model file " + (folder / relative).string() + " is missing.";
        if (fileSha256(it->second) != digest)
            return "The speech model file " + it->second.string() +
                   " has changed since it was installed (its SHA-256 checksum differs), so it is not used.";
    }
    for (const auto& [relative, path] : present)
        if (!recorded.contains(relative))
            return "The speech model file " + path.string() + " was not part of the model as installed, so it is not used.";
    return std::nullopt;
}

bool isSha256Hex(std::string_view sha256) {
    if (sha256.size() != 64) return false;
    for (const char c : sha256)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace zelvo
