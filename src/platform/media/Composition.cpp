#include "platform/media/Composition.h"

#include "platform/media/MediaError.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

// x * num / den at `timescale`, rounded to nearest. Long double keeps 64 bits of mantissa, far more
// than any frame or sample boundary needs.
MediaTime scaled(const MediaTime& x, const MediaTime& num, const MediaTime& den, std::int32_t timescale) {
    const long double v = static_cast<long double>(x.value()) / x.timescale() *
                          (static_cast<long double>(num.value()) / num.timescale()) /
                          (static_cast<long double>(den.value()) / den.timescale()) * timescale;
    return {static_cast<std::int64_t>(std::llround(v)), timescale};
}

bool isNumericRange(const MediaTimeRange& r) { return r.start.isNumeric() && r.duration.isNumeric(); }

Error invalid(const std::string& text) { return mediaError(MediaErrorCode::InvalidArgument, text); }

}  // namespace

MediaTime CompositionSegment::sourceTime(const MediaTime& t) const {
    if (isEmpty()) return MediaTime::invalid();
    const MediaTime offset = t - target.start;
    // The source track's own timescale: a range given in whole seconds must not round its times.
    const AssetTrack* track = asset->track(sourceTrackID);
    const std::int32_t ts = track ? std::max(track->timeRange.start.timescale(), source.start.timescale())
                                  : source.start.timescale();
    if (source.duration == target.duration) return (source.start + offset).convertedTo(ts);
    if (target.duration == MediaTime::zero()) return source.start;
    return source.start.convertedTo(ts) + scaled(offset, source.duration, target.duration, ts);
}

MediaTime CompositionTrack::end() const {
    return segments_.empty() ? MediaTime::zero() : segments_.back().target.end();
}

MediaTimeRange CompositionTrack::timeRange() const { return {MediaTime::zero(), end()}; }

const CompositionSegment* CompositionTrack::segmentAt(const MediaTime& t) const {
    if (!t.isNumeric()) return nullptr;
    for (const CompositionSegment& s : segments_)
        if (s.target.contains(t)) return &s;
    return nullptr;
}

std::size_t CompositionTrack::splitAt(const MediaTime& t) {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        CompositionSegment& s = segments_[i];
        if (!(s.target.start < t)) return i;
        if (!(t < s.target.end())) continue;
        CompositionSegment second = s;
        const MediaTime targetEnd = s.target.end();
        const MediaTime cut = s.sourceTime(t);
        s.target.duration = t - s.target.start;
        second.target = MediaTimeRange::fromStartEnd(t, targetEnd);
        if (!s.isEmpty()) {
            const MediaTime sourceEnd = s.source.end();
            s.source.duration = cut - s.source.start;
            second.source = MediaTimeRange::fromStartEnd(cut, sourceEnd);
        }
        segments_.insert(segments_.begin() + static_cast<long>(i) + 1, second);
        return i + 1;
    }
    return segments_.size();
}

void CompositionTrack::shiftFrom(std::size_t index, const MediaTime& offset) {
    for (std::size_t i = index; i < segments_.size(); ++i) segments_[i].target.start += offset;
}

void CompositionTrack::insertTimeRange(const MediaTimeRange& sourceRange, const AssetRef& asset,
                                       std::int32_t sourceTrackID, const MediaTime& at) {
    if (!at.isNumeric() || at < MediaTime::zero() || !isNumericRange(sourceRange))
        throw invalid("The media could not be inserted at an invalid time.");
    if (sourceRange.duration < MediaTime::zero()) throw invalid("The media to insert has a negative length.");
    if (asset == nullptr) throw invalid("No media was given to insert.");
    const AssetTrack* source = asset->track(sourceTrackID);
    if (source == nullptr)
        throw mediaError(MediaErrorCode::NoSuchTrack, "The file \"" + asset->path().filename().string() +
                                                          "\" has no track " + std::to_string(sourceTrackID) +
                                                          ".");
    if (source->mediaType != mediaType_)
        throw invalid("The media to insert is of another kind than the track.");
    if (sourceRange.duration == MediaTime::zero()) return;
    const MediaTimeRange available = source->timeRange;
    if (sourceRange.start < available.start || !(sourceRange.start < available.end()))
        throw invalid("The range to insert lies outside the source media.");

    CompositionSegment segment;
    segment.asset = asset;
    segment.sourceTrackID = sourceTrackID;
    segment.source = MediaTimeRange::fromStartEnd(sourceRange.start, min(sourceRange.end(), available.end()));
    segment.target = {at, segment.source.duration};

    const MediaTime trackEnd = end();
    if (trackEnd < at) {
        segments_.push_back(
            {nullptr, 0, MediaTimeRange::invalid(), MediaTimeRange::fromStartEnd(trackEnd, at)});
        segments_.push_back(segment);
        return;
    }
    const std::size_t index = splitAt(at);
    shiftFrom(index, segment.target.duration);
    segments_.insert(segments_.begin() + static_cast<long>(index), segment);
}

