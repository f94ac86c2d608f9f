#pragma once
// An edit of source media onto a timeline: tracks of segments, each showing a range of a source
// asset's track at a range of composition time (or nothing, for an empty edit). Pure data; a reader
// takes its own copy, so a Composition is built and changed by one thread at a time.

#include "platform/core/MediaTime.h"
#include "platform/media/Asset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

struct CompositionSegment {
    AssetRef asset;  // null for an empty edit
    std::int32_t sourceTrackID = 0;
    MediaTimeRange source;  // invalid for an empty edit
    MediaTimeRange target;  // composition time

    bool isEmpty() const { return asset == nullptr; }
    // The source time shown at composition time `t` (inside `target`), at the source's timescale.
    MediaTime sourceTime(const MediaTime& t) const;
};

class CompositionTrack {
public:
    CompositionTrack(std::int32_t trackID, MediaType mediaType) : trackID_(trackID), mediaType_(mediaType) {}

    std::int32_t trackID() const { return trackID_; }
    MediaType mediaType() const { return mediaType_; }
    // In composition order, without gaps: empty edits fill any space between media.
    const std::vector<CompositionSegment>& segments() const { return segments_; }
    // Zero to the end of the last segment; empty when there are no segments.
    MediaTimeRange timeRange() const;

    // Copies `sourceRange` of the asset's track to composition time `at`; media at or after `at` moves
    // later by the inserted length, and a gap before `at` is filled with an empty edit. The source range
    // is cut to the end of the source track. A zero-length range changes nothing. Throws zelvo::Error
    // for a missing track, a track of the other media type, a range outside the source or an invalid time.
    void insertTimeRange(const MediaTimeRange& sourceRange, const AssetRef& asset, std::int32_t sourceTrackID,
                         const MediaTime& at);
    // Inserts nothing over `range`: media at or after its start moves later by its duration.
    void insertEmptyTimeRange(const MediaTimeRange& range);
    // Removes the media in `range`; later media moves earlier to close the gap.
    void removeTimeRange(const MediaTimeRange& range);
    // Stretches or squeezes the media of `range` to `duration`; later media moves by the difference.
    // A range reaching past the track's end scales the part that holds media at the same ratio.
    // Throws zelvo::Error for a duration that is not positive.
    void scaleTimeRange(const MediaTimeRange& range, const MediaTime& duration);

    // The segment that covers composition time `t`, or null past the end or before zero.
    const CompositionSegment* segmentAt(const MediaTime& t) const;

private:
    // Splits the segment that strictly contains `t` in two; returns the index of the first segment
    // that starts at or after `t`.
    std::size_t splitAt(const MediaTime& t);
    void shiftFrom(std::size_t index, const MediaTime& offset);
    MediaTime end() const;

    std::int32_t trackID_;
    MediaType mediaType_;
    std::vector<CompositionSegment> segments_;
};

class Composition {
public:
    Composition() = default;
    Composition(const Composition& other);
    Composition& operator=(const Composition& other);
    Composition(Composition&&) noexcept = default;
    Composition& operator=(Composition&&) noexcept = default;

    // A new empty track. `preferredTrackID` 0 lets the composition choose (one above the highest id in
    // use); a preferred id already in use gives null.
    CompositionTrack* addMutableTrack(MediaType type, std::int32_t preferredTrackID = 0);
    void removeTrack(std::int32_t trackID);

    std::vector<CompositionTrack*> tracks();
    std::vector<const CompositionTrack*> tracks() const;
    std::vector<const CompositionTrack*> tracks(MediaType type) const;
    CompositionTrack* track(std::int32_t trackID);
    const CompositionTrack* track(std::int32_t trackID) const;

    // The end of the longest track.
    MediaTime duration() const;

private:
    std::vector<std::unique_ptr<CompositionTrack>> tracks_;
    std::int32_t lastTrackID_ = 0;
};

}  // namespace zelvo
