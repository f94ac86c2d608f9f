#pragma once
// A layer's effect list on its fitted picture, in list order, as the editor previews it: blurs,
// vignette, bloom, chroma aberration, mirror and the procedural noise, film grain, scanline and
// glitch overlays. The editor canvas calls the same functions at preview size. Any thread.

#include "model/VideoEffect.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <vector>

namespace zelvo {

// The overlays' pseudo-random pattern changes every `interval` seconds (0.1 s for noise, 0.15 s
// for glitch); the seed of the step that holds `time`, 0 to 9999, the same on every run.
int videoEffectSeed(double time, double interval);

// `pointScale` turns the editor's point distances into frame pixels; `time` picks the seeds of the
// animated overlays.
Image applyLayerEffects(const std::vector<VideoEffect>& effects, const Image& picture, double pointScale,
                        double time);

// Flipped left to right about the centre of its extent.
Image mirroredHorizontally(const Image& picture);

// The overlays on their own, over `picture`'s extent (4-point cells, lines every 3 points, bars).
Image noiseOverlaid(const Image& picture, double intensity, bool mono, int seed, double pointScale);
Image scanlinesOverlaid(const Image& picture, double intensity, double pointScale);
Image glitchOverlaid(const Image& picture, double intensity, int seed, double pointScale);

}  // namespace zelvo
