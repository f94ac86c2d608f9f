#include "model/ThumbnailSettings.h"

#include "model/TextPreset.h"

namespace zelvo {
namespace {

using ThumbnailMode = ThumbnailSettings::ThumbnailMode;
using FrameCaptureSource = ThumbnailSettings::FrameCaptureSource;
using TextPresetName = ThumbnailSettings::TextPresetName;

constexpr EnumCase<ThumbnailMode> kModes[] = {
    {ThumbnailMode::currentFrame, "Frame"},
    {ThumbnailMode::uploadedImage, "Image"},
    {ThumbnailMode::textOverlay, "Text"},
    {ThumbnailMode::video, "Video"},
};

constexpr EnumCase<FrameCaptureSource> kSources[] = {
    {FrameCaptureSource::screen, "Screen"},
    {FrameCaptureSource::camera, "Camera"},
};

constexpr EnumCase<TextPresetName> kPresetNames[] = {
    {TextPresetName::clean, "Clean"},       {TextPresetName::bold, "Bold"},
    {TextPresetName::subtitle, "Subtitle"}, {TextPresetName::neon, "Neon"},
    {TextPresetName::gradient, "Gradient"}, {TextPresetName::dark, "Dark"},
    {TextPresetName::minimal, "Minimal"},   {TextPresetName::cinematic, "Cinematic"},
};

constexpr auto kThumbnailKeys = [](auto& io, auto& t) {
    io("isEnabled", t.isEnabled);
    io("mode", t.mode);
    io("frameTime", t.frameTime);
    io("frameCaptureSource", t.frameCaptureSource);
    io("frameImageData", t.frameImageData);
    io("imageData", t.imageData);
    io("overlayText", t.overlayText);
    io("textFontSize", t.textFontSize);
    io("textFontName", t.textFontName);
    io("textFontWeight", t.textFontWeight);
    io("textColor", t.textColor);
    io("textPreset", t.textPreset);
    io("backgroundBlur", t.backgroundBlur);
    io("fadeDuration", t.fadeDuration);
    io.url("videoURL", t.videoURL, UrlText::any);
    io("videoDuration", t.videoDuration);
    io("stillDuration", t.stillDuration);
    io("textPosition", t.textPosition);
    io("imageTextEnabled", t.imageTextEnabled);
    io("textAlignment", t.textAlignment);
};

}  // namespace

const EnumTable<ThumbnailMode>& enumTable(ThumbnailMode) {
    static constexpr EnumTable<ThumbnailMode> table{"ThumbnailMode", kModes};
    return table;
}
const EnumTable<FrameCaptureSource>& enumTable(FrameCaptureSource) {
    static constexpr EnumTable<FrameCaptureSource> table{"FrameCaptureSource", kSources};
    return table;
}
const EnumTable<TextPresetName>& enumTable(TextPresetName) {
    static constexpr EnumTable<TextPresetName> table{"TextPresetName", kPresetNames};
    return table;
}

double ThumbnailSettings::slideDuration() const {
    switch (mode) {
        case ThumbnailMode::currentFrame:
            return 1;
        case ThumbnailMode::uploadedImage:
            return stillDuration;
        case ThumbnailMode::textOverlay:
            return fadeDuration;
        case ThumbnailMode::video:
            return videoDuration;
    }
    return 0;
}

void ThumbnailSettings::apply(const TextPreset& preset) {
    textPreset = preset.name;
    textFontSize = preset.fontSize;
    textFontName = std::string(preset.fontName);
    textFontWeight = std::string(preset.fontWeight);
    textColor = preset.textColor;
    backgroundBlur = preset.backgroundBlur;
}

void encode(Json& out, const ThumbnailSettings& t) { encodeRecord(out, t, kThumbnailKeys); }
void decode(const Json& in, ThumbnailSettings& t) {
    t = {};
    decodeRecord(in, t, DecoderKind::lenient, kThumbnailKeys);
}

}  // namespace zelvo
