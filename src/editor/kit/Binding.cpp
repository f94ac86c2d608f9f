#include "editor/kit/Binding.h"

#include <algorithm>

namespace zelvo::bind {

Binding<VideoLayer> layer(EditorState& editor, const Uuid& layerID) {
    return Binding<VideoLayer>(
        editor,
        [layerID](const EditorState& e) -> std::optional<VideoLayer> {
            const auto& layers = e.layers();
            const auto found = std::find_if(layers.begin(), layers.end(), [&](const VideoLayer& l) { return l.id == layerID; });
            if (found == layers.end()) return std::nullopt;
            return *found;
        },
        [layerID](EditorState& e, const VideoLayer& value) {
            std::vector<VideoLayer> layers = e.layers();
            const auto found = std::find_if(layers.begin(), layers.end(), [&](const VideoLayer& l) { return l.id == layerID; });
            if (found == layers.end()) return;
            *found = value;
            e.setLayers(std::move(layers));
        },
        {&EditorState::layersChanged});
}

}  // namespace zelvo::bind
