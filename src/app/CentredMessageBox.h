#pragma once
// A message box the program places itself, centred on its parent window (on the screen when the
// parent is hidden) and wholly on the screen: the dialog's own centring is only a hint, which some
// window managers overrule by putting the box in a corner. Main thread.

#include <QtWidgets/QMessageBox>

namespace zelvo {

class CentredMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit CentredMessageBox(QWidget* parent = nullptr);
    CentredMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                      QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace zelvo
