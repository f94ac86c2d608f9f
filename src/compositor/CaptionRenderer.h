#pragma once
// The caption of the moment: the current segment cut into chunks of a few words, each later chunk
// fading in, karaoke colouring of the spoken words, in a box of the segment's style. Plain
// functions the editor canvas calls at preview size too; any thread (fonts need a QGuiApplication).

#include "model/TranscriptionSegment.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>

namespace zelvo {

struct ChunkTransition {
    double opacity = 1;
    double yOffset = 0;  // pixels above the resting place
    bool operator==(const ChunkTransition&) const = default;
};

// The first segment whose [startTime, startTime + duration) holds `time`, or null.
const TranscriptionSegment* activeCaptionSegment(std::span<const TranscriptionSegment> segments, double time);

// The chunk of at most `maxWords` words (at least 1) that holds the latest word started by `time`;
// the whole segment when it has no words or fits.
TranscriptionSegment limitedSegment(const TranscriptionSegment& segment, std::int64_t maxWords, double time);
// Every chunk after the first fades in over 0.3 s while it moves 20 pixels down into place.
ChunkTransition chunkTransition(const TranscriptionSegment& segment, std::int64_t maxWords, double time);

// The caption box placed in frame pixels (top-left origin); empty when no caption shows.
Image renderCaption(std::span<const TranscriptionSegment> segments, double time, Size renderSize);

}  // namespace zelvo
