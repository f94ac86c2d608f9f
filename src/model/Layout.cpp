#include "model/Layout.h"

namespace zelvo {
namespace {

constexpr auto kPropsKeys = [](auto& io, auto& p) {
    io("position", p.position);
    io("size", p.size);
    io("cornerRadius", p.cornerRadius);
};

constexpr auto kLayoutKeys = [](auto& io, auto& l) {
    io("id", l.id);
    io("name", l.name);
    io("layerProperties", l.layerProperties);
    io("thumbnail", l.thumbnail);
    io("layerCount", l.layerCount);
};

}  // namespace

void encode(Json& out, const Layout::LayerProps& p) { encodeRecord(out, p, kPropsKeys); }
void decode(const Json& in, Layout::LayerProps& p) { decodeRecord(in, p, DecoderKind::strict, kPropsKeys); }
void encode(Json& out, const Layout& l) { encodeRecord(out, l, kLayoutKeys); }
void decode(const Json& in, Layout& l) { decodeRecord(in, l, DecoderKind::strict, kLayoutKeys); }

}  // namespace zelvo
