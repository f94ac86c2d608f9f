#pragma once
// The notice at launch for a take the program never finished (it crashed or was killed): where its
// files are kept, and a button that opens it in the editor as a recording. It opens centred on its
// parent window (on the screen when the parent is hidden) in the program's dark look.

#include "capture/RecordingSession.h"

#include "app/CentredMessageBox.h"

#include <functional>

namespace zelvo {

class FoundTakeNotice : public CentredMessageBox {
    Q_OBJECT
public:
    // `open` runs when the user asks for the take in the editor.
    FoundTakeNotice(RecordingSession take, std::function<void(const RecordingSession&)> open,
                    QWidget* parent = nullptr);

    QAbstractButton* openButton() const { return openButton_; }

private:
    RecordingSession take_;
    QAbstractButton* openButton_ = nullptr;
};

}  // namespace zelvo
