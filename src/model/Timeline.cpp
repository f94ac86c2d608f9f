#include "model/Timeline.h"

#include <algorithm>

#include "model/VideoLayer.h"

namespace zelvo {
namespace {

using TrackType = Track::TrackType;

constexpr EnumCase<TrackType> kTrackTypes[] = {
    {TrackType::screenVideo, "Screen"},       {TrackType::cameraVideo, "Camera"},
    {TrackType::backgroundAudio, "Music"},    {TrackType::voiceAudio, "Voice"},
    {TrackType::systemAudio, "System Audio"}, {TrackType::transcription, "Captions"},
    {TrackType::cursorEvents, "Cursor"},      {TrackType::logo, "Logo"},
    {TrackType::overlays, "Overlays"},        {TrackType::drawing, "Drawing"},
};

constexpr auto kClipKeys = [](auto& io, auto& c) {
    io("id", c.id);
    io("layerID", c.layerID);
    io("startTime", c.startTime);
    io("duration", c.duration);
    io("trimIn", c.trimIn);
    io("trimOut", c.trimOut);
    io("speed", c.speed);
    io("isDisabled", c.isDisabled);
};

constexpr auto kTrackKeys = [](auto& io, auto& t) {
    io("id", t.id);
    io("name", t.name);
    io("type", t.type);
    io("clips", t.clips);
    io("isMuted", t.isMuted);
    io("isSolo", t.isSolo);
    io("volume", t.volume);
    io("height", t.height);
    io.url("sourceURL", t.sourceURL);
};

constexpr auto kMarkerKeys = [](auto& io, auto& m) {
    io("id", m.id);
    io("time", m.time);
    io("label", m.label);
    io("color", m.color);
};

template <class T>
std::shared_ptr<const std::vector<T>> emptyList() {
    static const auto empty = std::make_shared<const std::vector<T>>();
    return empty;
}

Track trackWithClip(std::string name, TrackType type, Clip clip) {
    Track track;
    track.name = std::move(name);
    track.type = type;
    track.clips = {std::move(clip)};
    return track;
}

}  // namespace

const EnumTable<TrackType>& enumTable(TrackType) {
    static constexpr EnumTable<TrackType> table{"TrackType", kTrackTypes};
    return table;
}

const Track* layerTimelineTrack(const std::vector<Track>& videoTracks, const Uuid& layerID) {
    for (const Track& track : videoTracks) {
        for (const Clip& clip : track.clips) {
            if (clip.layerID == layerID) return &track;
        }
    }
    return nullptr;
}

bool Track::isAudio() const {
    return type == TrackType::backgroundAudio || type == TrackType::voiceAudio ||
           type == TrackType::systemAudio;
}

bool Track::isVideo() const { return type == TrackType::screenVideo || type == TrackType::cameraVideo; }

CursorEventList TimelineContent::emptyCursorEvents() { return emptyList<CursorEvent>(); }
KeyEventList TimelineContent::emptyKeyEvents() { return emptyList<KeyEvent>(); }

namespace {

std::vector<Track> tracksWhere(const std::vector<Track>& tracks, bool (Track::*test)() const) {
    std::vector<Track> out;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(out),
                 [test](const Track& t) { return (t.*test)(); });
    return out;
}

}  // namespace

std::vector<Track> TimelineContent::audioTracks() const { return tracksWhere(tracks, &Track::isAudio); }
std::vector<Track> TimelineContent::videoTracks() const { return tracksWhere(tracks, &Track::isVideo); }

Timeline::Timeline(double duration) {
    content_.duration = duration;
    content_.outPoint = duration;
}

Timeline::ObserverToken Timeline::addObserver(Observer observer) {
    observers_.emplace_back(nextToken_, std::move(observer));
    return nextToken_++;
}

