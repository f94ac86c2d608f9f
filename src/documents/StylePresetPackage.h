#pragma once
// Style-preset packages: a folder "<name>.zelvostyle" holding "preset.json" and "media". Only files
// inside the package are ever read; a new package is assembled beside the old one and swapped in
// when complete. Main thread (synchronous file work).

#include <filesystem>
#include <map>
#include <string>

#include "documents/PackageFiles.h"
#include "documents/StylePreset.h"

namespace zelvo {

inline constexpr const char* kStylePresetErrorDomain = "Zelvo.StylePresetError";

class StylePresetError : public Error {
public:
    enum class Code { missingPresetFile = 1 };
    explicit StylePresetError(Code code);
};

// The largest "preset.json" that is read: its pictures are held to a logo's limits.
inline constexpr std::uint64_t kMaxStylePresetFileBytes = 64'000'000;

// The package's "preset.json", decoded (one larger than kMaxStylePresetFileBytes is refused before
// it is read). Throws StylePresetError (no such regular file inside the
// package, or the location is a plain file), a read error or the decoder's DecodingError.
StylePreset readStylePresetPackage(const std::string& packagePath);

// Copies each medium of `mediaFiles` that lies inside the package into the existing folder `into`,
// under its own file name (an existing file of that name is kept). Returns recorded path -> the new
// path. Missing, outside or uncopyable media are left out.
std::map<std::string, std::string> unpackPresetMedia(const PackageFolder& package, const MediaMap& mediaFiles,
                                                     const std::string& into);

class StylePresetPackageWriter {
public:
    // Creates the staging package beside `destination`; throws Error.
    explicit StylePresetPackageWriter(std::string destination);

    // Copies the file of one location field into "media" under a unique name and maps it. A missing
    // file or a failed copy is logged and left out; it never throws.
    void copyMedia(const std::optional<std::filesystem::path>& location);
    const MediaMap& mediaFiles() const { return media_; }

    // Writes "preset.json" and puts the package in the destination's place; throws Error.
    void commit(const StylePreset& preset);

private:
    StagedPackage staged_;
    MediaMap media_;
};

}  // namespace zelvo
