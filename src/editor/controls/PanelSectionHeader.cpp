#include "editor/controls/PanelSectionHeader.h"

#include "editor/controls/ControlFonts.h"
#include "ui/Theme.h"

namespace zelvo::controls {

PanelSectionHeader::PanelSectionHeader(const QString& title, QWidget* parent) : QLabel(title, parent) {
    setTextFormat(Qt::PlainText);
    setFont(systemFont(11, QFont::Medium));
    QPalette text = palette();
    text.setColor(QPalette::WindowText, Theme::textPrimary());
    setPalette(text);
    setContentsMargins(16, 0, 16, 6);
}

}  // namespace zelvo::controls