void Timeline::removeObserver(ObserverToken token) {
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void Timeline::notify(Property property) {
    // A copy, so that an observer may add or remove observers.
    const auto observers = observers_;
    for (const auto& [token, observer] : observers) observer(property);
}

void Timeline::setTracks(std::vector<Track> tracks) {
    content_.tracks = std::move(tracks);
    notify(Property::tracks);
}

void Timeline::setDuration(double seconds) {
    content_.duration = seconds;
    notify(Property::duration);
}

void Timeline::setPlayhead(double seconds) {
    content_.playhead = seconds;
    notify(Property::playhead);
}

void Timeline::setInPoint(double seconds) {
    content_.inPoint = seconds;
    notify(Property::inPoint);
}

void Timeline::setOutPoint(double seconds) {
    content_.outPoint = seconds;
    notify(Property::outPoint);
}

void Timeline::setMarkers(std::vector<Marker> markers) {
    content_.markers = std::move(markers);
    notify(Property::markers);
}

void Timeline::setCursorEvents(CursorEventList events) {
    content_.cursorEvents = events ? std::move(events) : emptyList<CursorEvent>();
    // Advanced before the notice, so that observers see the revision of the list they are told about.
    ++cursorEventsRevision_;
    notify(Property::cursorEvents);
}

void Timeline::setCursorEvents(std::vector<CursorEvent> events) {
    setCursorEvents(std::make_shared<const std::vector<CursorEvent>>(std::move(events)));
}

void Timeline::setCursorEvent(std::size_t index, CursorEvent event) {
    if (index >= content_.cursorEvents->size()) return;
    auto copy = std::make_shared<std::vector<CursorEvent>>(*content_.cursorEvents);
    (*copy)[index] = std::move(event);
    setCursorEvents(CursorEventList(std::move(copy)));
}

void Timeline::setKeyEvents(KeyEventList events) {
    content_.keyEvents = events ? std::move(events) : emptyList<KeyEvent>();
    notify(Property::keyEvents);
}

void Timeline::setKeyEvents(std::vector<KeyEvent> events) {
    setKeyEvents(std::make_shared<const std::vector<KeyEvent>>(std::move(events)));
}

void Timeline::setDrawingStrokes(std::vector<DrawingStroke> strokes) {
    content_.drawingStrokes = std::move(strokes);
    notify(Property::drawingStrokes);
}

void Timeline::setTouchGestures(std::vector<TouchGesture> gestures) {
    content_.touchGestures = std::move(gestures);
    notify(Property::touchGestures);
}

void Timeline::assign(TimelineContent content) {
    setTracks(std::move(content.tracks));
    setDuration(content.duration);
    setPlayhead(content.playhead);
    setInPoint(content.inPoint);
    setOutPoint(content.outPoint);
    setMarkers(std::move(content.markers));
    setCursorEvents(std::move(content.cursorEvents));
    setKeyEvents(std::move(content.keyEvents));
    setDrawingStrokes(std::move(content.drawingStrokes));
    setTouchGestures(std::move(content.touchGestures));
}

void Timeline::appendTrack(Track track) {
    auto tracks = content_.tracks;
    tracks.push_back(std::move(track));
    setTracks(std::move(tracks));
}

void Timeline::addTrack(const VideoLayer& layer) {
    Clip clip;
    clip.layerID = layer.id;
    clip.startTime = layer.trimStart;
    // A trim start beyond the end would give a clip that ends before it begins.
    clip.duration = std::max(0.0, layer.trimEnd.value_or(content_.duration) - layer.trimStart);
    appendTrack(trackWithClip(layer.name,
                              layer.isCameraLayer() ? TrackType::cameraVideo : TrackType::screenVideo,
                              std::move(clip)));
}

void Timeline::addDrawingTrack(std::vector<DrawingStroke> strokes) {
    if (strokes.empty()) return;
    const double start = strokes.front().startTime;
    const double end = strokes.back().lastPointTime() + strokes.back().fadeDuration;
    setDrawingStrokes(std::move(strokes));
    Clip clip;
    clip.layerID = Uuid::random();
    clip.startTime = start;
    clip.duration = end - start;
    appendTrack(trackWithClip("Drawing", TrackType::drawing, std::move(clip)));
}

std::vector<Track> Timeline::audioTracks() const { return tracksWhere(content_.tracks, &Track::isAudio); }
std::vector<Track> Timeline::videoTracks() const { return tracksWhere(content_.tracks, &Track::isVideo); }

void encode(Json& out, const Clip& c) { encodeRecord(out, c, kClipKeys); }
void decode(const Json& in, Clip& c) { decodeRecord(in, c, DecoderKind::strict, kClipKeys); }
void encode(Json& out, const Track& t) { encodeRecord(out, t, kTrackKeys); }
void decode(const Json& in, Track& t) { decodeRecord(in, t, DecoderKind::strict, kTrackKeys); }
void encode(Json& out, const Marker& m) { encodeRecord(out, m, kMarkerKeys); }
void decode(const Json& in, Marker& m) { decodeRecord(in, m, DecoderKind::strict, kMarkerKeys); }

void encode(Json& out, const Timeline& t) {
    Encoder io(out);
    io("tracks", t.tracks());
    io("duration", t.duration());
    io("inPoint", t.inPoint());
    io("outPoint", t.outPoint());
    io("markers", t.markers());
    io("cursorEvents", t.cursorEvents());
    io("keyEvents", t.keyEvents());
    io("drawingStrokes", t.drawingStrokes());
    io("touchGestures", t.touchGestures());
}

void write(JsonWriter& out, const Timeline& t) {
    // Keys in sorted order, which the pretty form needs and the compact form does not mind.
    out.beginObject();
    auto field = [&](const char* key, const auto& value) {
        out.key(key);
        codeAt({key, {}}, [&] { writeValue(out, value); });
    };
    field("cursorEvents", t.cursorEvents());
    field("drawingStrokes", t.drawingStrokes());
    field("duration", t.duration());
    field("inPoint", t.inPoint());
    field("keyEvents", t.keyEvents());
    field("markers", t.markers());
    field("outPoint", t.outPoint());
    field("touchGestures", t.touchGestures());
    field("tracks", t.tracks());
    out.endObject();
}

std::vector<StreamedArray> Timeline::streamedArrays(const std::vector<std::string>& path,
                                                    StreamedEvents& into) {
    auto at = [&](const char* key) {
        auto full = path;
        full.emplace_back(key);
        return full;
    };
    return {
        {at("cursorEvents"), [&into] { into.cursorEvents.emplace().reserve(1024); },
         [&into](const Json& e) { decodeValue(e, into.cursorEvents->emplace_back()); }},
        {at("keyEvents"), [&into] { into.keyEvents.emplace(); },
         [&into](const Json& e) { decodeValue(e, into.keyEvents->emplace_back()); }},
    };
}

void Timeline::assignFromJson(const Json& in, StreamedEvents streamed) {
    std::vector<Track> tracks;
    double duration = 0, inPoint = 0, outPoint = 0;
    std::vector<Marker> markers;
    std::vector<CursorEvent> cursorEvents;
    std::vector<KeyEvent> keyEvents;
    std::vector<DrawingStroke> strokes;
    std::vector<TouchGesture> gestures;
    Decoder strict(in, DecoderKind::strict);
    strict("tracks", tracks);
    strict("duration", duration);
    strict("inPoint", inPoint);
    strict("outPoint", outPoint);
    strict("markers", markers);
    strict("cursorEvents", cursorEvents);  // a streamed list left an empty array behind
    if (streamed.cursorEvents) cursorEvents = std::move(*streamed.cursorEvents);
    Decoder lenient(in, DecoderKind::lenient);
    lenient("keyEvents", keyEvents);
    if (streamed.keyEvents) keyEvents = std::move(*streamed.keyEvents);
    lenient("drawingStrokes", strokes);
    lenient("touchGestures", gestures);

    setTracks(std::move(tracks));
    setDuration(duration);
    setInPoint(inPoint);
    setOutPoint(outPoint);
    setMarkers(std::move(markers));
    setCursorEvents(std::move(cursorEvents));
    setKeyEvents(std::move(keyEvents));
    setDrawingStrokes(std::move(strokes));
    setTouchGestures(std::move(gestures));
}

std::unique_ptr<Timeline> Timeline::fromJson(const Json& in, StreamedEvents streamed) {
    auto timeline = std::make_unique<Timeline>();
    timeline->assignFromJson(in, std::move(streamed));
    return timeline;
}

std::unique_ptr<Timeline> Timeline::fromText(std::string_view text) {
    StreamedEvents streamed;
    const auto arrays = streamedArrays({}, streamed);
    const Json document = parseJsonStreaming(text, arrays);
    return fromJson(document, std::move(streamed));
}

}  // namespace zelvo
