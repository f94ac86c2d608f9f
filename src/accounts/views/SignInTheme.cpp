#include "accounts/views/SignInTheme.h"

#include <QtGui/QFontDatabase>

namespace zelvo::signin {

QFont systemFont(double points, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The screens' sizes are device-independent pixels, not typographic points.
    font.setPixelSize(static_cast<int>(points + 0.5));
    font.setWeight(weight);
    return font;
}

QFont subheadlineFont() { return systemFont(11); }
QFont captionFont() { return systemFont(10); }

}  // namespace zelvo::signin
