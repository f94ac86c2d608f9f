#include "documents/ProjectFile.h"

#include <tuple>

namespace zelvo {
namespace {

// One document setting as the file holds it: its key, the file's member and the document's.
template <class FileMember, class DocumentMember>
struct Setting {
    const char* key;
    FileMember file;
    DocumentMember document;
};
template <class F, class D>
Setting(const char*, F, D) -> Setting<F, D>;

// A section an older file may lack, optional in the file; opening keeps the base's value then.
template <class FileMember, class DocumentMember>
struct Section {
    const char* key;
    FileMember file;
    DocumentMember document;
};
template <class F, class D>
Section(const char*, F, D) -> Section<F, D>;

// Every document setting the file holds but the timeline (a shared object) and the music (a plain
// path), each once, for the reader, the writer and both copies.
constexpr std::tuple kSettings{
    Setting{"layers", &ProjectFile::layers, &ProjectDocument::layers},
    Setting{"background", &ProjectFile::background, &ProjectDocument::background},
    Setting{"cursorSettings", &ProjectFile::cursorSettings, &ProjectDocument::cursorSettings},
    Setting{"animationSettings", &ProjectFile::animationSettings, &ProjectDocument::animationSettings},
    Setting{"audioSettings", &ProjectFile::audioSettings, &ProjectDocument::audioSettings},
    Setting{"transcriptionSegments", &ProjectFile::transcriptionSegments, &ProjectDocument::transcriptionSegments},
    Section{"logoOverlay", &ProjectFile::logoOverlay, &ProjectDocument::logoOverlay},
    Setting{"backgroundMusicVolume", &ProjectFile::backgroundMusicVolume, &ProjectDocument::backgroundMusicVolume},
    Setting{"originalRecordingResolution", &ProjectFile::originalRecordingResolution,
            &ProjectDocument::originalRecordingResolution},
    Setting{"viewKeyframes", &ProjectFile::viewKeyframes, &ProjectDocument::viewKeyframes},
    Section{"thumbnailSettings", &ProjectFile::thumbnailSettings, &ProjectDocument::thumbnailSettings},
    Section{"closerSettings", &ProjectFile::closerSettings, &ProjectDocument::closerSettings},
    Section{"keyboardOverlaySettings", &ProjectFile::keyboardOverlaySettings,
            &ProjectDocument::keyboardOverlaySettings},
    Section{"touchSettings", &ProjectFile::touchSettings, &ProjectDocument::touchSettings},
    Setting{"backgroundMusicTrimStart", &ProjectFile::backgroundMusicTrimStart,
            &ProjectDocument::backgroundMusicTrimStart},
    Setting{"backgroundMusicTrimEnd", &ProjectFile::backgroundMusicTrimEnd, &ProjectDocument::backgroundMusicTrimEnd},
    Setting{"showCaptions", &ProjectFile::showCaptions, &ProjectDocument::showCaptions},
};

template <class Visit>
void forEachSetting(Visit&& visit) {
    std::apply([&](const auto&... setting) { (visit(setting), ...); }, kSettings);
}

// The file's own keys, then the settings; "timeline" is coded by hand.
constexpr auto kProjectKeys = [](auto& io, auto& p) {
    io("version", p.version);
    io("mediaFiles", p.mediaFiles);
    io("exportResolution", p.exportResolution);
    io("backgroundMusicPath", p.backgroundMusicPath);
    forEachSetting([&](const auto& setting) { io(setting.key, p.*setting.file); });
};

template <class F, class D>
void take(ProjectDocument& d, const ProjectFile& file, const Setting<F, D>& setting) {
    d.*setting.document = file.*setting.file;
}

template <class F, class D>
void take(ProjectDocument& d, const ProjectFile& file, const Section<F, D>& section) {
    if (const auto& value = file.*section.file) d.*section.document = *value;
}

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
    forEachSetting([&](const auto& setting) { file.*setting.file = d.*setting.document; });
    auto timeline = std::make_shared<Timeline>(d.timeline.duration);
    timeline->assign(d.timeline);
    file.timeline = std::move(timeline);
    if (d.backgroundMusicURL) file.backgroundMusicPath = d.backgroundMusicURL->string();
    file.mediaFiles = std::move(mediaFiles);
    file.exportResolution = exportResolution;
    return file;
}

ProjectDocument documentOf(const ProjectFile& file, ProjectDocument d) {
    forEachSetting([&](const auto& setting) { take(d, file, setting); });
    d.timeline = file.timeline ? file.timeline->content() : TimelineContent{};
    d.backgroundMusicURL.reset();
    if (const auto& music = file.backgroundMusicPath; music && !music->empty() && music->front() == '/')
        d.backgroundMusicURL = *music;
    return d;
}

std::string projectFileText(const ProjectFile& file) { return writePrettySorted(toJson(file)); }

ProjectFile projectFileFromText(std::string_view text) { return decodeText<ProjectFile>(text); }

}  // namespace zelvo
