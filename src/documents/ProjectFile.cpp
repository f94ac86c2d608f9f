#include "documents/ProjectFile.h"

namespace zelvo {
namespace {

// Every key but "timeline", which is a shared object and coded by hand.
constexpr auto kProjectKeys = [](auto& io, auto& p) {
    io("version", p.version);
    io("layers", p.layers);
    io("background", p.background);
    io("cursorSettings", p.cursorSettings);
    io("animationSettings", p.animationSettings);
    io("audioSettings", p.audioSettings);
    io("transcriptionSegments", p.transcriptionSegments);
    io("logoOverlay", p.logoOverlay);
    io("backgroundMusicVolume", p.backgroundMusicVolume);
    io("mediaFiles", p.mediaFiles);
    io("exportResolution", p.exportResolution);
    io("originalRecordingResolution", p.originalRecordingResolution);
    io("viewKeyframes", p.viewKeyframes);
    io("thumbnailSettings", p.thumbnailSettings);
    io("closerSettings", p.closerSettings);
    io("keyboardOverlaySettings", p.keyboardOverlaySettings);
    io("touchSettings", p.touchSettings);
    io("backgroundMusicTrimStart", p.backgroundMusicTrimStart);
    io("backgroundMusicTrimEnd", p.backgroundMusicTrimEnd);
    io("showCaptions", p.showCaptions);
    io("backgroundMusicPath", p.backgroundMusicPath);
};

}  // namespace

void encode(Json& out, const ProjectFile& p) {
    encodeRecord(out, p, kProjectKeys);
    const Timeline empty(0);
    codeAt({"timeline", {}}, [&] { encode(out["timeline"], p.timeline ? *p.timeline : empty); });
}

void decode(const Json& in, ProjectFile& p) {
    ProjectFile read;
    read.version = 2;
    Decoder io(in, DecoderKind::lenient);
    kProjectKeys(io, read);
    if (const Json* timeline = io.find("timeline"))
        read.timeline = codeAt({"timeline", {}},
                               [&] { return std::shared_ptr<Timeline>(Timeline::fromJson(*timeline)); });
    p = std::move(read);
}

std::string projectFileText(const ProjectFile& file) { return writePrettySorted(toJson(file)); }

ProjectFile projectFileFromText(std::string_view text) { return decodeText<ProjectFile>(text); }

}  // namespace zelvo
