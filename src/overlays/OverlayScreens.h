#pragma once
// What every overlay needs of the desktop: the screens in the order the overlays use (the primary
// first), conversions between our rectangles and Qt's, and the window kinds of the overlay panels.
// Our panels carry this process's id, so the capture layer leaves them out of every recording.
// Thread: main thread.

#include "platform/core/Geometry.h"

#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/qnamespace.h>

#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace zelvo::overlays {

// The screens, primary first, the others in Qt's order.
std::vector<QScreen*> orderedScreens();
// The union of every screen's geometry; none without screens.
std::optional<Rect> desktopFrame();

inline Rect toRect(const QRectF& r) { return Rect(r.x(), r.y(), r.width(), r.height()); }
inline Rect toRect(const QRect& r) { return Rect(r.x(), r.y(), r.width(), r.height()); }
inline QRectF toQRectF(const Rect& r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }
// Whole pixels covering `r`.
QRect toOuterQRect(const Rect& r);

enum class PanelKind {
    showOnly,      // lets every click through, never takes the keyboard (countdown)
    clickCatching, // takes the pointer and the keyboard (choosers, drawing)
    floating,      // an ordinary floating panel that does not take the keyboard (camera bubble)
};

// The window flags of an overlay panel of that kind; the choosers and the countdown sit above
// full-screen windows, so the window manager does not place them.
Qt::WindowFlags panelFlags(PanelKind kind);
// Applies the flags and the attributes every panel shares (translucent, not ending the program when
// closed, not activated when shown unless it takes the keyboard).
void preparePanel(QWidget& panel, PanelKind kind);

}  // namespace zelvo::overlays
