#pragma once
// Shared panel building blocks besides the switch, the slider and the section header: a colour well, a segmented picker, a chip (a selectable capsule), and the
// small pieces panels lay out with: caption labels, dividers and text glyphs of symbols. Each holds
// only its look and reports the user's choice by a signal; the value lives with its owner.
// Main thread.

#include "editor/controls/HoverButton.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <string_view>

class QButtonGroup;
class QLabel;

namespace zelvo::controls {

// A text glyph for a symbol's design name, for symbols drawn inside a line of text; empty for a
// name it does not know.
QString symbolGlyph(std::string_view name);

// A plain-text label in the caption style and the theme's secondary colour.
QLabel* captionLabel(const QString& text, QWidget* parent);
// The text of a label, button or field in `color`.
void setTextColor(QWidget* widget, const QColor& color);

// A hairline across the full width: the secondary text colour at 30 %.
QWidget* divider(QWidget* parent);

// A rounded swatch of a colour; a click opens the colour chooser and reports the new colour.
class ColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWell(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {28, 20}; }
    // Replaces the colour chooser (tests answer at once).
    void setChooser(std::function<QColor(const QColor& current, QWidget* parent)> chooser);

signals:
    void colorChosen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    std::function<QColor(const QColor&, QWidget*)> chooser_;
};

// A selectable rounded chip: white text on white 0.16 with a 0.22 outline when chosen, white 0.45
// text with a 0.08 outline otherwise. `ChipButton::dimmed` draws it at opacity 0.4 while it still takes clicks.
class ChipButton final : public HoverButton {
    Q_OBJECT
public:
    explicit ChipButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }
    // A symbol by its design name before the text.
    void setSymbol(const QString& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
    bool dimmed_ = false;
    QString symbol_;
};

// One row of equal segments; exactly one is chosen.
class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);  // no signal
    QAbstractButton* segment(int index) const;
    int count() const;
    // The chosen segment's fill; the theme's brand colour unless set.
    void setTint(const QColor& tint);

signals:
    void currentIndexChanged(int index);

private:
    QButtonGroup* group_;
    int current_ = 0;
    QColor tint_;
};

}  // namespace zelvo::controls
