#pragma once
// A layer's green screen: pixels near the key colour become transparent, with a soft edge, and the
// key colour's spill on what remains is taken out. The editor canvas calls the same function. Any
// thread.

#include "model/ChromaKeySettings.h"
#include "platform/image/Image.h"

namespace zelvo {

// Distance of a straight colour from the key in the chroma plane (Cb, Cr of BT.601; 0 for the key
// itself, about 0.53 for a grey against pure green).
double chromaKeyDistance(const CodableColor& key, double red, double green, double blue);

// The picture keyed by `settings` (unchanged when the key is off): alpha 0 within `threshold` of the
// key, full beyond `threshold + softness`; the key's strongest channel is pulled towards the others
// by `spillSuppression`.
Image applyChromaKey(const ChromaKeySettings& settings, const Image& picture);

}  // namespace zelvo
