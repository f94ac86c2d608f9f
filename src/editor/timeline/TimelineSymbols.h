#pragma once
// The symbols the timeline draws, by the names its design uses, as glyphs of the Material Design icon
// font. Thread: main thread (fonts).

#include <string_view>

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace zelvo::editor {

// Draws the symbol centred in `rect` at `pixelSize`; an unknown name draws nothing and logs once.
void drawSymbol(QPainter& painter, std::string_view name, const QRectF& rect, double pixelSize, const QColor& color);

}  // namespace zelvo::editor
