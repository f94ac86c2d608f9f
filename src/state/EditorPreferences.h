#pragma once
// The user's look between projects, kept in the user-defaults store: background, cursor, touch,
// animation, logo, logo sets, closer, camera mask, corner radius and padding, and the Instant camera
// placement and shadows. Readers give the default when a key is missing or unreadable; writers never
// report an error nor wait for the file (the store writes records on its own thread).
// Thread: main thread (the store itself may be shared).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/AnimationSettings.h"
#include "model/BackgroundSettings.h"
#include "model/CloserSettings.h"
#include "model/CursorSettings.h"
#include "model/LogoOverlay.h"
#include "model/MaskShape.h"
#include "model/TouchVisualizationSettings.h"
#include "platform/core/Geometry.h"
#include "state/BundleResources.h"

namespace zelvo {

class UserDefaults;
struct StylePreset;

namespace PreferenceKey {
inline constexpr std::string_view background = "editor.prefs.background";
inline constexpr std::string_view cursor = "editor.prefs.cursor";
// The pictures of the custom cursor sets' image variants, apart from the cursor record.
inline constexpr std::string_view cursorPictures = "editor.prefs.cursorPictures";
// A larger picture (one read from an older project) stays in its project only: a cursor picture
// taken from a file is at most 256 px, well below this.
inline constexpr std::size_t kMaxStoredCursorPictureBytes = 512u << 10;
inline constexpr std::string_view touch = "editor.preferredTouchSettings";
inline constexpr std::string_view animation = "editor.prefs.animation";
inline constexpr std::string_view logoOverlay = "brand.logoOverlay";
inline constexpr std::string_view logoSets = "brand.logoSets";
inline constexpr std::string_view closer = "brand.closerSettings";
inline constexpr std::string_view cameraMask = "editor.prefs.cameraMask";
inline constexpr std::string_view cameraCornerRadius = "editor.prefs.cameraCornerRadius";
inline constexpr std::string_view cameraPadding = "editor.prefs.cameraPadding";
inline constexpr std::string_view instantBackground = "editor.prefs.instantBackground";
inline constexpr std::string_view instantCameraLayout = "editor.prefs.instantCameraLayout";
inline constexpr std::string_view instantCameraShadow = "editor.prefs.instantCameraShadow";
inline constexpr std::string_view instantContainerShadow = "editor.prefs.instantContainerShadow";
inline constexpr std::string_view savedLayouts = "editor.savedLayouts";
}  // namespace PreferenceKey

class EditorPreferences {
public:
    // `closerClipFolder` holds the private copies of closing clips; without one a clip cannot be
    // taken in.
    EditorPreferences(UserDefaults& store, BundleResources bundle, std::filesystem::path closerClipFolder = {});

    UserDefaults& store() const { return store_; }
    const BundleResources& bundle() const { return bundle_; }
    const std::filesystem::path& closerClipFolder() const { return closerClipFolder_; }

    BackgroundSettings loadPreferredBackground() const;
    // The Instant layout's own background, kept apart from the editor's; the editor's until the
    // Instant setup first stores one.
    BackgroundSettings loadInstantBackground() const;
    CursorSettings loadPreferredCursor() const;
    TouchVisualizationSettings loadPreferredTouch() const;
    AnimationSettings loadPreferredAnimation() const;
    std::optional<LogoOverlay> loadLogo() const;
    std::vector<LogoVariantSet> loadLogoSets() const;
    CloserSettings loadCloser() const;
    MaskShape loadPreferredCameraMask() const;
    // The stored radius (already divided by 100), or nothing when none was stored; a stored 0 is a
    // real choice of square corners.
    std::optional<double> loadPreferredCameraCornerRadius() const;
    // -1 when not set.
    double loadPreferredCameraPadding() const;
    std::optional<std::pair<Point, Size>> loadInstantCameraLayout() const;
    bool loadInstantCameraShadow() const;
    bool loadInstantContainerShadow() const;

    void persistBackground(const BackgroundSettings& value) const;
    void persistInstantBackground(const BackgroundSettings& value) const;
    void persistCursor(const CursorSettings& value) const;
    void persistTouch(const TouchVisualizationSettings& value) const;
    void persistAnimation(const AnimationSettings& value) const;
    void persistLogo(const std::optional<LogoOverlay>& value) const;
    void persistLogoSets(const std::vector<LogoVariantSet>& value) const;
    // The clip's path only: movie bytes never go into the store.
    void persistCloser(const CloserSettings& value) const;
    void persistCameraMask(const MaskShape& value) const;
    void persistCameraPreferences(const MaskShape& mask, double cornerRadius, double padding) const;
    void persistInstantCameraLayout(Point position, Size size) const;

    // Makes the preset's style the stored defaults (audio, opening-slide, keyboard-overlay and
    // screen-look settings are not stored).
    void applyAsDefaults(const StylePreset& preset) const;

private:
    template <class T>
    std::optional<T> readRecord(std::string_view key) const;
    template <class T>
    void writeRecord(std::string_view key, const T& value) const;

    // A custom set's picture as last stored: its set, its slot (the slot's raw value) and bytes.
    struct CursorPicture {
        std::string set;
        std::string slot;
        ImageBytes bytes;
        bool operator==(const CursorPicture&) const = default;
    };

    UserDefaults& store_;
    BundleResources bundle_;
    // What the pictures key holds, as far as this object wrote it.
    mutable std::optional<std::vector<CursorPicture>> storedCursorPictures_;
    mutable std::optional<MaskShape> storedCameraMask_;
    std::filesystem::path closerClipFolder_;
};

}  // namespace zelvo