void CompositionTrack::insertEmptyTimeRange(const MediaTimeRange& range) {
    if (!isNumericRange(range) || range.start < MediaTime::zero() || range.duration < MediaTime::zero())
        throw invalid("An empty range could not be inserted at an invalid time.");
    if (range.duration == MediaTime::zero()) return;
    const MediaTime trackEnd = end();
    if (!(range.start < trackEnd)) {
        segments_.push_back(
            {nullptr, 0, MediaTimeRange::invalid(), MediaTimeRange::fromStartEnd(trackEnd, range.end())});
        return;
    }
    const std::size_t index = splitAt(range.start);
    shiftFrom(index, range.duration);
    segments_.insert(segments_.begin() + static_cast<long>(index),
                     {nullptr, 0, MediaTimeRange::invalid(), range});
}

void CompositionTrack::removeTimeRange(const MediaTimeRange& range) {
    if (!isNumericRange(range) || range.duration < MediaTime::zero())
        throw invalid("A range with an invalid time could not be removed.");
    const MediaTimeRange cut = range.intersection(timeRange());
    if (cut.isEmpty()) return;
    const std::size_t first = splitAt(cut.start);
    const std::size_t last = splitAt(cut.end());
    segments_.erase(segments_.begin() + static_cast<long>(first),
                    segments_.begin() + static_cast<long>(last));
    shiftFrom(first, -cut.duration);
}

void CompositionTrack::scaleTimeRange(const MediaTimeRange& range, const MediaTime& duration) {
    if (!isNumericRange(range) || !duration.isNumeric() || !(MediaTime::zero() < duration))
        throw invalid("A range could not be scaled to an invalid length.");
    const MediaTimeRange span = range.intersection(timeRange());
    if (span.isEmpty()) return;
    // The part of the range that holds media is scaled at the range's own ratio.
    const MediaTime newDuration =
        span == range ? duration
                      : scaled(span.duration, duration, range.duration, (span.start + duration).timescale());
    const std::size_t first = splitAt(span.start);
    const std::size_t last = splitAt(span.end());
    const std::int32_t ts = (span.start + newDuration).timescale();
    const MediaTime start = span.start.convertedTo(ts);
    for (std::size_t i = first; i < last; ++i) {
        CompositionSegment& s = segments_[i];
        const MediaTime oldEnd = s.target.end();
        s.target.start = start + scaled(s.target.start - span.start, newDuration, span.duration, ts);
        const MediaTime newEnd = i + 1 == last
                                     ? start + newDuration
                                     : start + scaled(oldEnd - span.start, newDuration, span.duration, ts);
        s.target.duration = newEnd - s.target.start;
    }
    shiftFrom(last, newDuration - span.duration);
}

Composition::Composition(const Composition& other) : lastTrackID_(other.lastTrackID_) {
    for (const auto& t : other.tracks_) tracks_.push_back(std::make_unique<CompositionTrack>(*t));
}

Composition& Composition::operator=(const Composition& other) {
    if (this != &other) {
        Composition copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CompositionTrack* Composition::addMutableTrack(MediaType type, std::int32_t preferredTrackID) {
    if (preferredTrackID < 0) return nullptr;
    std::int32_t id = preferredTrackID;
    if (id == 0) {
        id = lastTrackID_ + 1;
    } else if (track(id) != nullptr) {
        return nullptr;
    }
    lastTrackID_ = std::max(lastTrackID_, id);
    tracks_.push_back(std::make_unique<CompositionTrack>(id, type));
    return tracks_.back().get();
}

void Composition::removeTrack(std::int32_t trackID) {
    std::erase_if(tracks_, [trackID](const auto& t) { return t->trackID() == trackID; });
}

std::vector<CompositionTrack*> Composition::tracks() {
    std::vector<CompositionTrack*> result;
    for (auto& t : tracks_) result.push_back(t.get());
    return result;
}

std::vector<const CompositionTrack*> Composition::tracks() const {
    std::vector<const CompositionTrack*> result;
    for (const auto& t : tracks_) result.push_back(t.get());
    return result;
}

std::vector<const CompositionTrack*> Composition::tracks(MediaType type) const {
    std::vector<const CompositionTrack*> result;
    for (const auto& t : tracks_)
        if (t->mediaType() == type) result.push_back(t.get());
    return result;
}

CompositionTrack* Composition::track(std::int32_t trackID) {
    for (auto& t : tracks_)
        if (t->trackID() == trackID) return t.get();
    return nullptr;
}

const CompositionTrack* Composition::track(std::int32_t trackID) const {
    for (const auto& t : tracks_)
        if (t->trackID() == trackID) return t.get();
    return nullptr;
}

MediaTime Composition::duration() const {
    MediaTime longest = MediaTime::zero();
    for (const auto& t : tracks_) longest = max(longest, t->timeRange().end());
    return longest;
}

}  // namespace zelvo
