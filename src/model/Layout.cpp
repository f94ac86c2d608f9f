#include "model/Layout.h"

#include <algorithm>
#include <unordered_set>

namespace zelvo {
namespace {

constexpr auto kPropsKeys = [](auto& io, auto& p) {
    io("position", p.position);
    io("size", p.size);
    io("cornerRadius", p.cornerRadius);
    io("sourceType", p.sourceType);
    io("order", p.order);
};

constexpr auto kLayoutKeys = [](auto& io, auto& l) {
    io("id", l.id);
    io("name", l.name);
    io("layerProperties", l.layerProperties);
    io("thumbnail", l.thumbnail);
    io("layerCount", l.layerCount);
};

void place(VideoLayer& layer, const Layout::LayerProps& props) {
    layer.position = props.position;
    layer.size = props.size;
    layer.cornerRadius = props.cornerRadius;
}

}  // namespace

Layout captureLayout(std::string name, const std::vector<VideoLayer>& layers) {
    Layout layout;
    layout.name = std::move(name);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const VideoLayer& layer = layers[i];
        layout.layerProperties[layer.id] = {layer.position, layer.size, layer.cornerRadius, layer.source.type,
                                            static_cast<std::int64_t>(i)};
    }
    layout.layerCount = static_cast<std::int64_t>(layers.size());
    return layout;
}

std::size_t arrangeLayers(const Layout& layout, std::vector<VideoLayer>& layers) {
    std::size_t placed = 0;
    std::vector<bool> done(layers.size(), false);
    std::unordered_set<Uuid> used;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto it = layout.layerProperties.find(layers[i].id);
        if (it == layout.layerProperties.end()) continue;
        place(layers[i], it->second);
        done[i] = true;
        used.insert(it->first);
        ++placed;
    }
    using Entry = std::pair<const Uuid, Layout::LayerProps>;
    for (const bool camera : {false, true}) {
        // The entries of this kind that no layer took by id, in their saved order, go in turn to
        // the layers of the kind that no entry named.
        std::vector<const Entry*> saved;
        for (const Entry& entry : layout.layerProperties)
            if (entry.second.sourceType && entry.second.order && !used.contains(entry.first) &&
                (*entry.second.sourceType == CapturedSourceType::camera) == camera)
                saved.push_back(&entry);
        std::sort(saved.begin(), saved.end(), [](const Entry* a, const Entry* b) { return *a->second.order < *b->second.order; });
        std::size_t next = 0;
        for (std::size_t i = 0; i < layers.size() && next < saved.size(); ++i) {
            if (done[i] || layers[i].isCameraLayer() != camera) continue;
            place(layers[i], saved[next++]->second);
            done[i] = true;
            ++placed;
        }
    }
    return placed;
}

void encode(Json& out, const Layout::LayerProps& p) { encodeRecord(out, p, kPropsKeys); }
void decode(const Json& in, Layout::LayerProps& p) { decodeRecord(in, p, DecoderKind::strict, kPropsKeys); }
void encode(Json& out, const Layout& l) { encodeRecord(out, l, kLayoutKeys); }
void decode(const Json& in, Layout& l) { decodeRecord(in, l, DecoderKind::strict, kLayoutKeys); }

}  // namespace zelvo
