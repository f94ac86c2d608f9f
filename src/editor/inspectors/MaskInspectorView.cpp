#include "editor/inspectors/MaskInspectorView.h"

#include "compositor/MaskShapes.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/inspectors/InspectorParts.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelRegistry.h"
#include "model/LayerEdits.h"
#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace zelvo {
namespace {

constexpr int kGridColumns = 3;  // columns of at least 70 px in the panel's width
const std::vector<int> kStarQuickPicks{4, 5, 6, 8};

QWidget* column(QWidget* parent, int spacing) {
    auto* box = new QWidget(parent);
    inspectorColumn(box, spacing);
    return box;
}

}  // namespace

Data maskImageBytes(const std::filesystem::path& file) {
    return downscaledPictureBytes(file, kMaskImageMaxFileBytes, kMaskImageMaxSide, "MaskImage");
}

MaskPreview::MaskPreview(MaskShape shape, QWidget* parent) : QWidget(parent), shape_(std::move(shape)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MaskPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (box.width() <= 0 || box.height() <= 0) return;
    // The export's own outline; the cases it does not cut show as a soft rectangle.
    QPainterPath path;
    switch (shape_.kind) {
        case MaskShape::Kind::none:
        case MaskShape::Kind::squiggle:
        case MaskShape::Kind::image:
            path = continuousRoundedRectPath(Rect({0, 0}, {box.width(), box.height()}), 4);
            break;
        default:
            path = maskShapePath(shape_, box.width(), box.height(), 0);
    }
    path.translate(box.topLeft());
    const QColor accent = inspectorAccent(this);
    QColor fill = accent;
    fill.setAlphaF(0.3);
    painter.fillPath(path, fill);
    painter.setPen(QPen(accent, 1.5));
    painter.drawPath(path);
}

MaskOptionButton::MaskOptionButton(const QString& name, MaskShape shape, QWidget* parent)
    : QAbstractButton(parent), shape_(std::move(shape)) {
    setText(name);
    setFont(controls::caption2Font());
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6 + fontMetrics().height() + 4);
    auto* preview = new MaskPreview(shape_, this);
    preview->setFixedSize(44, 32);
    layout->addWidget(preview, 0, Qt::AlignHCenter | Qt::AlignTop);
}

QSize MaskOptionButton::sizeHint() const {
    return {std::max(70, fontMetrics().horizontalAdvance(text()) + 12), 6 + 32 + 4 + fontMetrics().height() + 6};
}

void MaskOptionButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void MaskOptionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = inspectorAccent(this);
    if (selected_) {
        const QPainterPath shape =
            continuousRoundedRectPath(Rect({0.75, 0.75}, {width() - 1.5, height() - 1.5}), 6);
        QColor wash = accent;
        wash.setAlphaF(0.15);
        painter.fillPath(shape, wash);
        painter.setPen(QPen(accent, 1.5));
        painter.drawPath(shape);
    }
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRect(0, 6 + 32 + 4, width(), fontMetrics().height()), Qt::AlignHCenter, text());
}

