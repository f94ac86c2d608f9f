#pragma once
// The shell's symbol glyphs by their design names ("camera.fill", "mic.fill", ...), drawn from the
// Material Icons font. An unknown name draws nothing and is logged once. Thread: main thread.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace zelvo {

// The font's ligature for `name`, empty when the table has none.
QString symbolLigature(const QString& name);
QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace zelvo
