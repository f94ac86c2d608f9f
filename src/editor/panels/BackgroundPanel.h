#pragma once
// The canvas background of the open project: the type picker (wallpaper, gradient, colour, image),
// the tab of the current type, and the presentation sliders under them. Every change goes through
// the panel's bindings (one undo step each) and the panel refreshes in place. "Animate from image"
// samples its picture on a worker. Main thread.

#include "editor/kit/PanelRegistry.h"
#include "model/BackgroundSettings.h"

#include <QtWidgets/QWidget>

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;

namespace zelvo {

class PanelBindings;
class PresentationSliders;
class SwatchTile;
class WallpaperGrid;
class WallpaperLoader;
class WallpaperTile;
namespace controls {
class ColorWell;
class SegmentedPicker;
}  // namespace controls

struct AnimatedGradientPreset {
    std::string_view name;
    BackgroundSettings::AnimatedGradientStyle style;
    std::array<CodableColor, 3> colors;
};

// The last picture chosen with "Choose Image…", offered as "Recent".
inline constexpr std::string_view kLastBackgroundImageKey = "editor.prefs.lastBackgroundImageURL";

class BackgroundPanel final : public QWidget {
    Q_OBJECT
public:
    static const std::array<AnimatedGradientPreset, 6>& animatedGradientPresets();
    // A still preset's colours as the background stores them.
    static std::vector<CodableColor> presetColors(std::size_t stillPreset);
    static constexpr CodableColor kAddedGradientColor{0.5, 0.5, 0.8, 1};

    // `embedded`: the host scrolls; otherwise the panel has a scroll area of its own.
    BackgroundPanel(EditorState& editor, const PanelServices& services, WallpaperLoader& wallpapers,
                    bool embedded, QWidget* parent = nullptr);

    // Samples the picture on a worker, then makes it an animated gradient; a picture that gives no
    // colour changes nothing.
    void animateFromImage(const std::filesystem::path& file);

    controls::SegmentedPicker* typePicker() const { return typePicker_; }
    QWidget* tab(BackgroundSettings::BackgroundType type) const {
        return tabs_[static_cast<std::size_t>(type)];
    }
    WallpaperGrid* wallpaperGrid() const { return wallpaperGrid_; }
    const std::vector<SwatchTile*>& gradientTiles() const { return gradientTiles_; }
    const std::vector<SwatchTile*>& animatedTiles() const { return animatedTiles_; }
    const std::vector<controls::ColorWell*>& gradientWells() const { return gradientWells_; }
    QPushButton* addGradientColor() const { return addGradientColor_; }
    const std::vector<SwatchTile*>& colorTiles() const { return colorTiles_; }
    controls::ColorWell* customColor() const { return customColor_; }
    WallpaperTile* currentImage() const { return currentImage_; }
    QLabel* currentImageName() const { return currentImageName_; }
    QLabel* imageRefusal() const { return imageRefusal_; }
    QPushButton* removeImage() const { return removeImage_; }
    QWidget* recentBlock() const { return recentBlock_; }
    QPushButton* recentImage() const { return recentButton_; }
    QPushButton* chooseImage() const { return chooseImage_; }
    // The "Animate from image" buttons of the wallpaper and image tabs.
    QPushButton* animateButton(BackgroundSettings::BackgroundType type) const;
    PresentationSliders* sliders() const { return sliders_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    QWidget* buildWallpaperTab();
    QWidget* buildGradientTab();
    QWidget* buildColorTab();
    QWidget* buildImageTab();
    QPushButton* animateFromImageButton(QWidget* parent);
    void refresh();
    void rebuildGradientWells(std::size_t count);
    std::optional<std::filesystem::path> recentFile() const;
    void chooseImageFile();
    void useChosenImage(const std::filesystem::path& file);

    EditorState& editor_;
    const PanelServices& services_;
    WallpaperLoader& wallpapers_;
    PanelBindings* bindings_;
    controls::SegmentedPicker* typePicker_ = nullptr;
    std::array<QWidget*, 4> tabs_{};
    WallpaperGrid* wallpaperGrid_ = nullptr;
    QPushButton* wallpaperAnimate_ = nullptr;
    std::vector<SwatchTile*> gradientTiles_;
    std::vector<SwatchTile*> animatedTiles_;
    QWidget* gradientWellRow_ = nullptr;
    std::vector<controls::ColorWell*> gradientWells_;
    QPushButton* addGradientColor_ = nullptr;
    std::vector<SwatchTile*> colorTiles_;
    controls::ColorWell* customColor_ = nullptr;
    QWidget* currentImageRow_ = nullptr;
    WallpaperTile* currentImage_ = nullptr;
    QLabel* currentImageName_ = nullptr;
    QPushButton* removeImage_ = nullptr;
    QPushButton* imageAnimate_ = nullptr;
    QWidget* recentBlock_ = nullptr;
    QPushButton* recentButton_ = nullptr;
    WallpaperTile* recentThumbnail_ = nullptr;
    QLabel* recentName_ = nullptr;
    QPushButton* chooseImage_ = nullptr;
    QLabel* imageRefusal_ = nullptr;  // why the chosen picture was not used
    PresentationSliders* sliders_ = nullptr;
};

}  // namespace zelvo
