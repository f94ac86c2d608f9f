#pragma once
// The symbols of the editor's views by their design names. Names the shared symbol table knows are
// drawn by it; the rest come from this table of Material Icons glyphs. An unknown name draws
// nothing and is logged once. Main thread.

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtCore/QString>

namespace zelvo {

// The symbol tinted with `color`, centred in a square of about 1.3 `points`.
QPixmap uiSymbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio = 1.0);
// Whether either table has the name.
bool hasUiSymbol(const QString& name);

}  // namespace zelvo
