#include "editor/controls/MenuPicker.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelWheel.h"
#include "editor/controls/PanelControls.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace zelvo::controls {
namespace {

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

// The button with the theme's chevron at its trailing edge in place of the style's arrow.
class MenuButton final : public QComboBox {
public:
    explicit MenuButton(QWidget* parent) : QComboBox(parent) { passWheelUnlessFocused(this); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        const QPixmap chevron =
            uiSymbolPixmap(QStringLiteral("chevron.down"), 9, isEnabled() ? Theme::textSecondary() : Theme::textTertiary(),
                           devicePixelRatioF());
        const QSizeF size = chevron.deviceIndependentSize();
        painter.drawPixmap(QPointF(width() - 8 - size.width(), (height() - size.height()) / 2), chevron);
    }
};

}  // namespace

MenuPicker::MenuPicker(const QStringList& titles, const QString& label, QWidget* parent)
    : QWidget(parent), label_(captionLabel(label, this)), menu_(new MenuButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label_->setVisible(!label.isEmpty());
    row->addWidget(label_);
    menu_->addItems(titles);
    menu_->setFont(captionFont());
    menu_->setCursor(Qt::PointingHandCursor);
    menu_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QColor hover = Theme::surfaceElevated().lighter(125);
    menu_->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3; border-radius: 5px;"
                       " padding: 2px 22px 2px 8px; min-height: 16px; }"
                       "QComboBox:hover { background: %4; }"
                       "QComboBox:disabled { color: %5; }"
                       "QComboBox::drop-down { border: none; width: 20px; }"
                       "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                       "QComboBox QAbstractItemView { color: %1; background: %2; border: 1px solid %3;"
                       " selection-background-color: palette(highlight); selection-color: black; outline: none;"
                       " padding: 2px; }")
            .arg(css(Theme::textPrimary()), css(Theme::surfaceElevated()), css(Theme::surfaceTertiary().lighter(130)),
                 css(hover), css(Theme::textTertiary())));
    row->addWidget(menu_, 1);
    connect(menu_, &QComboBox::activated, this, &MenuPicker::indexChosen);
}

int MenuPicker::currentIndex() const { return menu_->currentIndex(); }

void MenuPicker::setCurrentIndex(int index) {
    const QSignalBlocker quiet(menu_);
    menu_->setCurrentIndex(index);
}

QString MenuPicker::currentTitle() const { return menu_->currentText(); }

int MenuPicker::count() const { return menu_->count(); }

void MenuPicker::setLabelWidth(int width) { label_->setFixedWidth(width); }

}  // namespace zelvo::controls
