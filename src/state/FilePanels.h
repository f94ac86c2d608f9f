#pragma once
// The save and open panels of the project and style-preset services. The application shows them
// as file dialogs that do not block the main thread; tests answer at once. Thread: main thread.

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace zelvo {

struct SavePanelRequest {
    std::string title;         // "Save Zelvo Project"
    std::string proposedName;  // "Zelvo 2026-12-14 17-05.orvana"
    std::string extension;     // "orvana": the one type offered; the chosen name is given it
    bool canCreateDirectories = true;
};

// Files and folders may be chosen, one item; a folder with the extension is one document, not
// entered.
struct OpenPanelRequest {
    std::string title;      // "Open Zelvo Project"
    std::string extension;  // "orvana"
};

class FilePanels {
public:
    virtual ~FilePanels() = default;
    // The chosen location as an absolute path, or nothing when the user cancels.
    virtual QCoro::Task<std::optional<std::string>> chooseSaveLocation(SavePanelRequest request) = 0;
    virtual QCoro::Task<std::optional<std::string>> chooseOpenLocation(OpenPanelRequest request) = 0;
};

}  // namespace zelvo
