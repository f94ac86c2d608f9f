#pragma once
// The beauty filter of camera layers: finds the face (platform/vision) on some frames only, keeps
// it per layer for a few frames, and smooths the skin, lifts the face, brightens the eyes, sharpens
// what is not skin, grades the colour and adds a glow by the preset's amounts.
// One shared instance; process() may run on several threads at once (the cache has its own lock).

#include "model/ChromaKeySettings.h"
#include "platform/core/Uuid.h"
#include "platform/image/Image.h"
#include "platform/vision/FaceDetector.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace zelvo {

struct BeautyPresetValues {
    double skinBlur;  // times the face scale
    double faceExposure;
    double eyeBrightening;
    double sharpness;
    double temperatureShift;
    double saturationShift;
    double glowStrength;
};

const BeautyPresetValues& beautyPresetValues(BeautyPreset preset);

class BeautyFilterProcessor {
public:
    explicit BeautyFilterProcessor(std::shared_ptr<FaceDetector> detector);
    static BeautyFilterProcessor& shared();

    // The input unchanged when the filter is off or no face is known for the layer.
    Image process(const Image& image, const BeautyFilterSettings& settings, const Uuid& layer);

    // A face is looked for on every this many frames of a layer, and forgotten this many frames
    // after it was last found.
    static constexpr int kDetectEvery = 6;
    static constexpr int kForgetAfter = 30;

private:
    struct Cached {
        std::optional<DetectedFace> face;
        int framesSinceDetection = 0;
        int framesSinceFound = 0;
    };
    std::optional<DetectedFace> faceFor(const Image& image, const Uuid& layer);

    std::shared_ptr<FaceDetector> detector_;
    std::mutex lock_;
    std::unordered_map<Uuid, Cached> cache_;
};

}  // namespace zelvo
