#include "model/CodableColor.h"

namespace zelvo {
namespace {

constexpr auto kColorKeys = [](auto& io, auto& c) {
    io("red", c.red);
    io("green", c.green);
    io("blue", c.blue);
    io("alpha", c.alpha);
};

}  // namespace

void encode(Json& out, const CodableColor& c) { encodeRecord(out, c, kColorKeys); }
void decode(const Json& in, CodableColor& c) { decodeRecord(in, c, DecoderKind::strict, kColorKeys); }

}  // namespace zelvo
