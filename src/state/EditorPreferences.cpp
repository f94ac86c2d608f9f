#include "state/EditorPreferences.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "documents/StylePreset.h"
#include "model/CursorSetEditing.h"
#include "model/Layout.h"
#include "platform/core/UserDefaults.h"

namespace zelvo {

EditorPreferences::EditorPreferences(UserDefaults& store, BundleResources bundle,
                                     std::filesystem::path closerClipFolder)
    : store_(store), bundle_(std::move(bundle)), closerClipFolder_(std::move(closerClipFolder)) {}

template <class T>
std::optional<T> EditorPreferences::readRecord(std::string_view key) const {
    auto json = store_.record(key);
    if (!json) return std::nullopt;
    try {
        return fromJson<T>(*json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class T>
void EditorPreferences::writeRecord(std::string_view key, const T& value) const {
    Json json;
    try {
        json = toJson(value);
    } catch (const std::exception&) {
        return;  // an unencodable value leaves the stored one
    }
    store_.setRecordSoon(key, json);
}

BackgroundSettings EditorPreferences::loadPreferredBackground() const {
    if (auto stored = readRecord<BackgroundSettings>(PreferenceKey::background)) return *stored;
    BackgroundSettings fallback;
    fallback.imageURL = bundle_.bundledBackgroundURL(BundleResources::kDefaultBackground);
    return fallback;
}

BackgroundSettings EditorPreferences::loadInstantBackground() const {
    if (auto stored = readRecord<BackgroundSettings>(PreferenceKey::instantBackground)) return *stored;
    return loadPreferredBackground();
}

CursorSettings EditorPreferences::loadPreferredCursor() const {
    CursorSettings settings = readRecord<CursorSettings>(PreferenceKey::cursor).value_or(CursorSettings{});
    const auto pictures = store_.record(PreferenceKey::cursorPictures);
    if (!pictures || !pictures->is_array()) return settings;
    for (const Json& item : *pictures) {
        try {
            const auto slot = enumTable(CursorVariantSlot{}).fromRawValue(item.at("slot").get<std::string>());
            const std::string set = item.at("set").get<std::string>();
            if (!slot) continue;
            for (CursorSet& custom : settings.customSets) {
                CursorVariant& variant = variantOf(custom, *slot);
                if (custom.id == set && !variant.customImageData) variant.customImageData = fromJson<ImageBytes>(item.at("data"));
            }
        } catch (const std::exception&) {
            // An unreadable entry leaves its variant without a picture.
        }
    }
    return settings;
}

TouchVisualizationSettings EditorPreferences::loadPreferredTouch() const {
    return readRecord<TouchVisualizationSettings>(PreferenceKey::touch)
        .value_or(TouchVisualizationSettings{});
}

AnimationSettings EditorPreferences::loadPreferredAnimation() const {
    return readRecord<AnimationSettings>(PreferenceKey::animation).value_or(AnimationSettings{});
}

std::optional<LogoOverlay> EditorPreferences::loadLogo() const {
    return readRecord<LogoOverlay>(PreferenceKey::logoOverlay);
}

std::vector<LogoVariantSet> EditorPreferences::loadLogoSets() const {
    return readRecord<std::vector<LogoVariantSet>>(PreferenceKey::logoSets)
        .value_or(std::vector<LogoVariantSet>{});
}

CloserSettings EditorPreferences::loadCloser() const {
    auto stored = readRecord<CloserSettings>(PreferenceKey::closer);
    if (!stored) return CloserSettings{};
    // A closer that carries its own movie bytes keeps them; only one with no clip at all gets the
    // bundled one.
    if (stored->isEnabled && !stored->videoURL && !stored->videoData)
        stored->videoURL = bundle_.bundledCloserURL();
    return *stored;
}

MaskShape EditorPreferences::loadPreferredCameraMask() const {
    return readRecord<MaskShape>(PreferenceKey::cameraMask).value_or(MaskShape{});
}

std::optional<double> EditorPreferences::loadPreferredCameraCornerRadius() const {
    if (!store_.contains(PreferenceKey::cameraCornerRadius)) return std::nullopt;
    return store_.doubleValue(PreferenceKey::cameraCornerRadius, 0) / 100;
}

double EditorPreferences::loadPreferredCameraPadding() const {
    return store_.doubleValue(PreferenceKey::cameraPadding, -1);
}

std::optional<std::pair<Point, Size>> EditorPreferences::loadInstantCameraLayout() const {
    auto props = readRecord<Layout::LayerProps>(PreferenceKey::instantCameraLayout);
    if (!props) return std::nullopt;
    return std::pair{props->position, props->size};
}

bool EditorPreferences::loadInstantCameraShadow() const {
    return store_.boolValue(PreferenceKey::instantCameraShadow, true);
}

bool EditorPreferences::loadInstantContainerShadow() const {
    return store_.boolValue(PreferenceKey::instantContainerShadow, true);
}

namespace {

// An image background that names no file keeps its kind but not the path.
BackgroundSettings storable(const BackgroundSettings& value) {
    BackgroundSettings stored = value;
    if (stored.type == BackgroundSettings::BackgroundType::image && stored.imageURL) {
        std::error_code error;
        if (!std::filesystem::exists(*stored.imageURL, error)) stored.imageURL.reset();
    }
    return stored;
}

}  // namespace

void EditorPreferences::persistBackground(const BackgroundSettings& value) const {
    writeRecord(PreferenceKey::background, storable(value));
}

void EditorPreferences::persistInstantBackground(const BackgroundSettings& value) const {
    writeRecord(PreferenceKey::instantBackground, storable(value));
}

void EditorPreferences::persistCursor(const CursorSettings& value) const {
    CursorSettings stored = value;
    stored.customCursorImageData.reset();
    // Pictures change seldom and a slider stores the settings on every tick: they go under their
    // own key, written only when one of them changed, and the cursor record stays small.
    std::vector<CursorPicture> pictures;
    for (CursorSet& set : stored.customSets)
        for (CursorVariantSlot slot : kCursorVariantSlots) {
            CursorVariant& variant = variantOf(set, slot);
            if (!variant.customImageData) continue;
            if (variant.customImageData->size() <= PreferenceKey::kMaxStoredCursorPictureBytes)
                pictures.push_back({set.id, std::string(rawValue(slot)), *variant.customImageData});
            variant.customImageData.reset();
        }
    if (pictures != storedCursorPictures_) {
        if (pictures.empty()) {
            if (store_.contains(PreferenceKey::cursorPictures)) store_.remove(PreferenceKey::cursorPictures);
        } else {
            Json list = Json::array();
            for (const CursorPicture& picture : pictures)
                list.push_back({{"set", picture.set}, {"slot", picture.slot}, {"data", toJson(picture.bytes)}});
            store_.setRecordSoon(PreferenceKey::cursorPictures, list);
        }
    }
    // Kept also when equal, so that the next comparison finds the same bytes by identity.
    storedCursorPictures_ = std::move(pictures);
    writeRecord(PreferenceKey::cursor, stored);
}

void EditorPreferences::persistTouch(const TouchVisualizationSettings& value) const {
    writeRecord(PreferenceKey::touch, value);
}

void EditorPreferences::persistAnimation(const AnimationSettings& value) const {
    writeRecord(PreferenceKey::animation, value);
}

void EditorPreferences::persistLogo(const std::optional<LogoOverlay>& value) const {
    if (value) {
        try {
            store_.setRecordSoon(PreferenceKey::logoOverlay, toJson(*value));
            return;
        } catch (const std::exception&) {
        }
    }
    store_.remove(PreferenceKey::logoOverlay);
}

void EditorPreferences::persistLogoSets(const std::vector<LogoVariantSet>& value) const {
    // Bundled sets keep their pictures too: nothing else could give them back after a restart, and
    // logo pictures are small (at most 1024 px a side).
    writeRecord(PreferenceKey::logoSets, value);
}

void EditorPreferences::persistCloser(const CloserSettings& value) const {
    if (!value.videoData) return writeRecord(PreferenceKey::closer, value);
    CloserSettings stored = value;
    stored.videoData.reset();
    writeRecord(PreferenceKey::closer, stored);
}

void EditorPreferences::persistCameraMask(const MaskShape& value) const {
    // The camera's sliders store the mask with every tick; an unchanged one is not stored again
    // (an image mask's picture is compared by identity, not byte by byte).
    const bool unchanged = storedCameraMask_ && storedCameraMask_->kind == value.kind &&
                           (value.kind == MaskShape::Kind::image ? storedCameraMask_->imageData == value.imageData
                                                                 : *storedCameraMask_ == value);
    if (unchanged && store_.contains(PreferenceKey::cameraMask)) return;
    storedCameraMask_ = value;
    // An image mask's picture runs to megabytes: it is encoded on the store's thread. The picture
    // is shared, so the copy is cheap.
    store_.setRecordSoon(PreferenceKey::cameraMask, [value] { return toJson(value); });
}

void EditorPreferences::persistCameraPreferences(const MaskShape& mask, double cornerRadius,
                                                 double padding) const {
    // Stored on every tick of the camera's sliders: the file is written on the store's thread.
    persistCameraMask(mask);
    store_.setDoubleSoon(PreferenceKey::cameraCornerRadius, cornerRadius * 100);
    store_.setDoubleSoon(PreferenceKey::cameraPadding, padding);
}

void EditorPreferences::persistInstantCameraLayout(Point position, Size size) const {
    writeRecord(PreferenceKey::instantCameraLayout, Layout::LayerProps{position, size, 0});
}

void EditorPreferences::applyAsDefaults(const StylePreset& preset) const {
    persistBackground(preset.background);
    persistCursor(preset.cursorSettings);
    persistAnimation(preset.animationSettings);
    persistLogo(preset.logoOverlay);
    persistLogoSets(preset.logoSets);
    persistCloser(preset.closerSettings);
    if (preset.cameraLook)
        persistCameraPreferences(preset.cameraLook->mask, preset.cameraLook->cornerRadius,
                                 preset.cameraLook->padding);
    if (preset.instantCameraLayout)
        persistInstantCameraLayout(preset.instantCameraLayout->origin, preset.instantCameraLayout->size);
    store_.setBool(PreferenceKey::instantCameraShadow, preset.instantCameraShadow);
    store_.setBool(PreferenceKey::instantContainerShadow, preset.instantContainerShadow);
}

}  // namespace zelvo
