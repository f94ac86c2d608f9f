#pragma once
// Layout helpers of the Layouts panel's rows: a row inset from the panel's edges, a label in the
// subheadline style, and a usage event sent when the editor has an analytics service. Main thread.

#include "accounts/AnalyticsEvent.h"
#include "model/CodableColor.h"
#include "platform/cloud/AnalyticsClient.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelvo {

class EditorState;

inline constexpr int kRowInset = 16;

// `content` in a box inset 16 px left and right, `top` and `bottom` px above and below.
QWidget* insetRow(QWidget* content, int top, int bottom, QWidget* parent);
// A divider across the width less `inset` px on each side, `top` and `bottom` px of space around it.
QWidget* spacedDivider(int top, int bottom, int inset, QWidget* parent);
// A divider across the column with `spacing` px above and below it.
void addDivider(QVBoxLayout* column, QWidget* parent, int spacing = 4);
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
void trackUsage(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties = {});

}  // namespace zelvo
