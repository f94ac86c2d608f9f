#pragma once
// The editor's text styles on the desktop's UI font. Sizes are device-independent pixels, as the
// views' other sizes are. Main thread (needs a QGuiApplication).

#include <QtGui/QFont>

namespace zelvo::controls {

QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(double size, QFont::Weight weight = QFont::Normal);
QFont headlineFont();     // 13, semibold
QFont subheadlineFont();  // 11
QFont captionFont();      // 10
QFont caption2Font();     // 9

}  // namespace zelvo::controls
