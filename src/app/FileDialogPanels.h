#pragma once
// The save and open panels as Qt file dialogs that do not block the main thread. A package is a
// folder: it is chosen as a whole, never entered. Thread: main thread.

#include "state/FilePanels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace zelvo {

class FileDialogPanels final : public FilePanels {
public:
    // `parent` is the window the dialogs belong to; it may go away.
    explicit FileDialogPanels(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    QCoro::Task<std::optional<std::string>> chooseSaveLocation(SavePanelRequest request) override;
    QCoro::Task<std::optional<std::string>> chooseOpenLocation(OpenPanelRequest request) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace zelvo
