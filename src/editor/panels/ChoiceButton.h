#pragma once
// A choice's name on a rounded plate, tinted with the accent while it is the current choice and on
// the tertiary surface otherwise; the panels' style, position and animation rows are made of
// these. It only shows whether it is checked; the host decides. Main thread.

#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>

namespace zelvo {

struct ChoiceButtonLook {
    QFont font;
    int verticalPadding;
    double radius;
    int spacing;  // between the buttons of a row
};

class ChoiceButton final : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceButton(const QString& title, const ChoiceButtonLook& look, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChoiceButtonLook look_;
};

}  // namespace zelvo
