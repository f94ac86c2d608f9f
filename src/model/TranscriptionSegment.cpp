#include "model/TranscriptionSegment.h"

namespace zelvo {
namespace {

constexpr auto kWordKeys = [](auto& io, auto& w) {
    io("id", w.id);
    io("word", w.word);
    io("startTime", w.startTime);
    io("duration", w.duration);
};

constexpr auto kSegmentKeys = [](auto& io, auto& s) {
    io("id", s.id);
    io("text", s.text);
    io("startTime", s.startTime);
    io("duration", s.duration);
    io("words", s.words);
    io("style", s.style);
};

}  // namespace

void encode(Json& out, const TranscriptionSegment::WordTiming& w) { encodeRecord(out, w, kWordKeys); }
void decode(const Json& in, TranscriptionSegment::WordTiming& w) {
    decodeRecord(in, w, DecoderKind::strict, kWordKeys);
}
void encode(Json& out, const TranscriptionSegment& s) { encodeRecord(out, s, kSegmentKeys); }
void decode(const Json& in, TranscriptionSegment& s) {
    decodeRecord(in, s, DecoderKind::strict, kSegmentKeys);
}

}  // namespace zelvo
