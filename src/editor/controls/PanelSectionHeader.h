#pragma once
// The title line that opens a section of a right-hand panel: the title as given, in the subheadline
// style at medium weight and the primary text colour, 16 px in from either side and 6 px above what
// follows. Main thread.

#include <QtWidgets/QLabel>

namespace zelvo::controls {

class PanelSectionHeader final : public QLabel {
    Q_OBJECT
public:
    explicit PanelSectionHeader(const QString& title, QWidget* parent = nullptr);
};

}  // namespace zelvo::controls
