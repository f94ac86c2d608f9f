#pragma once
// A warning a launch shows before it has a window of its own (the running copy cannot take what it
// asked for): centred and wholly on the screen, its text whole, and kept above other windows so that
// the running copy's always-on-top recording bar never covers it. Main thread.

#include <QtCore/QString>

#include <memory>

class QMessageBox;

namespace zelvo {

std::unique_ptr<QMessageBox> launchWarning(const QString& text);

}  // namespace zelvo
