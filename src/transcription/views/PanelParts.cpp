#include "transcription/views/PanelParts.h"

#include <QLabel>

#include "ui/Theme.h"

namespace zelvo {

void useBrandAccent(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Highlight, Theme::brandPrimary());
    control->setPalette(palette);
}

QLabel* primaryLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    label->setPalette(palette);
    return label;
}

}  // namespace zelvo
