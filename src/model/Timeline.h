#pragma once
// The time axis of one project: tracks with clips, duration, playhead, in- and out-points, markers
// and the recorded event lists. The model's one reference type: it announces every assignment of a
// published property to its observers. Main thread only.

#include <cstdint>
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
    std::optional<std::string> sourceURL;  // the media file of an audio track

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

// Shared so that copies and undo snapshots cost a pointer.
using CursorEventList = std::shared_ptr<const std::vector<CursorEvent>>;
using KeyEventList = std::shared_ptr<const std::vector<KeyEvent>>;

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

    const std::vector<Track>& tracks() const { return tracks_; }
    void setTracks(std::vector<Track> tracks);
    double duration() const { return duration_; }
    void setDuration(double seconds);
    double playhead() const { return playhead_; }
    void setPlayhead(double seconds);
    double inPoint() const { return inPoint_; }
    void setInPoint(double seconds);
    double outPoint() const { return outPoint_; }
    void setOutPoint(double seconds);
    const std::vector<Marker>& markers() const { return markers_; }
    void setMarkers(std::vector<Marker> markers);

    // Sorted by timestamp; whoever edits the list keeps it so.
    const std::vector<CursorEvent>& cursorEvents() const { return *cursorEvents_; }
    const CursorEventList& sharedCursorEvents() const { return cursorEvents_; }
    // Every assignment, a whole list or one element, advances `cursorEventsRevision` by one.
    void setCursorEvents(CursorEventList events);
    void setCursorEvents(std::vector<CursorEvent> events);
    void setCursorEvent(std::size_t index, CursorEvent event);
    std::int64_t cursorEventsRevision() const { return cursorEventsRevision_; }

    const std::vector<KeyEvent>& keyEvents() const { return *keyEvents_; }
    const KeyEventList& sharedKeyEvents() const { return keyEvents_; }
    void setKeyEvents(KeyEventList events);
    void setKeyEvents(std::vector<KeyEvent> events);

    const std::vector<DrawingStroke>& drawingStrokes() const { return drawingStrokes_; }
    void setDrawingStrokes(std::vector<DrawingStroke> strokes);
    const std::vector<TouchGesture>& touchGestures() const { return touchGestures_; }
    void setTouchGestures(std::vector<TouchGesture> gestures);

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

    std::vector<Track> tracks_;
    double duration_ = 0;
    double playhead_ = 0;
    double inPoint_ = 0;
    double outPoint_ = 0;
    std::vector<Marker> markers_;
    CursorEventList cursorEvents_;
    std::int64_t cursorEventsRevision_ = 0;
    KeyEventList keyEvents_;
    std::vector<DrawingStroke> drawingStrokes_;
    std::vector<TouchGesture> touchGestures_;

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
