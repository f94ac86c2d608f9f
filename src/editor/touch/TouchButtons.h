#pragma once
// The Touch panel's own small controls: a button of a symbol and a title on a rounded plate (the
// add buttons, the kind grid's cells, the direction buttons), tinted with the accent while it is
// the current choice; the finger-count stepper; and the panel's caps headings. They show only what
// the host tells them and report presses by signal. Main thread.

#include "editor/controls/HoverButton.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;

namespace zelvo::touch {

struct SymbolButtonLook {
    enum class Arrangement { beside, above, alone };
    Arrangement arrangement = Arrangement::beside;
    double symbolPoints = 12;
    int symbolFrame = 16;  // the symbol's box along the row (beside) or its height (above)
    QFont titleFont;
    double minTitleScale = 1;  // a title too long for the plate shrinks down to this, then elides
    int spacing = 6;
    QMargins padding{8, 7, 8, 7};
    double radius = 7;
    double currentFill = 0.18;  // the accent's opacity behind the current choice
    bool currentOutline = false;
    QFont::Weight symbolWeight = QFont::Normal;
};

class SymbolButton final : public controls::HoverButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, const QString& title, const SymbolButtonLook& look, QWidget* parent = nullptr);
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    SymbolButtonLook look_;
    bool current_ = false;
};

// The count in monospaced digits beside a minus and a plus; each press asks for one less or more
// within the range.
class FingerStepper final : public QWidget {
    Q_OBJECT
public:
    explicit FingerStepper(QWidget* parent = nullptr);
    void setRange(int minimum, int maximum);  // no signal
    void setValue(int value);                  // no signal
    int value() const { return value_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* upButton() const { return up_; }
    QString text() const;

signals:
    void valueEdited(int value);

private:
    void showValue();

    int minimum_ = 1;
    int maximum_ = 5;
    int value_ = 1;
    QLabel* count_;
    QToolButton* down_;
    QToolButton* up_;
};

// "ADD AT PLAYHEAD": caption 2, semibold, the tertiary text colour, as given.
QLabel* capsHeading(const QString& text, QWidget* parent);
// A plain-text label in `font` and `color`.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

}  // namespace zelvo::touch
