#pragma once
// The look shared by the recording bars: the desktop's standard signal colours the bars use beside
// the theme's tokens, white at an opacity, and the symbol pixmaps. Main thread.

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtCore/QString>

class QFont;
class QLabel;
class QPainter;
class QWidget;
class QRectF;

namespace zelvo::bar {

QColor red();
QColor orange();
QColor yellow();
QColor green();
QColor blue();
QColor accent();  // the palette's highlight colour
QColor white(double opacity);
QColor black(double opacity);

// The bars' card: the surface at 97 %, a hairline and a soft shadow 6 points below.
void paintFloatingCard(QPainter& painter, const QRectF& card);

// Draws the named symbol centred in `area` at `points`, tinted `color`.
void drawSymbol(QPainter& painter, const QRectF& area, const QString& name, double points, const QColor& color);

// The symbol on a transparent square of about 1.4 `points`, for labels and icons.
QPixmap symbolPixmap(const QString& name, double points, const QColor& color);
// A centred plain-text label (outside text is never read as markup).
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

}  // namespace zelvo::bar
