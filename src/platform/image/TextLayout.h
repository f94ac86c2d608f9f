#pragma once
// Text laid out for drawing into frames: runs of one font with their own colours, wrapped at word
// boundaries within a width, measured (the frame size a typesetter suggests: the widest line and
// the total height) and drawn with each line aligned in a box. Measures and draws at 72 dpi, so
// font points are pixels. Needs a QGuiApplication; one owner, any thread.

#include "platform/core/Geometry.h"
#include "platform/image/Color.h"

#include <QFont>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace zelvo {

enum class TextAlignment { Left, Center, Right };

struct TextRun {
    QString text;
    Color color = Color::white();
};

struct TextBlock {
    std::vector<TextRun> runs;
    QFont font;
    TextAlignment alignment = TextAlignment::Left;
};

class TextLayout {
public:
    // A width of 0 or less, or infinity, lays every paragraph out on one line.
    TextLayout(const TextBlock& block, double wrapWidth);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    Size size() const { return size_; }
    int lineCount() const;
    // Lines from the top of `box`, each aligned within the box's width.
    void draw(QPainter& painter, const Rect& box) const;

private:
    TextAlignment alignment_;
    std::unique_ptr<QTextLayout> layout_;
    Size size_;
};

}  // namespace zelvo
