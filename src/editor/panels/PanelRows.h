#pragma once
// Pieces of the Layouts panel's rows besides the kit's layout (editor/controls/PanelLayout.h): a label
// in the subheadline style, symbol and bordered buttons, and a usage event sent when the editor has an
// analytics service. Main thread.

#include "accounts/AnalyticsEvent.h"
#include "editor/controls/PanelLayout.h"
#include "editor/kit/Usage.h"
#include "model/CodableColor.h"
#include "platform/cloud/AnalyticsClient.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelvo {

class EditorState;

// Medium weight for a row's title, regular in the secondary colour for a side note.
QLabel* rowLabel(const QString& text, bool medium, QWidget* parent);
// A button with a symbol (by design name) before its text.
QPushButton* symbolButton(const QString& text, const QString& symbol, double points, const QColor& tint,
                          QWidget* parent);
// A full-width bordered action button: the symbol and the text 6 px apart, subheadline at medium
// weight, on the raised surface with a hairline; `prominent` fills it with the accent, text black.
void styleBorderedButton(QPushButton* button, bool prominent = false);
// A borderless button showing only a symbol.
QPushButton* plainSymbolButton(const QString& symbol, double points, const QColor& tint, const QString& help,
                               QWidget* parent);
// A colour picked in a well as stored: its sRGB components, opacity dropped.
CodableColor opaqueColor(const QColor& color);

}  // namespace zelvo
