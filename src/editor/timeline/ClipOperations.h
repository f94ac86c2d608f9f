#pragma once
// The timeline's clip edits: split at a time, toggle a clip's disabled flag, drag an edge, change the
// speed, mute the audio under a clip and ripple-delete a clip. Each finds its target by id in the live
// timeline, records one undo step before it changes anything and writes the changed tracks back in
// one assignment. Thread: main thread.

#include <optional>
#include <string_view>
#include <vector>

#include "model/Timeline.h"

namespace zelvo {
class EditorState;
}

namespace zelvo::editor {

// The speeds the clip view offers, in menu order.
inline constexpr double kClipSpeeds[] = {0.5, 0.75, 1, 1.5, 1.7, 2, 3};
inline constexpr double kSplitMargin = 0.05;
inline constexpr double kMinClipDuration = 0.1;
inline constexpr double kLinkTolerance = 0.01;

std::string_view trackTypeName(Track::TrackType type);
bool isAudioKind(Track::TrackType type);
bool isVideoKind(Track::TrackType type);
bool isMediaKind(Track::TrackType type);

// Where a clip is in the timeline's track list.
struct ClipRef {
    std::size_t track = 0;
    std::size_t clip = 0;
};
std::optional<ClipRef> findClip(const std::vector<Track>& tracks, const Uuid& trackID, const Uuid& clipID);

// Cuts every clip on every track that spans `time` by more than the split margin; records its undo
// step even when nothing is cut.
void splitClipsAtTime(EditorState& editor, double time);
// Inverts the clip's disabled flag; false (and no undo step) when the clip is gone.
bool toggleClipMute(EditorState& editor, const Uuid& clipID, const Uuid& trackID);
// The new speed for the clip and the clips linked to it (same start and length on a media track);
// later clips move by the change of length. False when the clip is gone or the speed is not positive.
bool setClipSpeed(EditorState& editor, const Uuid& trackID, const Uuid& clipID, double speed);
// Disables the stretch of every audio clip under the clip's span, cutting clips at its bounds.
bool muteClipAudio(EditorState& editor, const Uuid& trackID, const Uuid& clipID);
// Removes the clip's span from the timeline and closes the gap (the editor state's ripple delete).
bool deleteClip(EditorState& editor, const Uuid& trackID, const Uuid& clipID);

// The timeline's length after an edit: the latest clip end outside the overlays track, at least 0.1.
double contentLength(const std::vector<Track>& tracks);
// Writes the tracks, then the length and out-point from them, then rebuilds the overlays track.
void writeTracksWithLength(EditorState& editor, std::vector<Track> tracks);

// One drag of a clip's edge, measured from the clip as it was at the drag's first change.
class EdgeTrim {
public:
    enum class Edge { left, right };
    struct Snapshot {
        double startTime = 0;
        double duration = 0;
        double trimIn = 0;
        double trimOut = 0;
    };

    EdgeTrim(Uuid trackID, Uuid clipID, Edge edge) : trackID_(trackID), clipID_(clipID), edge_(edge) {}

    // `translation` in points since the press; the first call takes the undo step and the snapshot.
    // False when the clip is gone.
    bool change(EditorState& editor, double translation, double pixelsPerSecond);
    // Ends the drag; the timeline's length follows a drag that changed anything.
    void end(EditorState& editor);

    bool isTrimming() const { return snapshot_.has_value(); }
    const std::optional<Snapshot>& snapshot() const { return snapshot_; }
    const Uuid& clipID() const { return clipID_; }
    Edge edge() const { return edge_; }

private:
    Uuid trackID_;
    Uuid clipID_;
    Edge edge_;
    std::optional<Snapshot> snapshot_;
};

}  // namespace zelvo::editor
