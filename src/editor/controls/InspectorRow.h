#pragma once
// One row of a layer inspector: its label in the caption style and the secondary colour, in a
// column 60 px wide, then the row's control. Main thread.

#include <QtWidgets/QWidget>

class QLabel;

namespace zelvo::controls {

class InspectorRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 60;

    // Takes `content` in.
    InspectorRow(const QString& label, QWidget* content, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    QWidget* content() const { return content_; }

private:
    QLabel* label_;
    QWidget* content_;
};

}  // namespace zelvo::controls
