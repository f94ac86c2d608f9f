#include "documents/ProjectFile.h"

#include <tuple>

namespace zelvo {
namespace {

// A document setting every file holds.
template <class Member>
struct Setting {
    const char* key;
    Member member;
};
template <class M>
Setting(const char*, M) -> Setting<M>;

// A section an older file may lack; opening keeps the base's value then.
template <class Member>
struct Section {
    const char* key;
    Member member;
};
template <class M>
Section(const char*, M) -> Section<M>;

// Every document setting the file holds but the timeline and the music, each once, for the reader,
// the writer and the open.
constexpr std::tuple kSettings{
    Setting{"layers", &ProjectDocument::layers},
    Setting{"background", &ProjectDocument::background},
    Setting{"cursorSettings", &ProjectDocument::cursorSettings},
    Setting{"animationSettings", &ProjectDocument::animationSettings},
    Setting{"audioSettings", &ProjectDocument::audioSettings},
    Setting{"transcriptionSegments", &ProjectDocument::transcriptionSegments},
    Section{"logoOverlay", &ProjectDocument::logoOverlay},
    Setting{"backgroundMusicVolume", &ProjectDocument::backgroundMusicVolume},
    Setting{"originalRecordingResolution", &ProjectDocument::originalRecordingResolution},
    Setting{"viewKeyframes", &ProjectDocument::viewKeyframes},
    Section{"thumbnailSettings", &ProjectDocument::thumbnailSettings},
    Section{"closerSettings", &ProjectDocument::closerSettings},
    Section{"keyboardOverlaySettings", &ProjectDocument::keyboardOverlaySettings},
    Section{"touchSettings", &ProjectDocument::touchSettings},
    Setting{"backgroundMusicTrimStart", &ProjectDocument::backgroundMusicTrimStart},
    Setting{"backgroundMusicTrimEnd", &ProjectDocument::backgroundMusicTrimEnd},
    Setting{"showCaptions", &ProjectDocument::showCaptions},
};

template <class Visit>
void forEachSetting(Visit&& visit) {
    std::apply([&](const auto&... setting) { (visit(setting), ...); }, kSettings);
}

constexpr const char* kMusicKey = "backgroundMusicPath";

template <class T>
struct Unwrapped {
    using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
    using type = T;
};

template <class M>
void readSetting(Decoder& io, ProjectFile& file, const Setting<M>& setting) {
    io(setting.key, file.*setting.member);
}

// A section missing or null is one the file lacks.
template <class M>
void readSetting(Decoder& io, ProjectFile& file, const Section<M>& section) {
    using Value = typename Unwrapped<std::remove_cvref_t<decltype(file.*section.member)>>::type;
    std::optional<Value> value;
    io(section.key, value);
    if (value)
        file.*section.member = std::move(*value);
    else
        file.absentSections.insert(section.key);
}

template <class M>
void writeSetting(Encoder& io, const ProjectFile& file, const Setting<M>& setting) {
    io(setting.key, file.*setting.member);
}

// A section the file it was read from lacked is left out again: written back, the file keeps its form.
template <class M>
void writeSetting(Encoder& io, const ProjectFile& file, const Section<M>& section) {
    if (file.holds(section.key)) io(section.key, file.*section.member);
}

template <class M>
void keepBase(ProjectDocument&, const ProjectFile&, ProjectDocument&, const Setting<M>&) {}

template <class M>
void keepBase(ProjectDocument& d, const ProjectFile& file, ProjectDocument& base, const Section<M>& section) {
    if (!file.holds(section.key)) d.*section.member = std::move(base.*section.member);
}

}  // namespace

void encode(Json& out, const ProjectFile& p) {
    Encoder io(out);
    io("version", p.version);
    io("mediaFiles", p.mediaFiles);
    io("exportResolution", p.exportResolution);
    if (p.backgroundMusicURL) io(kMusicKey, p.backgroundMusicURL->string());
    forEachSetting([&](const auto& setting) { writeSetting(io, p, setting); });
    codeAt({"timeline", {}}, [&] {
        Timeline timeline;
        timeline.assign(p.timeline);
        encode(out["timeline"], timeline);
    });
}

void decode(const Json& in, ProjectFile& p) {
    ProjectFile file;
    file.version = 2;
    Decoder io(in, DecoderKind::lenient);
    io("version", file.version);
    io("mediaFiles", file.mediaFiles);
    io("exportResolution", file.exportResolution);
    std::optional<std::string> music;
    io(kMusicKey, music);
    if (!music)
        file.absentSections.insert(kMusicKey);
    else if (!music->empty() && music->front() == '/')
        file.backgroundMusicURL = *music;
    forEachSetting([&](const auto& setting) { readSetting(io, file, setting); });
    if (const Json* timeline = io.find("timeline"))
        file.timeline = codeAt({"timeline", {}}, [&] { return Timeline::fromJson(*timeline)->content(); });
    p = std::move(file);
}

ProjectFile projectFileOf(const ProjectDocument& d, MediaMap mediaFiles,
                          std::optional<VideoResolution> exportResolution) {
    ProjectFile file;
    static_cast<ProjectDocument&>(file) = d;
    file.mediaFiles = std::move(mediaFiles);
    file.exportResolution = exportResolution;
    return file;
}

ProjectDocument documentOf(const ProjectFile& file, ProjectDocument base) {
    ProjectDocument d = file;
    forEachSetting([&](const auto& setting) { keepBase(d, file, base, setting); });
    return d;
}

std::string projectFileText(const ProjectFile& file) { return writePrettySorted(toJson(file)); }

ProjectFile projectFileFromText(std::string_view text) { return decodeText<ProjectFile>(text); }

}  // namespace zelvo
