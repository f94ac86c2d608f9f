#pragma once
// The time axis of one project: tracks with clips, duration, playhead, in- and out-points, markers
// and the recorded event lists. The model's one reference type: it announces every assignment of a
// published property to its observers. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/CodableColor.h"
#include "model/CursorEvent.h"
#include "model/DrawingStroke.h"
#include "model/JsonStreamReader.h"
#include "model/TouchGesture.h"

namespace zelvo {

struct VideoLayer;

struct Clip {
    Uuid id = Uuid::random();
    Uuid layerID;  // the layer whose media the clip shows; a drawing clip names no layer
    double startTime = 0;
    double duration = 0;
    double trimIn = 0;  // position in the source media at the clip's start
    double trimOut = 0;
    double speed = 1;
    bool isDisabled = false;

    double endTime() const { return startTime + duration; }

    bool operator==(const Clip&) const = default;
};

struct Track {
    enum class TrackType {
        screenVideo,
        cameraVideo,
        backgroundAudio,
        voiceAudio,
        systemAudio,
        transcription,
        cursorEvents,
        logo,
        overlays,
        drawing,
    };

    Uuid id = Uuid::random();
    std::string name;
    TrackType type = TrackType::screenVideo;
    std::vector<Clip> clips;  // not kept in time order
    bool isMuted = false;
    bool isSolo = false;
    double volume = 1;                     // linear gain
    double height = 48;                    // points of the track's row
    std::optional<std::filesystem::path> sourceURL;  // the media file of an audio track

    bool isAudio() const;
    bool isVideo() const;

    bool operator==(const Track&) const = default;
};

struct Marker {
    Uuid id = Uuid::random();
    double time = 0;
    std::string label;
    CodableColor color;

    bool operator==(const Marker&) const = default;
};

const EnumTable<Track::TrackType>& enumTable(Track::TrackType);

// The first track holding a clip of the layer, disabled clips included; null when none does.
const Track* layerTimelineTrack(const std::vector<Track>& videoTracks, const Uuid& layerID);

// Shared so that copies and undo snapshots cost a pointer.
using CursorEventList = std::shared_ptr<const std::vector<CursorEvent>>;
using KeyEventList = std::shared_ptr<const std::vector<KeyEvent>>;

// Every published property of a timeline as one value; the event lists are shared, never null.
struct TimelineContent {
    std::vector<Track> tracks;
    double duration = 0;
    double playhead = 0;
    double inPoint = 0;
    double outPoint = 0;
    std::vector<Marker> markers;
    CursorEventList cursorEvents = emptyCursorEvents();
    KeyEventList keyEvents = emptyKeyEvents();
    std::vector<DrawingStroke> drawingStrokes;
    std::vector<TouchGesture> touchGestures;

    static CursorEventList emptyCursorEvents();
    static KeyEventList emptyKeyEvents();

    std::vector<Track> audioTracks() const;
    std::vector<Track> videoTracks() const;

    // The event lists compare as the same list, not as equal contents.
    bool operator==(const TimelineContent&) const = default;
};

class Timeline {
public:
    enum class Property {
        tracks,
        duration,
        playhead,
        inPoint,
        outPoint,
        markers,
        cursorEvents,
        keyEvents,
        drawingStrokes,
        touchGestures,
    };
    using Observer = std::function<void(Property)>;
    using ObserverToken = std::uint64_t;

    explicit Timeline(double duration = 0);
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // Called after every assignment of a published property, equal values included.
    ObserverToken addObserver(Observer observer);
    void removeObserver(ObserverToken token);

    const std::vector<Track>& tracks() const { return content_.tracks; }
    void setTracks(std::vector<Track> tracks);
    double duration() const { return content_.duration; }
    void setDuration(double seconds);
    double playhead() const { return content_.playhead; }
    void setPlayhead(double seconds);
    double inPoint() const { return content_.inPoint; }
    void setInPoint(double seconds);
    double outPoint() const { return content_.outPoint; }
    void setOutPoint(double seconds);
    const std::vector<Marker>& markers() const { return content_.markers; }
    void setMarkers(std::vector<Marker> markers);

    // Sorted by timestamp; whoever edits the list keeps it so.
    const std::vector<CursorEvent>& cursorEvents() const { return *content_.cursorEvents; }
    const CursorEventList& sharedCursorEvents() const { return content_.cursorEvents; }
    // Every assignment, a whole list or one element, advances `cursorEventsRevision` by one.
    void setCursorEvents(CursorEventList events);
    void setCursorEvents(std::vector<CursorEvent> events);
    void setCursorEvent(std::size_t index, CursorEvent event);
    std::int64_t cursorEventsRevision() const { return cursorEventsRevision_; }

    const std::vector<KeyEvent>& keyEvents() const { return *content_.keyEvents; }
    const KeyEventList& sharedKeyEvents() const { return content_.keyEvents; }
    void setKeyEvents(KeyEventList events);
    void setKeyEvents(std::vector<KeyEvent> events);

    const std::vector<DrawingStroke>& drawingStrokes() const { return content_.drawingStrokes; }
    void setDrawingStrokes(std::vector<DrawingStroke> strokes);
    const std::vector<TouchGesture>& touchGestures() const { return content_.touchGestures; }
    void setTouchGestures(std::vector<TouchGesture> gestures);

    // Every property at once (observers hear each one, in declaration order), and back.
    const TimelineContent& content() const { return content_; }
    void assign(TimelineContent content);

    // Appends a video track with one clip over the layer's trims.
    void addTrack(const VideoLayer& layer);
    // Stores the strokes and appends a drawing track spanning them; an empty list changes nothing.
    void addDrawingTrack(std::vector<DrawingStroke> strokes);

    std::vector<Track> audioTracks() const;
    std::vector<Track> videoTracks() const;

    // The event lists of a timeline read straight from the text of the document that holds it.
    struct StreamedEvents {
        std::optional<std::vector<CursorEvent>> cursorEvents;
        std::optional<std::vector<KeyEvent>> keyEvents;
    };
    // The arrays to stream for a timeline at `path` (keys from the document's root).
    static std::vector<StreamedArray> streamedArrays(const std::vector<std::string>& path,
                                                     StreamedEvents& into);

    // Reads a whole timeline, then assigns its properties in key order (the revision advances once).
    // On an error nothing is assigned. `streamed` holds the lists already read from the text.
    void assignFromJson(const Json& in, StreamedEvents streamed = {});
    static std::unique_ptr<Timeline> fromJson(const Json& in, StreamedEvents streamed = {});
    // A timeline document, its event lists streamed.
    static std::unique_ptr<Timeline> fromText(std::string_view text);

private:
    void notify(Property property);
    void appendTrack(Track track);

    TimelineContent content_;
    std::int64_t cursorEventsRevision_ = 0;

    std::vector<std::pair<ObserverToken, Observer>> observers_;
    ObserverToken nextToken_ = 1;
};

void encode(Json& out, const Clip& value);
void decode(const Json& in, Clip& value);
void encode(Json& out, const Track& value);
void decode(const Json& in, Track& value);
void encode(Json& out, const Marker& value);
void decode(const Json& in, Marker& value);
void encode(Json& out, const Timeline& value);
void write(JsonWriter& out, const Timeline& value);

}  // namespace zelvo
