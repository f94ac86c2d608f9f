#pragma once
// A media chooser for tests: answers each question with the next answer the test queued (none, as a
// cancel, when the queue is empty), by a queued call as the real dialog answers later, and keeps
// every question asked. Test-only. Main thread.

#include "editor/kit/MediaChooser.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <deque>
#include <vector>

namespace zelvo::kit {

class FakeMediaChooser final : public MediaChooser {
public:
    struct Question {
        MediaKind kind;
        QPointer<QWidget> over;
    };

    void queueAnswer(std::optional<std::filesystem::path> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<Question>& questions() const { return questions_; }
    std::size_t answersLeft() const { return answers_.size(); }

    void choose(MediaKind kind, QWidget* over, Chosen chosen) override;

private:
    std::deque<std::optional<std::filesystem::path>> answers_;
    std::vector<Question> questions_;
};

}  // namespace zelvo::kit
