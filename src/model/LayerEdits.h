#pragma once
// The edits the layer inspectors make to one layer: size under the aspect lock, the resize mode,
// the colour-correction reset, the effects list and the mask choices. Each changes the layer in
// place and never writes a size that is not a finite number. Pure; any thread.

#include <optional>
#include <string_view>
#include <vector>

#include "model/VideoLayer.h"

namespace zelvo {

// The range of the Width and Height rows.
inline constexpr double kLayerSideMinimum = 0.01;
inline constexpr double kLayerSideMaximum = 1.5;

// The other side for a new width (height) that keeps the size's ratio; nothing when the ratio is
// undefined (a side at 0 or below) or the result is not a finite number.
std::optional<double> heightKeepingRatio(Size size, double width);
std::optional<double> widthKeepingRatio(Size size, double height);

// The Width and Height rows: the edited side becomes `value`, kept within the rows' range; under
// the lock the other side follows where the ratio is defined, unbounded, and stays otherwise. A
// value that is not a finite number changes nothing (false).
bool setLayerWidth(VideoLayer& layer, double value, bool lockAspectRatio);
bool setLayerHeight(VideoLayer& layer, double value, bool lockAspectRatio);

// The segment the resize-mode picker shows: crop exactly when the layer has a crop reference, which
// is what `VideoLayer::setResizeMode` stores with the mode.
LayerResizeMode shownResizeMode(const VideoLayer& layer);
std::string_view resizeModeCaption(const VideoLayer& layer);

// Every colour adjustment back to neutral; the chroma key stays as it is.
void resetColorCorrection(VideoLayer& layer);

// Effects are addressed by id: a row whose effect has gone (a stale id) changes nothing.
// Appends an effect of `type` at full intensity, switched on, under a new id, and returns that id.
Uuid addEffect(VideoLayer& layer, VideoEffect::EffectType type);
bool setEffectEnabled(VideoLayer& layer, const Uuid& effectID, bool enabled);
bool setEffectIntensity(VideoLayer& layer, const Uuid& effectID, double intensity);
bool removeEffect(VideoLayer& layer, const Uuid& effectID);

// The cells of the mask inspector's shape grid, in display order; the name is the caption.
struct MaskOption {
    std::string_view name;
    MaskShape shape;
};
const std::vector<MaskOption>& maskOptions();
// The cell a mask highlights: the first whose shape equals it, payload included.
std::optional<std::size_t> selectedMaskOption(const MaskShape& mask);

}  // namespace zelvo
