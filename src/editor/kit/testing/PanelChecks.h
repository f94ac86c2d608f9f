#pragma once
// Checks every panel must pass as the host shows it: a panel inside a scroll area as wide as the
// editor's right panel, every disclosure open; the wheel over a control scrolls the panel, and
// the layout has no control wider than the host, no label whose text is cut and no two controls
// on top of each other. Test-only. Main thread.

#include "editor/controls/DisclosureGroup.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <memory>

namespace zelvo::testing {

// The right panel's host: a scroll area of the panel's width that scrolls down only.
struct ScrollingHost {
    static constexpr int kWidth = 296;
    std::unique_ptr<QScrollArea> scroll = std::make_unique<QScrollArea>();

    explicit ScrollingHost(int height = 640) {
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedSize(kWidth, height);
    }
    // Shows `panel` with every disclosure group open, laid out.
    void hold(QWidget* panel) {
        scroll->setWidget(panel);
        scroll->show();
        openEverySection();
    }
    void openEverySection() {
        for (int pass = 0; pass < 3; ++pass) {
            if (QWidget* panel = scroll->widget())
                for (auto* group : panel->findChildren<controls::DisclosureGroup*>()) group->setExpanded(true);
            settleLayout();
        }
    }
    void settleLayout() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            if (QWidget* panel = scroll->widget(); panel && panel->layout()) panel->layout()->activate();
        }
    }
    QWidget* panel() const { return scroll->widget(); }
    // The room the panel has: the area's width less its scroll bar while one shows.
    int width() const { return scroll->viewport()->width(); }
};

inline QString describe(const QWidget* widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (text.isEmpty()) text = widget->accessibleName();
    if (text.isEmpty()) text = widget->toolTip();
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += QLatin1Char('#') + widget->objectName();
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text.left(40));
}

// Whether `widget` is part of a scroll area (its bars, its corner, or what it scrolls).
inline bool insideScrolledContent(const QWidget* widget, const QWidget* panel) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != panel; w = w->parentWidget())
        if (qobject_cast<const QScrollArea*>(w) != nullptr) return true;
    return false;
}

inline bool isScrollPart(const QWidget* widget) {
    return qobject_cast<const QScrollBar*>(widget) != nullptr ||
           widget->objectName().startsWith(QLatin1String("qt_scrollarea"));
}

// The controls the user sees and works: what overlaps and what is measured.
inline bool isControl(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

inline QRect rectIn(const QWidget* widget, const QWidget* panel) {
    return {widget->mapTo(panel, QPoint(0, 0)), widget->size()};
}

inline bool shownIn(const QWidget* widget, const QWidget* panel) {
    return widget->isVisibleTo(panel) && widget->width() > 0 && widget->height() > 0;
}

// Whether the label's text fits the room it has.
inline bool textFits(const QLabel* label) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return true;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    if (label->wordWrap()) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                  int(label->alignment()) | Qt::TextWordWrap, label->text());
        return needed.width() <= room.width() + 1 && needed.height() <= room.height() + 1;
    }
    const QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), int(label->alignment()), label->text());
    return needed.width() <= room.width() + 1 && needed.height() <= room.height() + 1;
}

// What is wrong with the panel's layout in a host `width` px wide, one line per fault; empty when
// nothing is.
inline QStringList layoutFaults(QWidget* panel, int width) {
    constexpr int kInset = 12;  // the rows' 16 px, less a little
    QStringList faults;
    if (panel->width() > width)
        faults << QStringLiteral("the panel is %1 px wide in a host of %2 px").arg(panel->width()).arg(width);
    std::vector<QWidget*> controls;
    for (QWidget* widget : panel->findChildren<QWidget*>()) {
        if (!shownIn(widget, panel) || isScrollPart(widget) || widget->isWindow()) continue;
        // A scroll area's content is measured against the area, which is measured here.
        if (insideScrolledContent(widget, panel)) continue;
        const QRect rect = rectIn(widget, panel);
        const QWidget* parent = widget->parentWidget();
        const bool parentOutside = parent != panel && parent != nullptr &&
                                   (rectIn(parent, panel).left() < 0 || rectIn(parent, panel).right() >= width);
        if (parentOutside) {
            // Said of the outermost box alone.
        } else if (rect.left() < 0 || rect.right() >= width)
            faults << QStringLiteral("%1 spans %2..%3, outside the host's %4 px")
                          .arg(describe(widget))
                          .arg(rect.left())
                          .arg(rect.right())
                          .arg(width);
        else if (parent != panel && parent != nullptr && !parent->rect().contains(widget->geometry()))
            faults << QStringLiteral("%1 is cut by its row %2").arg(describe(widget), describe(parent));
        // A list that scrolls inside the scrolling panel: the wheel and the eye lose their place.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
            area && area->verticalScrollBar()->maximum() > 0 && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            faults << QStringLiteral("%1 scrolls inside the panel").arg(describe(widget));
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
            button && !button->text().isEmpty() &&
            QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) > button->width())
            faults << QStringLiteral("%1 does not fit its %2 px").arg(describe(widget)).arg(button->width());
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && !textFits(label))
            faults << QStringLiteral("%1 does not fit its %2 x %3 px").arg(describe(widget)).arg(label->width()).arg(label->height());
        // A control inset from the left keeps as much room on the right.
        if (!parentOutside && rect.left() >= kInset && rect.right() >= width - kInset && isControl(widget))
            faults << QStringLiteral("%1 reaches into the right inset (%2..%3 of %4 px)")
                          .arg(describe(widget))
                          .arg(rect.left())
                          .arg(rect.right())
                          .arg(width);
        if (isControl(widget)) controls.push_back(widget);
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect overlap = rectIn(a, panel).intersected(rectIn(b, panel));
            if (overlap.width() > 1 && overlap.height() > 1)
                faults << QStringLiteral("%1 overlaps %2").arg(describe(a), describe(b));
        }
    return faults;
}

// A turn of the wheel over the middle of `widget`, as the pointer would deliver it.
inline void wheelOver(QWidget* widget, int notches = -3) {
    const QPoint at = widget->rect().center();
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Spontaneous, as from the window system: the application hands on only those to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
    QCoreApplication::processEvents();
}

}  // namespace zelvo::testing