MaskInspectorView::MaskInspectorView(EditorState& editor, const PanelServices& services, const Uuid& layerID,
                                     QWidget* parent)
    : QWidget(parent), editor_(editor), services_(services), layerID_(layerID) {
    QVBoxLayout* stack = inspectorColumn(this, 12);
    const Binding<MaskShape> mask = bind::layerField(editor, layerID, &VideoLayer::mask);
    if (!mask.available()) return;
    bindings_ = new PanelBindings(editor, this);
    PanelBindings& b = *bindings_;
    b.watch(mask);

    stack->addWidget(new controls::PanelSectionHeader(QStringLiteral("Shape Mask"), controls::HeaderStyle::inspector, this));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(8);
    const std::vector<MaskOption>& options = maskOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* cell = new MaskOptionButton(QString::fromUtf8(options[i].name.data(), qsizetype(options[i].name.size())),
                                          options[i].shape, this);
        connect(cell, &QAbstractButton::clicked, this, [mask, shape = options[i].shape] { mask.write(shape); });
        grid->addWidget(cell, int(i) / kGridColumns, int(i) % kGridColumns, Qt::AlignHCenter);
        cells_.push_back(cell);
    }
    stack->addLayout(grid);
    stack->addWidget(controls::divider(this));

    stack->addWidget(new controls::PanelSectionHeader(QStringLiteral("Image Mask"), controls::HeaderStyle::inspector, this));
    QLabel* help =
        footnoteLabel(QStringLiteral("Use a black & white image as mask. White = visible, black = hidden."), this);
    help->setPalette(controls::captionLabel({}, this)->palette());
    stack->addWidget(help);
    auto* imageRow = new QHBoxLayout;
    imageRow->setSpacing(8);
    thumbnail_ = new QLabel(this);
    thumbnail_->setFixedSize(40, 40);
    thumbnail_->setAlignment(Qt::AlignCenter);
    thumbnail_->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1.5px solid %2; border-radius: 4px; }")
                                  .arg(Theme::surfaceTertiary().name(), inspectorAccent(this).name()));
    imageRow->addWidget(thumbnail_);
    upload_ = new QPushButton(this);
    upload_->setFont(controls::captionFont());
    upload_->setIcon(uiSymbolPixmap(QStringLiteral("photo.badge.plus"), 12, Theme::textPrimary(), devicePixelRatioF()));
    upload_->setEnabled(services.media != nullptr);
    connect(upload_, &QPushButton::clicked, this, &MaskInspectorView::chooseImage);
    imageRow->addWidget(upload_);
    removeImage_ = new QToolButton(this);
    removeImage_->setAutoRaise(true);
    removeImage_->setIcon(
        uiSymbolPixmap(QStringLiteral("xmark.circle.fill"), 12, Theme::textSecondary(), devicePixelRatioF()));
    connect(removeImage_, &QToolButton::clicked, this, [mask] { mask.write(MaskShape{}); });
    imageRow->addWidget(removeImage_);
    imageRow->addStretch(1);
    stack->addLayout(imageRow);
    message_ = footnoteLabel({}, this);
    message_->hide();
    stack->addWidget(message_);

    // The editing controls of every case are built once; the mask's case shows one of them.
    radiusBox_ = column(this, 6);
    radiusBox_->layout()->addWidget(controls::divider(radiusBox_));
    radiusBox_->layout()->addWidget(new controls::PanelSectionHeader(QStringLiteral("Corner Radius"), controls::HeaderStyle::inspector, radiusBox_));
    radius_ = new controls::ValueSlider(controls::SliderOptions::stepped(0, 120, 0.1, QStringLiteral("%.0f")), radiusBox_);
    b.bind(radius_, mask.part<double>([](const MaskShape& m) { return m.radius; },
                                            [](MaskShape& m, const double& r) { m = MaskShape::roundedRectangle(r); }));
    radiusBox_->layout()->addWidget(radius_);
    stack->addWidget(radiusBox_);

    starBox_ = column(this, 6);
    starBox_->layout()->addWidget(controls::divider(starBox_));
    starBox_->layout()->addWidget(new controls::PanelSectionHeader(QStringLiteral("Points"), controls::HeaderStyle::inspector, starBox_));
    points_ = new controls::ValueSlider(controls::SliderOptions::stepped(3, 12, 1, QStringLiteral("%.0f")), starBox_);
    b.bind(points_, mask.part<double>([](const MaskShape& m) { return double(m.points); },
                                            [](MaskShape& m, const double& n) { m = MaskShape::star(int(n)); }));
    starBox_->layout()->addWidget(points_);
    auto* picks = new QWidget(starBox_);
    auto* picksLayout = new QHBoxLayout(picks);
    picksLayout->setContentsMargins(0, 0, 0, 0);
    picksLayout->setSpacing(6);
    for (int count : kStarQuickPicks) {
        auto* pick = new QPushButton(QString::number(count), picks);
        pick->setFont(controls::captionFont());
        pick->setCheckable(true);
        // The picks share the row's width; the style's wide minimum for a push button would push
        // the row past the panel.
        pick->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        pick->setMinimumWidth(pick->fontMetrics().horizontalAdvance(pick->text()) + 16);
        connect(pick, &QPushButton::clicked, this, [mask, count] { mask.write(MaskShape::star(count)); });
        picksLayout->addWidget(pick, 1);
        quickPicks_.push_back(pick);
    }
    starBox_->layout()->addWidget(picks);
    stack->addWidget(starBox_);

    squiggleBox_ = column(this, 6);
    squiggleBox_->layout()->addWidget(controls::divider(squiggleBox_));
    squiggleBox_->layout()->addWidget(
        controls::captionLabel(QStringLiteral("Custom path mask — path editing coming soon."), squiggleBox_));
    stack->addWidget(squiggleBox_);
    stack->addStretch(1);

    b.onRefresh([this, mask] {
        const std::optional<MaskShape> current = mask.read();
        if (!current) return;
        const std::optional<std::size_t> chosen = selectedMaskOption(*current);
        for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->setSelected(chosen == i);
        radiusBox_->setVisible(current->kind == MaskShape::Kind::roundedRectangle);
        starBox_->setVisible(current->kind == MaskShape::Kind::star);
        squiggleBox_->setVisible(current->kind == MaskShape::Kind::squiggle);
        for (std::size_t i = 0; i < quickPicks_.size(); ++i)
            quickPicks_[i]->setChecked(current->kind == MaskShape::Kind::star && current->points == kStarQuickPicks[i]);
        showImageRow(*current);
    });
}

