#pragma once
// Colours and fonts of the sign-in screens (their symbols are platform/image's). The colour tokens are the
// shell's theme (brandPrimary, surface and text greys); they move to the shell's one theme object when it
// lands. Thread: main thread.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>

#include "platform/image/SymbolGlyphs.h"

namespace zelvo::signin {

struct Theme {
    static QColor brandPrimary() { return QColor::fromRgbF(221.0 / 255.0, 176.0 / 255.0, 0.0); }
    static QColor surfaceElevated() { return QColor::fromRgbF(0.18, 0.18, 0.18); }
    static QColor surfaceTertiary() { return QColor::fromRgbF(0.15, 0.15, 0.15); }
    static QColor textPrimary() { return QColor::fromRgbF(0.75, 0.75, 0.75); }
    static QColor textSecondary() { return QColor::fromRgbF(0.5, 0.5, 0.5); }
    static QColor textTertiary() { return QColor::fromRgbF(0.4, 0.4, 0.4); }
    // The platform's label colours on the dark card.
    static QColor label() { return QColor(Qt::white); }
    static QColor secondaryLabel() { return QColor::fromRgbF(1, 1, 1, 0.55); }
    static QColor error() { return QColor(255, 69, 58); }
    static QColor black() { return QColor(Qt::black); }
};

// The system font `points` device-independent pixels high, with `weight`.
QFont systemFont(double points, QFont::Weight weight = QFont::Normal);
// The text styles the screens name (subheadline 11, caption 10, on the desktop's scale).
QFont subheadlineFont();
QFont captionFont();

}  // namespace zelvo::signin
