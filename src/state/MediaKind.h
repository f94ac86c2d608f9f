#pragma once
// What a location read from a project or preset file must hold before it is linked: the kind of
// media its field needs, opened through the safe open of outside media. Any thread.

#include <filesystem>

namespace zelvo {

enum class MediaKind { movie, image, sound };

// Whether the file at `location` (an absolute path) is a local regular file that opens
// as `kind`: a movie with a picture for a layer, an image for a background or logo, a file with
// sound for music and audio tracks. Symbolic links, devices, FIFOs and anything else are refused.
bool opensAs(const std::filesystem::path& location, MediaKind kind);

// Where a refused location is kept: the file's name in `folder`, the copy that was not found, so
// nothing opens or copies the file it named and the user sees which file to re-link.
std::filesystem::path unresolvedLocation(const std::filesystem::path& folder,
                                         const std::filesystem::path& location);

}  // namespace zelvo
