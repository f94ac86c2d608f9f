#pragma once
// Speech recognition of a recording's audio as the editor uses it: permission, the recognised
// caption segments and progress. The editor state drives it; SpeechTranscriptionService is the real one.
// Thread: main thread.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "model/TranscriptionSegment.h"

namespace zelvo {

class TranscriptionService : public QObject {
    Q_OBJECT

public:
    enum class AuthorizationStatus { notDetermined, denied, restricted, authorized };

    struct RecognizedWord {
        std::string text;
        double startTime = 0;  // seconds into the audio
        double duration = 0;
    };

    using QObject::QObject;
    ~TranscriptionService() override;

    const std::vector<TranscriptionSegment>& segments() const { return segments_; }
    bool isTranscribing() const { return isTranscribing_; }
    // At most 0.99 while running.
    double progress() const { return progress_; }
    AuthorizationStatus authorizationStatus() const { return authorizationStatus_; }

    // Asks for recognition permission and publishes the answer.
    virtual QCoro::Task<void> requestPermission() = 0;
    // Recognises the file's speech and publishes the segments. Throws zelvo::Error with one of the
    // service's texts ("Speech recognizer is unavailable.", ...).
    virtual QCoro::Task<void> transcribe(std::filesystem::path audioFile, std::string locale) = 0;

    // Words into segments on the timeline: times are `offset` plus the word's time; a gap of more
    // than 0.5 s between one word's end and the next word's start begins a new segment.
    static std::vector<TranscriptionSegment> groupedSegments(const std::vector<RecognizedWord>& words,
                                                             double offset);

signals:
    void changed();
    void segmentsChanged();
    void isTranscribingChanged();
    void progressChanged();
    void authorizationStatusChanged();

protected:
    void setSegments(std::vector<TranscriptionSegment> segments);
    void setIsTranscribing(bool transcribing);
    void setProgress(double progress);
    void setAuthorizationStatus(AuthorizationStatus status);

private:
    std::vector<TranscriptionSegment> segments_;
    bool isTranscribing_ = false;
    double progress_ = 0;
    AuthorizationStatus authorizationStatus_ = AuthorizationStatus::notDetermined;
};

class TranscriptionServiceFactory {
public:
    virtual ~TranscriptionServiceFactory() = default;
    virtual std::shared_ptr<TranscriptionService> makeTranscriptionService() = 0;
};

}  // namespace zelvo
