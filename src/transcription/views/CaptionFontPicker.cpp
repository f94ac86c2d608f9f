#include "transcription/views/CaptionFontPicker.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "accounts/AnalyticsService.h"
#include "editor/controls/PanelControls.h"
#include "platform/image/Fonts.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

constexpr int kFamilyRole = Qt::UserRole + 1;

// The button: the family drawn in itself, a flexible space and the up-down chevron.
class FamilyButton final : public QAbstractButton {
public:
    explicit FamilyButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {160, 26}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::surfaceTertiary());
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        QFont font(text());
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(Theme::textPrimary());
        const QRect inner = rect().adjusted(8, 4, -8, -4);
        const QFontMetrics metrics(font);
        p.drawText(inner.adjusted(0, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text(), Qt::ElideRight, inner.width() - 14));
        QFont chevron;
        chevron.setPixelSize(9);
        p.setFont(chevron);
        p.setPen(Theme::textSecondary());
        p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, controls::symbolGlyph("chevron.up.chevron.down"));
    }
};

}  // namespace

FontPickerBase::FontPickerBase(std::function<std::vector<QString>()> families, QWidget* parent)
    : QWidget(parent), families_(std::move(families)) {
    if (!families_)
        families_ = [] {
            const QStringList all = QFontDatabase::families();
            return std::vector<QString>(all.begin(), all.end());
        };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(controls::captionLabel(QStringLiteral("Font"), this));
    button_ = new FamilyButton(this);
    row->addWidget(button_, 1);

    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFixedSize(260, 350);
    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(popup_);
    list_->setMouseTracking(true);
    list_->setUniformItemSizes(false);
    list_->setFrameShape(QFrame::NoFrame);
    popupLayout->addWidget(list_);

    connect(button_, &QAbstractButton::clicked, this, &FontPickerBase::openList);
    connect(list_, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { hoverFamily(item->data(kFamilyRole).toString()); });
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseFamily(item->data(kFamilyRole).toString()); });
    list_->viewport()->installEventFilter(this);
}

void FontPickerBase::setSelectedFont(const QString& family) {
    selected_ = family;
    // A family Linux lacks is drawn in its fallback: the button shows that one and says why.
    const QString drawn = resolvedFontFamily(family);
    button_->setText(drawn);
    button_->setToolTip(drawn.compare(family, Qt::CaseInsensitive) == 0
                            ? QString()
                            : QStringLiteral("%1 is not installed; captions are drawn in %2.").arg(family, drawn));
    button_->update();
    restyleRows();
}

QString FontPickerBase::drawnFont() const { return resolvedFontFamily(selected_); }

bool FontPickerBase::isListOpen() const { return popup_->isVisible(); }

void FontPickerBase::fillList() {
    list_->clear();
    for (const QString& family : families_()) {
        auto* item = new QListWidgetItem(family, list_);
        item->setData(kFamilyRole, family);
        QFont font(family);
        font.setPixelSize(15);
        item->setFont(font);
        item->setSizeHint(QSize(240, QFontMetrics(font).height() + 12));
    }
    restyleRows();
}

void FontPickerBase::restyleRows() {
    QColor accentFill = Theme::brandPrimary();
    accentFill.setAlphaF(0.1f);
    QColor hoverFill = Theme::textPrimary();
    hoverFill.setAlphaF(0.06f);
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const QString family = item->data(kFamilyRole).toString();
        const bool isSelected = family == selected_;
        item->setForeground(isSelected ? Theme::brandPrimary() : Theme::textPrimary());
        if (isSelected)
            item->setBackground(accentFill);
        else if (paintsHover() && hovered_ && *hovered_ == family)
            item->setBackground(hoverFill);
        else
            item->setBackground(Qt::transparent);
    }
}

bool FontPickerBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Leave) hoverFamily(std::nullopt);
    return QWidget::eventFilter(watched, event);
}

void FontPickerBase::openList() {
    fillList();
    popup_->move(button_->mapToGlobal(QPoint(0, button_->height())));
    popup_->show();
    opened();
}

void FontPickerBase::chooseFamily(const QString& family) {
    setSelectedFont(family);
    popup_->hide();
    hovered_.reset();
    emit fontChosen(family);
    chosen(family);
}

void FontPickerBase::hoverFamily(const std::optional<QString>& family) {
    hovered_ = family;
    restyleRows();
    hovered(family);
}

CaptionFontPicker::CaptionFontPicker(AnalyticsService* analytics, std::function<std::vector<QString>()> families,
                                     QWidget* parent)
    : FontPickerBase(std::move(families), parent), analytics_(analytics) {}

void CaptionFontPicker::opened() {
    if (analytics_) analytics_->track(AnalyticsEvent::captionFontPickerOpened);
}

void CaptionFontPicker::chosen(const QString& family) {
    if (analytics_) analytics_->track(AnalyticsEvent::captionFontChanged, {{"font", family.toStdString()}});
}

FontPickerWithPreview::FontPickerWithPreview(std::function<std::vector<QString>()> families, QWidget* parent)
    : FontPickerBase(std::move(families), parent) {}

void FontPickerWithPreview::chosen(const QString& family) {
    preview_ = family;
    emit previewFontChanged(family);
}

void FontPickerWithPreview::hovered(const std::optional<QString>& family) {
    preview_ = family ? *family : selectedFont();
    emit previewFontChanged(preview_);
}

}  // namespace zelvo
