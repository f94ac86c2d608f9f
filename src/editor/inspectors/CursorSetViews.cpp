#include "editor/inspectors/CursorSetViews.h"

#include "compositor/MaskShapes.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/MenuPicker.h"
#include "editor/controls/PanelControls.h"
#include "editor/inspectors/InspectorParts.h"
#include "platform/image/ImageDecoder.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

constexpr int kBoxHeight = 40;
constexpr int kThumbnailSide = 28;

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QColor rgbaOf(const CodableColor& c) {
    QColor color = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
    color.setAlphaF(float(std::clamp(c.alpha, 0.0, 1.0)));
    return color;
}

QLabel* secondaryCaption(const QString& text, QWidget* parent) {
    QLabel* label = controls::captionLabel(text, parent);
    setTextColor(label, Theme::textSecondary());
    return label;
}

// A caption and a well, 6 apart.
QHBoxLayout* wellGroup(QLabel* caption, controls::AlphaColorWell* well) {
    auto* group = new QHBoxLayout;
    group->setSpacing(6);
    group->addWidget(caption);
    group->addWidget(well);
    return group;
}

// A well repaints only for a colour it does not show yet.
void showColor(controls::AlphaColorWell* well, const CodableColor& color) {
    if (!(well->color() == color)) well->setColor(color);
}

QStringList kindTitles() {
    QStringList titles;
    for (const CursorKindOption& option : cursorKindOptions()) titles << fromView(option.title);
    return titles;
}

int kindIndex(CursorVariantKind kind) {
    const auto options = cursorKindOptions();
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].kind == kind) return int(i);
    return -1;
}

}  // namespace

Data cursorImageBytes(const std::filesystem::path& file) {
    return downscaledPictureBytes(file, kCursorImageMaxFileBytes, kCursorImageMaxSide, "CursorImage");
}

QString cursorBoxSymbol(const CursorVariant& variant) {
    const QString name = fromView(cursorVariantIcon(variant));
    return hasUiSymbol(name) ? name : QStringLiteral("questionmark");
}

// ---- CursorVariantBox ---------------------------------------------------------------------------

CursorVariantBox::CursorVariantBox(CursorVariantSlot slot, QWidget* parent) : QAbstractButton(parent), slot_(slot) {
    setText(fromView(cursorSlotLabel(slot)));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(text());
}

void CursorVariantBox::showVariant(const CursorVariant& variant, bool editing) {
    QColor tint = rgbaOf(variant.fillColor);
    if (!(variant.fillColor.alpha > 0.1)) tint.setAlphaF(tint.alphaF() * 0.6f);
    const QString symbol = cursorBoxSymbol(variant);
    if (editing == editing_ && symbol == symbol_ && tint == tint_) return;
    editing_ = editing;
    symbol_ = symbol;
    tint_ = tint;
    icon_ = QPixmap();
    update();
}

QSize CursorVariantBox::sizeHint() const {
    return {56, kBoxHeight + 4 + QFontMetrics(controls::systemFont(9)).height()};
}

QSize CursorVariantBox::minimumSizeHint() const { return {40, sizeHint().height()}; }

void CursorVariantBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = inspectorAccent(this);
    const double line = editing_ ? 1.5 : 0.5;
    const Rect box(line / 2, line / 2, width() - line, kBoxHeight - line);
    const QPainterPath shape = continuousRoundedRectPath(box, 8);
    QColor fill = accent;
    fill.setAlphaF(0.15f);
    painter.fillPath(shape, editing_ ? fill : Theme::surfaceTertiary());
    QColor border = Theme::textSecondary();
    border.setAlphaF(0.2f);
    painter.setPen(QPen(editing_ ? accent : border, line));
    painter.drawPath(shape);

    if (icon_.isNull() || icon_.devicePixelRatio() != devicePixelRatioF())
        icon_ = uiSymbolPixmap(symbol_, 16, tint_, devicePixelRatioF());
    if (!icon_.isNull()) {
        const QSizeF size = QSizeF(icon_.size()) / icon_.devicePixelRatioF();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (kBoxHeight - size.height()) / 2), icon_);
    }
    painter.setFont(controls::systemFont(9));
    painter.setPen(editing_ ? accent : Theme::textSecondary());
    painter.drawText(QRectF(0, kBoxHeight + 4, width(), height() - kBoxHeight - 4), Qt::AlignHCenter | Qt::AlignTop,
                     text());
}

