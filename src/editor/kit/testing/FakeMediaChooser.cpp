#include "editor/kit/testing/FakeMediaChooser.h"

#include <QtCore/QMetaObject>

namespace zelvo::kit {

void FakeMediaChooser::choose(MediaKind kind, QWidget* over, Chosen chosen) {
    questions_.push_back({kind, over});
    std::optional<std::filesystem::path> answer;
    if (!answers_.empty()) {
        answer = std::move(answers_.front());
        answers_.pop_front();
    }
    if (over == nullptr || !chosen) return;
    QMetaObject::invokeMethod(
        over, [chosen = std::move(chosen), answer = std::move(answer)] { chosen(answer); }, Qt::QueuedConnection);
}

}  // namespace zelvo::kit
