#include "editor/controls/DisclosureGroup.h"

#include "editor/controls/ControlFonts.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo::controls {

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* parent)
    : QWidget(parent),
      titleColor_(Theme::textSecondary()),
      header_(new QToolButton(this)),
      content_(new QWidget(this)),
      contentLayout_(new QVBoxLayout(content_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An ampersand is shown as itself, not taken as a shortcut mark.
    header_->setText(QString(title).replace(u'&', QStringLiteral("&&")));
    header_->setFont(captionFont());
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setIconSize(QSize(12, 12));
    header_->setAutoRaise(true);
    header_->setCursor(Qt::PointingHandCursor);
    header_->setFocusPolicy(Qt::TabFocus);
    column->addWidget(header_, 0, Qt::AlignLeft);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content_);
    showState();
    connect(header_, &QToolButton::clicked, this, [this] {
        setExpanded(!expanded_);
        emit expandedChanged(expanded_);
    });
}

QString DisclosureGroup::title() const { return QString(header_->text()).replace(QStringLiteral("&&"), QStringLiteral("&")); }

void DisclosureGroup::setExpanded(bool expanded) {
    expanded_ = expanded;
    showState();
}

void DisclosureGroup::setTitleColor(const QColor& color) {
    titleColor_ = color;
    showState();
}

void DisclosureGroup::showState() {
    header_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                          " padding: 2px 0; }")
                               .arg(titleColor_.name(QColor::HexArgb)));
    header_->setIcon(uiSymbolPixmap(expanded_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 9,
                                    titleColor_, devicePixelRatioF()));
    content_->setVisible(expanded_);
}

}  // namespace zelvo::controls
