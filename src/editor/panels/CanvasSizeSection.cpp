#include "editor/panels/CanvasSizeSection.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/panels/LayoutActions.h"
#include "editor/panels/PanelRows.h"
#include "platform/ui/UiSymbols.h"
#include "state/AppState.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

constexpr int kFieldWidth = 80;
constexpr double kFaceRadius = 8;

QString sizeText(const VideoResolution& size, const QString& joint) {
    return QString::number(size.width) + joint + QString::number(size.height);
}

QLineEdit* sizeField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(kFieldWidth);
    field->setFont(controls::monospacedFont(11));
    return field;
}

}  // namespace

CanvasSizeFace::CanvasSizeFace(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFont(controls::monospacedFont(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CanvasSizeFace::sizeHint() const { return {200, fontMetrics().height() + 16}; }

void CanvasSizeFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kFaceRadius, kFaceRadius);
    QColor fill = Theme::surfaceElevated();
    if (isDown()) fill = fill.darker(115);
    else if (underMouse()) fill = fill.lighter(112);
    painter.fillPath(shape, fill);
    QColor outline = Theme::textSecondary();
    outline.setAlphaF(0.25);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);

    const qreal dpr = devicePixelRatioF();
    const QPixmap symbol = uiSymbolPixmap(QStringLiteral("rectangle.arrowtriangle.2.outward"), 12, Theme::textSecondary(), dpr);
    const QPixmap chevron = uiSymbolPixmap(QStringLiteral("chevron.up.chevron.down"), 9, Theme::textSecondary(), dpr);
    const double middle = height() / 2.0;
    double x = 12;
    painter.drawPixmap(QPointF(x, middle - symbol.deviceIndependentSize().height() / 2), symbol);
    x += symbol.deviceIndependentSize().width() + 8;
    painter.setPen(isEnabled() ? Theme::textPrimary() : Theme::textTertiary());
    painter.setFont(font());
    const double chevronX = width() - 12 - chevron.deviceIndependentSize().width();
    painter.drawText(QRectF(x, 0, chevronX - 8 - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    painter.drawPixmap(QPointF(chevronX, middle - chevron.deviceIndependentSize().height() / 2), chevron);
}

CanvasSizeSection::CanvasSizeSection(EditorState& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPanelInset, 0, kPanelInset, 24);
    column->setSpacing(8);
    face_ = new CanvasSizeFace(this);
    column->addWidget(face_);

    customRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(customRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    width_ = sizeField(QStringLiteral("Width"), customRow_);
    height_ = sizeField(QStringLiteral("Height"), customRow_);
    apply_ = new QPushButton(QStringLiteral("Apply"), customRow_);
    styleBorderedButton(apply_);
    apply_->setFont(controls::systemFont(10, QFont::Medium));
    row->addWidget(width_);
    row->addWidget(controls::captionLabel(QStringLiteral("\u00d7"), customRow_));
    row->addWidget(height_);
    row->addWidget(apply_);
    row->addStretch(1);
    customRow_->hide();
    column->addWidget(customRow_);

    connect(face_, &QAbstractButton::clicked, this, &CanvasSizeSection::openMenu);
    connect(apply_, &QPushButton::clicked, this, &CanvasSizeSection::applyCustom);
    if (AppState* app = editor_.appState())
        connect(app, &AppState::exportSettingsChanged, this, &CanvasSizeSection::refresh);
    face_->setEnabled(editor_.appState() != nullptr);
    refresh();
}

QMenu* CanvasSizeSection::menu() const { return menu_; }

void CanvasSizeSection::refresh() {
    const AppState* app = editor_.appState();
    face_->setText(app ? sizeText(app->exportSettings().resolution, QStringLiteral(" \u00d7 ")) : QString());
    face_->update();
}

void CanvasSizeSection::openMenu() {
    AppState* app = editor_.appState();
    if (!app) return;
    if (menu_) menu_->deleteLater();
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    const VideoResolution current = app->exportSettings().resolution;
    const std::optional<VideoResolution> recorded = editor_.originalRecordingResolution();
    // The list is read afresh, so "Current" is offered exactly while the recorded size is known.
    for (const CanvasPreset& preset : offeredCanvasPresets(editor_)) {
        QString title = QString::fromStdString(preset.label);
        if (const std::optional<VideoResolution> size = preset.effectiveSize(recorded))
            title += QLatin1Char('\t') + sizeText(*size, QStringLiteral("\u00d7"));
        QAction* action = menu_->addAction(title);
        action->setCheckable(true);
        action->setChecked(preset.isSelected(current, recorded));
        connect(action, &QAction::triggered, this, [this, preset] {
            customRow_->hide();
            if (AppState* state = editor_.appState()) chooseCanvasPreset(*state, preset);
        });
    }
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("Custom\u2026")), &QAction::triggered, this, &CanvasSizeSection::openCustomRow);
    menu_->popup(face_->mapToGlobal(QPoint(0, face_->height())));
}

void CanvasSizeSection::openCustomRow() {
    const AppState* app = editor_.appState();
    if (!app) return;
    const VideoResolution current = app->exportSettings().resolution;
    width_->setText(QString::number(current.width));
    height_->setText(QString::number(current.height));
    customRow_->show();
}

void CanvasSizeSection::applyCustom() {
    AppState* app = editor_.appState();
    if (!app) return;
    // The fields are kept as typed when rejected, so the user sees what to mend.
    if (const std::optional<VideoResolution> size =
            applyCustomCanvasSize(*app, width_->text().toStdString(), height_->text().toStdString())) {
        width_->setText(QString::number(size->width));
        height_->setText(QString::number(size->height));
    }
}

}  // namespace zelvo
