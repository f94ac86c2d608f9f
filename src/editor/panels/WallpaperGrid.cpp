#include "editor/panels/WallpaperGrid.h"

#include "editor/controls/PanelControls.h"
#include "editor/kit/ThumbnailLoader.h"
#include "editor/panels/TileGrid.h"
#include "state/WallpaperLoader.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zelvo {

WallpaperTile::WallpaperTile(std::filesystem::path file, kit::ThumbnailLoader* thumbnails, QWidget* parent)
    : QAbstractButton(parent), thumbnails_(thumbnails) {
    setCursor(Qt::PointingHandCursor);
    setFile(file);
}

void WallpaperTile::setFile(const std::filesystem::path& file) {
    if (file == file_ && !file_.empty()) return;
    file_ = file;
    picture_ = {};
    requested_ = {};
    const QString name = QString::fromStdString(file_.stem().string());
    setToolTip(name);
    setAccessibleName(name);
    update();
    requestPicture();
}

void WallpaperTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void WallpaperTile::setCornerRadius(double radius) {
    radius_ = radius;
    update();
}

void WallpaperTile::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    requestPicture();
}

void WallpaperTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    requestPicture();
}

void WallpaperTile::requestPicture() {
    if (thumbnails_ == nullptr || file_.empty() || !isVisible() || width() < 2 || height() < 2) return;
    const QSize wanted = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (wanted == requested_) return;
    requested_ = wanted;
    const std::filesystem::path asked = file_;
    thumbnails_->request({file_, wanted}, this, [this, asked, wanted](const kit::Thumbnail& thumbnail) {
        // A later request (another file, another size) answers for itself.
        if (asked != file_ || wanted != requested_ || !thumbnail.ok()) return;
        picture_ = thumbnail.image;
        update();
        emit pictureShown();
    });
}

void WallpaperTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, radius_, radius_);
    painter.setClipPath(shape);
    if (picture_.isNull()) {
        painter.fillPath(shape, Theme::surfaceElevated());
    } else {
        // Cover the tile, centred.
        const QSizeF source = QSizeF(picture_.size());
        const double scale = std::max(box.width() / source.width(), box.height() / source.height());
        const QSizeF drawn = source * scale;
        painter.drawImage(QRectF(box.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), picture_);
    }
    if (selected_) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

WallpaperGrid::WallpaperGrid(WallpaperLoader& wallpapers, kit::ThumbnailLoader* thumbnails, QWidget* parent)
    : QWidget(parent),
      wallpapers_(wallpapers),
      thumbnails_(thumbnails),
      grid_(new TileGrid(this)),
      empty_(controls::captionLabel(QStringLiteral("No system wallpapers found"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(grid_);
    column->addWidget(empty_);
    empty_->hide();
    connect(&wallpapers_, &WallpaperLoader::wallpapersChanged, this, &WallpaperGrid::build);
    build();
}

void WallpaperGrid::build() {
    if (!grid_->tiles().empty() || !wallpapers_.isLoaded()) return;
    const std::vector<std::filesystem::path>& files = wallpapers_.wallpapers();
    empty_->setVisible(files.empty());
    const std::size_t shown = std::min(files.size(), WallpaperLoader::kGridLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        auto* tile = new WallpaperTile(files[i], thumbnails_, grid_);
        tile->setSelected(selected_ && *selected_ == files[i]);
        connect(tile, &QAbstractButton::clicked, this,
                [this, file = files[i]] { emit wallpaperChosen(file); });
        grid_->addTile(tile);
    }
}

void WallpaperGrid::setSelectedFile(const std::optional<std::filesystem::path>& file) {
    selected_ = file;
    for (WallpaperTile* tile : tiles()) tile->setSelected(file && *file == tile->file());
}

std::vector<WallpaperTile*> WallpaperGrid::tiles() const {
    std::vector<WallpaperTile*> out;
    for (QWidget* tile : grid_->tiles()) out.push_back(static_cast<WallpaperTile*>(tile));
    return out;
}

}  // namespace zelvo
