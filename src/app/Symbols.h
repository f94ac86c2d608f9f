#pragma once
// The shell's symbol glyphs by their design names ("camera.fill", "mic.fill", ...), drawn from the
// symbol library of platform/image in the shell's sizes. An unknown name draws nothing and is logged
// once. Thread: main thread.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace zelvo {

// The symbol centred in a square of 1.3 x `points`; at `points` the icon font's em is `points`.
QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace zelvo
