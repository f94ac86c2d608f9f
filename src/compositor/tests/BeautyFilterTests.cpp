#include "compositor/BeautyFilterProcessor.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

class CountingDetector : public FaceDetector {
public:
    std::optional<DetectedFace> detect(const PixelBuffer&) override {
        ++calls;
        if (!found) return std::nullopt;
        return DetectedFace{{40, 20, 60, 70}, {}};
    }
    int calls = 0;
    bool found = true;
};

TEST(BeautyFilter, DetectsOnSomeFramesAndForgetsStaleFaces) {
    auto detector = std::make_shared<CountingDetector>();
    BeautyFilterProcessor processor(detector);
    const Image frame = Image::solid({0.8, 0.6, 0.5, 1}, {0, 0, 160, 120});
    BeautyFilterSettings settings;
    EXPECT_EQ(processor.process(frame, settings, Uuid::random()).pixelAt(50, 50), frame.pixelAt(50, 50));
    settings.isEnabled = true;
    settings.preset = BeautyPreset::studio;
    const Uuid layer = Uuid::random();
    for (int i = 0; i < 12; ++i) processor.process(frame, settings, layer);
    EXPECT_EQ(detector->calls, 2);  // frames 0 and 6
    // The face lifts the exposure inside the face only.
    const Image out = processor.process(frame, settings, layer);
    EXPECT_GT(out.pixelAt(70, 70) & 0xff, frame.pixelAt(70, 70) & 0xff);
    EXPECT_EQ(out.pixelAt(150, 110) >> 24, 255u);

    // Another layer has its own cache; without a face for long, the old one is dropped.
    detector->found = false;
    const Uuid other = Uuid::random();
    EXPECT_EQ(processor.process(frame, settings, other).pixelAt(70, 70), frame.pixelAt(70, 70));
    for (int i = 0; i < BeautyFilterProcessor::kForgetAfter + 1; ++i)
        processor.process(frame, settings, layer);
    EXPECT_EQ(processor.process(frame, settings, layer).pixelAt(70, 70), frame.pixelAt(70, 70));
}

TEST(BeautyFilter, PresetTable) {
    EXPECT_DOUBLE_EQ(beautyPresetValues(BeautyPreset::natural).skinBlur, 7.5);
    EXPECT_DOUBLE_EQ(beautyPresetValues(BeautyPreset::coolPro).temperatureShift, -200);
    EXPECT_DOUBLE_EQ(beautyPresetValues(BeautyPreset::warmGlow).glowStrength, 0.12);
}

TEST(FaceDetector, FlatPicturesHaveNoFace) {
    const auto detector = FaceDetector::createCascade();
    auto flat = PixelBuffer::create(64, 48);
    flat->fill(0xff808080);
    EXPECT_FALSE(detector->detect(*flat));
}

}  // namespace
}  // namespace zelvo
