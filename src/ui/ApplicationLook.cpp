#include "ui/ApplicationLook.h"

#include "ui/Theme.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QToolTip>

namespace zelvo {

void applyApplicationLook() {
    // The desktop's own style may be a light one; Fusion draws every piece from the palette.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    const QPalette palette = Theme::palette();
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
}

}  // namespace zelvo
