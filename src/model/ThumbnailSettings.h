#pragma once
// The opening slide of a finished video: a captured frame, a picture, a line of text over the first
// seconds, or a short movie. Plain value; the editor changes it on the main thread, the compositor
// reads its own copy on any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/CodableColor.h"
#include "model/TranscriptionStyle.h"
#include "platform/core/Geometry.h"

namespace zelvo {

struct TextPreset;

struct ThumbnailSettings {
    enum class ThumbnailMode { currentFrame, uploadedImage, textOverlay, video };
    enum class FrameCaptureSource { screen, camera };
    enum class TextPresetName { clean, bold, subtitle, neon, gradient, dark, minimal, cinematic };

    bool isEnabled = false;
    ThumbnailMode mode = ThumbnailMode::textOverlay;
    double frameTime = 0;
    FrameCaptureSource frameCaptureSource = FrameCaptureSource::screen;
    std::optional<Data> frameImageData;  // JPEG
    std::optional<Data> imageData;
    std::string overlayText = "Zelvo";
    double textFontSize = 210;  // points at a frame height of 1080
    std::string textFontName = "SF Pro";
    std::string textFontWeight = "regular";
    CodableColor textColor{1, 1, 1, 1};
    TextPresetName textPreset = TextPresetName::cinematic;
    double backgroundBlur = 0.38;
    double fadeDuration = 3;
    std::optional<std::filesystem::path> videoURL;
    double videoDuration = 0;
    double stillDuration = 2;
    Point textPosition{0.5, 0.5};  // centre of the text box, fractions of the frame, top-left origin
    bool imageTextEnabled = false;
    CaptionAlignment textAlignment = CaptionAlignment::center;

    // How long the slide lasts from time 0, by mode; 0 or less shows no slide.
    double slideDuration() const;

    // Takes the preset's font, colour and blur; the text, its place and the durations stay.
    void apply(const TextPreset& preset);

    bool operator==(const ThumbnailSettings&) const = default;
};

const EnumTable<ThumbnailSettings::ThumbnailMode>& enumTable(ThumbnailSettings::ThumbnailMode);
const EnumTable<ThumbnailSettings::FrameCaptureSource>& enumTable(ThumbnailSettings::FrameCaptureSource);
const EnumTable<ThumbnailSettings::TextPresetName>& enumTable(ThumbnailSettings::TextPresetName);

// Lenient: a missing key takes the default of a new value.
void encode(Json& out, const ThumbnailSettings& value);
void decode(const Json& in, ThumbnailSettings& value);

}  // namespace zelvo
