#pragma once
// A compact pop-up button over a list of titled cases, with an optional label before it. It shows
// the current case's title and reports the index the user picks; the host keeps the value.
// Main thread.

#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;

namespace zelvo::controls {

class MenuPicker final : public QWidget {
    Q_OBJECT
public:
    // An empty label shows none.
    MenuPicker(const QStringList& titles, const QString& label = {}, QWidget* parent = nullptr);
    int currentIndex() const;
    void setCurrentIndex(int index);  // no signal
    QString currentTitle() const;
    int count() const;
    // Lines the button up with rows whose labels sit in a column of this width.
    void setLabelWidth(int width);
    QComboBox* menu() const { return menu_; }
    QLabel* label() const { return label_; }

signals:
    void indexChosen(int index);

private:
    QLabel* label_;
    QComboBox* menu_;
};

}  // namespace zelvo::controls
