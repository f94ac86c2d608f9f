#pragma once
// Symbols by their design names ("camera.fill", "hand.point.up.fill", "plus.circle", ...), for the
// shell's icons and the cursor sets. Each is a Material Icons glyph, or a vector path where the font
// has no faithful one; the weight thickens the strokes of paths and emboldens font glyphs.
// A symbol at point size P fills a box of about P x P (the font's em is 1.2 P); paths are drawn on
// the font's 24-unit design grid. Needs a QGuiApplication; any thread after that.

#include "platform/image/Fonts.h"
#include "platform/image/Image.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <string_view>

namespace zelvo {

// Whether a symbol of that name exists.
bool hasSymbol(std::string_view name);

// The symbol as a template: opaque black where the glyph is, its alpha the glyph's coverage, with
// extent (0, 0, w, h) fitted to the glyph's ink in whole pixels; the size of the image is the size
// of the symbol. Empty for an unknown name, a size of 0 or less, or when the font is missing.
Image symbolTemplate(std::string_view name, double pointSize,
                     FontFaceWeight weight = FontFaceWeight::Regular);

// The symbol tinted with `color`, centred in a square of about 1.3 `points` (the views' icon sizes
// are the font's em). An unknown name gives a clear square and is logged once. Main thread.
QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace zelvo
