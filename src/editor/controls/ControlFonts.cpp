#include "editor/controls/ControlFonts.h"

#include <QtGui/QFontDatabase>

namespace zelvo::controls {

QFont systemFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(static_cast<int>(size + 0.5));
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(static_cast<int>(size + 0.5));
    font.setWeight(weight);
    return font;
}

QFont headlineFont() { return systemFont(13, QFont::DemiBold); }
QFont subheadlineFont() { return systemFont(11); }
QFont captionFont() { return systemFont(10); }
QFont caption2Font() { return systemFont(9); }

}  // namespace zelvo::controls
