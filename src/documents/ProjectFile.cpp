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

ProjectFile projectFileOf(const ProjectDocument& d, MediaMap mediaFiles,
                          std::optional<VideoResolution> exportResolution) {
    ProjectFile file;
    file.version = ProjectFile::currentVersion;
    file.layers = d.layers;
    auto timeline = std::make_shared<Timeline>(d.timeline.duration);
    timeline->assign(d.timeline);
    file.timeline = std::move(timeline);
    file.background = d.background;
    file.cursorSettings = d.cursorSettings;
    file.animationSettings = d.animationSettings;
    file.audioSettings = d.audioSettings;
    file.transcriptionSegments = d.transcriptionSegments;
    file.logoOverlay = d.logoOverlay;
    file.backgroundMusicVolume = d.backgroundMusicVolume;
    file.mediaFiles = std::move(mediaFiles);
    file.exportResolution = exportResolution;
    file.originalRecordingResolution = d.originalRecordingResolution;
    file.viewKeyframes = d.viewKeyframes;
    file.thumbnailSettings = d.thumbnailSettings;
    file.closerSettings = d.closerSettings;
    file.keyboardOverlaySettings = d.keyboardOverlaySettings;
    file.touchSettings = d.touchSettings;
    file.backgroundMusicTrimStart = d.backgroundMusicTrimStart;
    file.backgroundMusicTrimEnd = d.backgroundMusicTrimEnd;
    file.showCaptions = d.showCaptions;
    if (d.backgroundMusicURL) file.backgroundMusicPath = d.backgroundMusicURL->string();
    return file;
}

ProjectDocument documentOf(const ProjectFile& file, ProjectDocument d) {
    d.layers = file.layers;
    d.timeline = file.timeline ? file.timeline->content() : TimelineContent{};
    d.background = file.background;
    d.cursorSettings = file.cursorSettings;
    d.animationSettings = file.animationSettings;
    d.audioSettings = file.audioSettings;
    d.transcriptionSegments = file.transcriptionSegments;
    if (file.logoOverlay) d.logoOverlay = file.logoOverlay;
    d.backgroundMusicVolume = file.backgroundMusicVolume;
    d.originalRecordingResolution = file.originalRecordingResolution;
    d.viewKeyframes = file.viewKeyframes;
    if (file.thumbnailSettings) d.thumbnailSettings = *file.thumbnailSettings;
    if (file.closerSettings) d.closerSettings = *file.closerSettings;
    if (file.keyboardOverlaySettings) d.keyboardOverlaySettings = *file.keyboardOverlaySettings;
    if (file.touchSettings) d.touchSettings = *file.touchSettings;
    d.backgroundMusicTrimStart = file.backgroundMusicTrimStart;
    d.backgroundMusicTrimEnd = file.backgroundMusicTrimEnd;
    d.showCaptions = file.showCaptions;
    d.backgroundMusicURL.reset();
    if (const auto& music = file.backgroundMusicPath; music && !music->empty() && music->front() == '/')
        d.backgroundMusicURL = *music;
    return d;
}

std::string projectFileText(const ProjectFile& file) { return writePrettySorted(toJson(file)); }

ProjectFile projectFileFromText(std::string_view text) { return decodeText<ProjectFile>(text); }

}  // namespace zelvo
