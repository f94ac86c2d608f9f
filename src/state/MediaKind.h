#pragma once
// What a location read from a project or preset file must hold before it is linked: the kind of
// media its field needs, opened through the safe open of outside media. Any thread.

#include <filesystem>
#include <string>
#include <vector>

#include "documents/MediaReferences.h"

namespace zelvo {

// Whether the file at `location` (an absolute path) is a local regular file that opens
// as `kind`: a movie with a picture for a layer, an image for a background or logo, a file with
// sound for music and audio tracks. Symbolic links, devices, FIFOs and anything else are refused.
bool opensAs(const std::filesystem::path& location, ReferenceKind kind);

// Whether `location` lies in one of `folders` (the program's own), taken as written.
bool isInside(const std::filesystem::path& location, const std::vector<std::filesystem::path>& folders);

// The user's words for a file that is not of `kind`: "“notes.txt” is not a movie Zelvo can play.
// Choose the movie of “Display 1”."
std::string notMediaOfKindText(const std::filesystem::path& file, ReferenceKind kind,
                               const std::string& owner);

}  // namespace zelvo