void MaskInspectorView::showImageRow(const MaskShape& mask) {
    const bool isImage = mask.kind == MaskShape::Kind::image;
    upload_->setText(isImage ? QStringLiteral("Change Image Mask") : QStringLiteral("Upload Image Mask"));
    removeImage_->setVisible(isImage);
    if (!isImage || !mask.imageData) {
        thumbnailOf_.reset();
        thumbnail_->clear();
        thumbnail_->hide();
        return;
    }
    if (thumbnailOf_ == mask.imageData) return;
    thumbnailOf_ = mask.imageData;
    try {
        const qreal ratio = devicePixelRatioF();
        const int side = int(std::lround(36 * ratio));
        QImage picture = decodeImageAtSize(*mask.imageData, QSize(side, side), Qt::KeepAspectRatio);
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setDevicePixelRatio(ratio);
        thumbnail_->setPixmap(pixmap);
        thumbnail_->show();
    } catch (const Error&) {
        // Bytes that are no picture: the mask stays an image, shown without a thumbnail.
        thumbnail_->clear();
        thumbnail_->hide();
    }
}

void MaskInspectorView::chooseImage() {
    if (services_.media == nullptr) return;
    services_.media->choose(kit::MediaKind::maskImage, this, [this](std::optional<std::filesystem::path> file) {
        if (!file) return;
        message_->hide();
        upload_->setEnabled(false);
        // Reading and decoding a large picture happens off the main thread.
        kit::runInBackground(
            this, [file = *file] { return maskImageBytes(file); },
            [this](kit::Outcome<Data> outcome) { applyImage(std::move(outcome)); },
            QStringLiteral("The picture could not be read."));
    });
}

void MaskInspectorView::applyImage(kit::Outcome<Data> outcome) {
    upload_->setEnabled(true);
    if (auto* failure = std::get_if<QString>(&outcome)) {
        message_->setText(*failure);
        message_->show();
        return;
    }
    bind::layerField(editor_, layerID_, &VideoLayer::mask).write(MaskShape::image(std::move(std::get<Data>(outcome))));
}

}  // namespace zelvo