// ---- CursorSetColorRow --------------------------------------------------------------------------

CursorSetColorRow::CursorSetColorRow(QWidget* parent)
    : QWidget(parent),
      fillLabel_(secondaryCaption(QStringLiteral("Fill"), this)),
      strokeLabel_(secondaryCaption(QStringLiteral("Stroke"), this)),
      fill_(new controls::AlphaColorWell(this)),
      stroke_(new controls::AlphaColorWell(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addLayout(wellGroup(fillLabel_, fill_));
    row->addLayout(wellGroup(strokeLabel_, stroke_));
    row->addStretch(1);
    fill_->setToolTip(QStringLiteral("Fill of all four cursors"));
    stroke_->setToolTip(QStringLiteral("Outline of all four cursors"));
    connect(fill_, &controls::AlphaColorWell::colorChosen, this, &CursorSetColorRow::fillChosen);
    connect(stroke_, &controls::AlphaColorWell::colorChosen, this, &CursorSetColorRow::strokeChosen);
}

void CursorSetColorRow::showSet(const CursorSet& active) {
    fillLabel_->setText(allFillsSame(active) ? QStringLiteral("Fill") : QStringLiteral("Fill (mixed)"));
    strokeLabel_->setText(allStrokesSame(active) ? QStringLiteral("Stroke") : QStringLiteral("Stroke (mixed)"));
    showColor(fill_, active.pointer.fillColor);
    showColor(stroke_, active.pointer.strokeColor);
}

// ---- CursorVariantEditor ------------------------------------------------------------------------

CursorVariantEditor::CursorVariantEditor(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      kind_(new controls::MenuPicker(kindTitles(), {}, this)),
      symbolRow_(new QWidget(this)),
      symbol_(new QLineEdit(symbolRow_)),
      imageRow_(new QWidget(this)),
      thumbnail_(new QLabel(imageRow_)),
      choose_(new QPushButton(QStringLiteral("Choose Image..."), imageRow_)),
      message_(new QLabel(this)),
      fill_(new controls::AlphaColorWell(this)),
      stroke_(new controls::AlphaColorWell(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    title_->setTextFormat(Qt::PlainText);
    title_->setFont(controls::systemFont(10, QFont::Medium));
    setTextColor(title_, Theme::textSecondary());
    column->addWidget(title_);
    column->addWidget(kind_);

    auto* symbolLayout = new QHBoxLayout(symbolRow_);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->setSpacing(6);
    symbolLayout->addWidget(secondaryCaption(QStringLiteral("Symbol"), symbolRow_));
    symbol_->setFont(controls::captionFont());
    symbol_->setPlaceholderText(QStringLiteral("SF Symbol name"));
    symbol_->setMaxLength(64);
    symbolLayout->addWidget(symbol_, 1);
    column->addWidget(symbolRow_);

    auto* imageLayout = new QHBoxLayout(imageRow_);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(8);
    thumbnail_->setFixedSize(kThumbnailSide, kThumbnailSide);
    thumbnail_->setAlignment(Qt::AlignCenter);
    thumbnail_->hide();
    imageLayout->addWidget(thumbnail_);
    choose_->setFont(controls::captionFont());
    choose_->setCursor(Qt::PointingHandCursor);
    imageLayout->addWidget(choose_);
    imageLayout->addStretch(1);
    column->addWidget(imageRow_);

    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setFont(controls::caption2Font());
    setTextColor(message_, Theme::textSecondary());
    message_->hide();
    column->addWidget(message_);

    auto* colors = new QHBoxLayout;
    colors->setSpacing(12);
    colors->addStretch(1);
    colors->addLayout(wellGroup(secondaryCaption(QStringLiteral("Fill"), this), fill_));
    colors->addLayout(wellGroup(secondaryCaption(QStringLiteral("Stroke"), this), stroke_));
    colors->addStretch(1);
    column->addLayout(colors);

    connect(kind_, &controls::MenuPicker::indexChosen, this, [this](int index) {
        const auto options = cursorKindOptions();
        if (index < 0 || std::size_t(index) >= options.size()) return;
        emit variantEdited(withKind(variant_, options[std::size_t(index)].kind));
    });
    // The name is taken when the typing ends (Return or leaving the field): one change per name,
    // not one per letter.
    connect(symbol_, &QLineEdit::editingFinished, this, [this] {
        const QByteArray text = symbol_->text().trimmed().toUtf8();
        const CursorVariant changed = withSymbolName(variant_, std::string_view(text.constData(), std::size_t(text.size())));
        if (changed != variant_) emit variantEdited(changed);
    });
    connect(choose_, &QPushButton::clicked, this, &CursorVariantEditor::chooseImageRequested);
    connect(fill_, &controls::AlphaColorWell::colorChosen, this, [this](const CodableColor& color) {
        CursorVariant changed = variant_;
        changed.fillColor = color;
        emit variantEdited(changed);
    });
    connect(stroke_, &controls::AlphaColorWell::colorChosen, this, [this](const CodableColor& color) {
        CursorVariant changed = variant_;
        changed.strokeColor = color;
        emit variantEdited(changed);
    });
}

void CursorVariantEditor::showVariant(const CursorVariant& variant, const QString& slotLabel) {
    variant_ = variant;
    title_->setText(QStringLiteral("Edit ") + slotLabel);
    kind_->setCurrentIndex(kindIndex(variant.kind));
    symbolRow_->setVisible(variant.kind == CursorVariantKind::sfSymbol);
    const QString name = variant.sfSymbolName ? QString::fromStdString(*variant.sfSymbolName) : QString();
    if (!symbol_->hasFocus() && symbol_->text() != name) symbol_->setText(name);
    imageRow_->setVisible(variant.kind == CursorVariantKind::custom);
    showColor(fill_, variant.fillColor);
    showColor(stroke_, variant.strokeColor);
    showThumbnail();
}

void CursorVariantEditor::showMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

void CursorVariantEditor::setChoosing(bool choosing) { choose_->setEnabled(!choosing); }

void CursorVariantEditor::showThumbnail() {
    if (variant_.kind != CursorVariantKind::custom || !variant_.customImageData) {
        thumbnailOf_ = nullptr;
        thumbnail_->clear();
        thumbnail_->hide();
        return;
    }
    const ImageBytes bytes = *variant_.customImageData;
    if (thumbnailOf_ == bytes.identity()) return;
    thumbnailOf_ = bytes.identity();
    thumbnail_->clear();
    thumbnail_->hide();
    // Bytes from a project may be any picture: decoded on a worker, shown if they are still the
    // variant's when the answer comes.
    const qreal ratio = devicePixelRatioF();
    const int side = int(std::lround(kThumbnailSide * ratio));
    QPointer<CursorVariantEditor> editor(this);
    (void)QtConcurrent::run([editor, bytes, side, ratio] {
        QImage picture;
        try {
            picture = decodeImageAtSize(bytes.bytes(), QSize(side, side), Qt::KeepAspectRatio);
        } catch (const std::exception&) {
            // No picture: no thumbnail.
        }
        QMetaObject::invokeMethod(
            qApp,
            [editor, identity = bytes.identity(), picture, ratio] {
                if (!editor || editor->thumbnailOf_ != identity || picture.isNull()) return;
                // Clipped to a rounded square of radius 4.
                QPixmap rounded(picture.size());
                rounded.fill(Qt::transparent);
                QPainter painter(&rounded);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipPath(continuousRoundedRectPath(Rect(0, 0, picture.width(), picture.height()), 4 * ratio));
                painter.drawImage(0, 0, picture);
                painter.end();
                rounded.setDevicePixelRatio(ratio);
                editor->thumbnail_->setPixmap(rounded);
                editor->thumbnail_->show();
            },
            Qt::QueuedConnection);
    });
}

void CursorVariantEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::surfaceTertiary();
    fill.setAlphaF(0.5f);
    painter.fillPath(continuousRoundedRectPath(Rect(0, 0, width(), height()), 8), fill);
}

}  // namespace zelvo
