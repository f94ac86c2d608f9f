#pragma once
// The top level of "project.json": a document plus what only the file holds (its version, the map
// from each media file's path at save time to its copy in the package, the export size, and which of
// the sections an older file may lack it held). Plain value, built by the save and read by the open.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/ProjectDocument.h"

namespace zelvo {

// Stored path at save time -> "media/" + the copy's name.
using MediaMap = std::map<std::string, std::string>;

struct ProjectFile : ProjectDocument {
    // What the save writes; a file without "version" reads as 2.
    static constexpr std::int64_t currentVersion = 3;

    std::int64_t version = currentVersion;
    MediaMap mediaFiles;
    std::optional<VideoResolution> exportResolution;
    // The keys of sections an older file may lack ("logoOverlay", "thumbnailSettings",
    // "closerSettings", "keyboardOverlaySettings", "touchSettings", "backgroundMusicPath") that this
    // one lacked when it was read. A file built to be saved lacks none.
    std::set<std::string, std::less<>> absentSections;

    bool holds(std::string_view key) const { return !absentSections.contains(key); }
};

// The file's record of a document, with the media copied into the package and the export size.
ProjectFile projectFileOf(const ProjectDocument& document, MediaMap mediaFiles,
                          std::optional<VideoResolution> exportResolution);
// The document a file describes. What an older file leaves out (the logo, the opening slide, the
// closer, the key overlay and the touch settings) keeps the value `base` holds. Locations are read as
// they stand; whoever opens the package re-links them. The music is a plain path in the file: one
// that is not absolute reads as none.
ProjectDocument documentOf(const ProjectFile& file, ProjectDocument base = {});

// Lenient: a missing or null key takes its default; a malformed value fails the whole record.
void encode(Json& out, const ProjectFile& value);
void decode(const Json& in, ProjectFile& value);

// The text of "project.json": pretty, keys sorted.
std::string projectFileText(const ProjectFile& file);
ProjectFile projectFileFromText(std::string_view text);

}  // namespace zelvo
