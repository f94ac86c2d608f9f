#pragma once
// Names of what an export keeps in the private temporary folder while it runs, and the removal of
// what killed exports left there. Usable on any thread.

#include <filesystem>

namespace zelvo {

// A new path for a GIF export's intermediate movie: "gif_intermediate_<UUID>.mp4" in `folder`.
std::filesystem::path gifIntermediatePath(const std::filesystem::path& folder);

// Removes the intermediate movies and partial files that killed exports left in the private
// temporary folder; recording sessions and anything else there stay. Meant for the program's start,
// before any export runs; a folder that is missing or not private is left alone.
void removeExportLeftovers(const std::filesystem::path& temporaryFolder);

}  // namespace zelvo
