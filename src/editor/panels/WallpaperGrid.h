#pragma once
// The wallpaper tab's grid: the first 40 pictures of the wallpaper library as tiles, the chosen one
// ringed, a click reported; and the picture tile itself, whose thumbnail is decoded at its drawn size
// on the thumbnail loader's workers (a placeholder until then, or for good when the file cannot be
// read). Main thread.

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <optional>
#include <vector>

class QLabel;

namespace zelvo {

class TileGrid;
class WallpaperLoader;
namespace kit {
class ThumbnailLoader;
}

class WallpaperTile final : public QAbstractButton {
    Q_OBJECT
public:
    // Without a loader the tile keeps its placeholder.
    WallpaperTile(std::filesystem::path file, kit::ThumbnailLoader* thumbnails, QWidget* parent = nullptr);
    const std::filesystem::path& file() const { return file_; }
    // Shows another picture (the image tab's current image).
    void setFile(const std::filesystem::path& file);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setCornerRadius(double radius);
    bool hasPicture() const { return !picture_.isNull(); }
    QSize sizeHint() const override { return {30, 19}; }

signals:
    void pictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void requestPicture();

    std::filesystem::path file_;
    kit::ThumbnailLoader* thumbnails_;
    QImage picture_;
    QSize requested_;
    bool selected_ = false;
    double radius_ = 6;
};

class WallpaperGrid final : public QWidget {
    Q_OBJECT
public:
    WallpaperGrid(WallpaperLoader& wallpapers, kit::ThumbnailLoader* thumbnails, QWidget* parent = nullptr);
    void setSelectedFile(const std::optional<std::filesystem::path>& file);
    std::vector<WallpaperTile*> tiles() const;
    // "No system wallpapers found", shown once the library is listed and empty.
    QLabel* emptyNote() const { return empty_; }

signals:
    void wallpaperChosen(const std::filesystem::path& file);

private:
    void build();

    WallpaperLoader& wallpapers_;
    kit::ThumbnailLoader* thumbnails_;
    TileGrid* grid_;
    QLabel* empty_;
    std::optional<std::filesystem::path> selected_;
};

}  // namespace zelvo
