#include "transcription/views/PanelParts.h"

#include "ui/Theme.h"

namespace zelvo {

void useBrandAccent(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Highlight, Theme::brandPrimary());
    control->setPalette(palette);
}

}  // namespace zelvo
