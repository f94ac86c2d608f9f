#pragma once
// Save and open panels that answer at once with what the test set, keeping every request.
// Thread: the test's thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "state/FilePanels.h"

namespace zelvo::testing {

class FakeFilePanels final : public FilePanels {
public:
    QCoro::Task<std::optional<std::string>> chooseSaveLocation(SavePanelRequest request) override {
        saveRequests.push_back(request);
        if (whileSavePanelOpen) whileSavePanelOpen();
        co_return answer;
    }
    QCoro::Task<std::optional<std::string>> chooseOpenLocation(OpenPanelRequest request) override {
        openRequests.push_back(request);
        co_return answer;
    }

    std::optional<std::string> answer;  // nothing: the user cancels
    std::function<void()> whileSavePanelOpen;
    std::vector<SavePanelRequest> saveRequests;
    std::vector<OpenPanelRequest> openRequests;
};

}  // namespace zelvo::testing
