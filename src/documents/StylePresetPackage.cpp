#include "documents/StylePresetPackage.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "documents/ProjectPackage.h"
#include "platform/core/Log.h"

namespace zelvo {

StylePresetError::StylePresetError(Code code)
    : Error(kStylePresetErrorDomain, static_cast<int>(code), "The style preset file is missing or corrupt.") {
}

StylePreset readStylePresetPackage(const std::string& packagePath) {
    const auto package = PackageFolder::open(packagePath);
    if (!package) throw StylePresetError(StylePresetError::Code::missingPresetFile);
    FileDescriptor file = package->openRegularFile("preset.json");
    if (!file.isValid()) throw StylePresetError(StylePresetError::Code::missingPresetFile);
    return stylePresetFromText(
        readWholeFile(file.get(), "preset.json", kMaxStylePresetFileBytes, "style preset file"));
}

std::map<std::string, std::string> unpackPresetMedia(const PackageFolder& package, const MediaMap& mediaFiles,
                                                     const std::string& into) {
    std::map<std::string, std::string> moved;
    const FileDescriptor folder(::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid()) return moved;
    for (const auto& [recorded, inPackage] : mediaFiles) {
        const auto parts = confinedComponents(inPackage);
        FileDescriptor source = package.openRegularFile(inPackage);
        if (!parts || !source.isValid()) continue;
        const std::string& name = parts->back();
        struct stat existing {};
        if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
            try {
                copyFileInto("/proc/self/fd/" + std::to_string(source.get()), folder.get(), name);
            } catch (const Error& e) {
                log("[StylePresetService] Warning: failed to copy media ", name, ": ", e.description());
                continue;
            }
        }
        moved[recorded] = into + "/" + name;
    }
    return moved;
}

StylePresetPackageWriter::StylePresetPackageWriter(std::string destination)
    : staged_(std::move(destination), kStylePresetPackage) {}

void StylePresetPackageWriter::copyMedia(const std::optional<std::filesystem::path>& location) {
    if (!location) return;
    const std::string& path = location->native();
    struct stat info {};
    if (!location->is_absolute() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        log("[StylePresetService] Warning: source file missing: ", path);
        return;
    }
    if (media_.contains(path)) return;  // one copy of a file referenced twice
    const std::string name = uniqueFilename(path, media_);
    try {
        copyFileInto(path, staged_.mediaFd(), name);
    } catch (const Error& e) {
        log("[StylePresetService] Warning: failed to copy ", std::filesystem::path(path).filename().string(),
            ": ", e.description());
        return;
    }
    media_[path] = "media/" + name;
}

void StylePresetPackageWriter::commit(const StylePreset& preset) {
    staged_.commit(stylePresetText(preset));
    log("[StylePresetService] Exported style preset to ",
        std::filesystem::path(staged_.destination()).filename().string());
}

}  // namespace zelvo
