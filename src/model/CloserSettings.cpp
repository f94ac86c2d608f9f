#include "model/CloserSettings.h"

namespace zelvo {
namespace {

constexpr auto kCloserKeys = [](auto& io, auto& c) {
    io("isEnabled", c.isEnabled);
    io("videoData", c.videoData);
    io.url("videoURL", c.videoURL, UrlText::any);
    io("fadeToBlack", c.fadeToBlack);
};

}  // namespace

void encode(Json& out, const CloserSettings& c) { encodeRecord(out, c, kCloserKeys); }
void decode(const Json& in, CloserSettings& c) {
    c = {};
    decodeRecord(in, c, DecoderKind::lenient, kCloserKeys);
}

}  // namespace zelvo
