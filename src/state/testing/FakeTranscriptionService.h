#pragma once
// A transcription service whose result, error and timing the test decides; the factory keeps every
// service it made. Thread: the test's thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "transcription/TranscriptionService.h"
#include "state/testing/Latch.h"

namespace zelvo::testing {

class FakeTranscriptionService final : public TranscriptionService {
    Q_OBJECT

public:
    QCoro::Task<void> requestPermission() override {
        setAuthorizationStatus(AuthorizationStatus::authorized);
        co_return;
    }
    QCoro::Task<void> transcribe(std::filesystem::path audioFile, std::string locale) override {
        file = audioFile;
        this->locale = locale;
        setIsTranscribing(true);
        co_await latch.wait();
        setIsTranscribing(false);
        if (error) throw Error("Zelvo.TranscriptionError", 1, *error);
        setSegments(result);
    }

    std::vector<TranscriptionSegment> result;
    std::optional<std::string> error;
    std::filesystem::path file;
    std::string locale;
    Latch latch;
};

class FakeTranscriptionServiceFactory final : public TranscriptionServiceFactory {
public:
    std::shared_ptr<TranscriptionService> makeTranscriptionService() override {
        auto service = std::make_shared<FakeTranscriptionService>();
        service->result = nextResult;
        service->error = nextError;
        if (holdNext) service->latch.hold();
        made.push_back(service);
        return service;
    }

    std::vector<TranscriptionSegment> nextResult;
    std::optional<std::string> nextError;
    bool holdNext = false;
    std::vector<std::shared_ptr<FakeTranscriptionService>> made;
};

}  // namespace zelvo::testing
