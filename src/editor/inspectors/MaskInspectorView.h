#pragma once
// The layer inspector's Mask tab: the grid of fourteen shapes, the image mask row, and the editing
// controls of the chosen shape (corner radius, star points, the custom-path notice). The thumbnails
// are the export's own outlines. A chosen picture is read, checked and shrunk on a worker before it
// is stored. Writes the layer it was built for, by id; refreshes in place. Main thread.

#include "editor/kit/BackgroundWork.h"
#include "model/MaskShape.h"
#include "platform/core/Uuid.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace zelvo {

class EditorState;
class PanelBindings;
struct PanelServices;

namespace controls {
class ValueSlider;
}

// The bytes an image mask stores for a picture file from outside: read under a size cap, decoded
// within the image limits, shrunk to at most `kMaskImageMaxSide` on its longer side, as PNG.
// Throws zelvo::Error with a plain message. Any thread.
inline constexpr int kMaskImageMaxSide = 1024;
inline constexpr std::uint64_t kMaskImageMaxFileBytes = 32ull << 20;
Data maskImageBytes(const std::filesystem::path& file);

// The outline of a mask shape filled with the accent at 0.3 and stroked in it, inset 4 by 2.
class MaskPreview final : public QWidget {
    Q_OBJECT
public:
    explicit MaskPreview(MaskShape shape, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaskShape shape_;
};

// One cell of the shape grid: the thumbnail over its caption, on an accent wash when chosen.
class MaskOptionButton final : public QAbstractButton {
    Q_OBJECT
public:
    MaskOptionButton(const QString& name, MaskShape shape, QWidget* parent = nullptr);
    const MaskShape& shape() const { return shape_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaskShape shape_;
    bool selected_ = false;
};

class MaskInspectorView final : public QWidget {
    Q_OBJECT
public:
    // Empty when the layer is not there.
    MaskInspectorView(EditorState& editor, const PanelServices& services, const Uuid& layerID, QWidget* parent = nullptr);
    const std::vector<MaskOptionButton*>& cells() const { return cells_; }
    controls::ValueSlider* cornerRadiusSlider() const { return radius_; }
    controls::ValueSlider* starPointsSlider() const { return points_; }
    const std::vector<QPushButton*>& starQuickPicks() const { return quickPicks_; }
    QWidget* cornerRadiusControls() const { return radiusBox_; }
    QWidget* starControls() const { return starBox_; }
    QWidget* customPathNotice() const { return squiggleBox_; }
    QPushButton* uploadButton() const { return upload_; }
    QToolButton* removeImageButton() const { return removeImage_; }
    QLabel* imageThumbnail() const { return thumbnail_; }
    // The message of the last upload that failed; empty otherwise.
    QLabel* uploadMessage() const { return message_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    void chooseImage();
    void applyImage(kit::Outcome<Data> outcome);
    void showImageRow(const MaskShape& mask);

    EditorState& editor_;
    const PanelServices& services_;
    Uuid layerID_;
    std::vector<MaskOptionButton*> cells_;
    controls::ValueSlider* radius_ = nullptr;
    controls::ValueSlider* points_ = nullptr;
    std::vector<QPushButton*> quickPicks_;
    QWidget* radiusBox_ = nullptr;
    QWidget* starBox_ = nullptr;
    QWidget* squiggleBox_ = nullptr;
    QPushButton* upload_ = nullptr;
    QToolButton* removeImage_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    QLabel* message_ = nullptr;
    // The stored picture the thumbnail shows, so it is decoded once per picture.
    std::shared_ptr<const Data> thumbnailOf_;
    PanelBindings* bindings_ = nullptr;
};

}  // namespace zelvo
