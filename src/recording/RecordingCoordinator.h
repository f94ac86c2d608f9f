#pragma once
// What the application state needs of the recording engine: the chosen mode and kind of source, the
// countdown length, free disk space, and starting, stopping and discarding a take. The application
// state owns one for the life of the process.
// Thread: main thread.

#include <memory>
#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "capture/RecordingSession.h"
#include "platform/core/Geometry.h"
#include "recording/LiveCompositor.h"
#include "recording/RecordingTypes.h"

namespace zelvo {

class RecordingCoordinator : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~RecordingCoordinator() override;

    virtual int countdownSeconds() const = 0;
    virtual RecordingMode recordingMode() const = 0;
    virtual void setRecordingMode(RecordingMode mode) = 0;
    virtual ScreenSourceKind sourceMode() const = 0;
    virtual void setSourceMode(ScreenSourceKind mode) = 0;
    virtual bool highlightRecordedArea() const = 0;
    // The captured area in global top-left desktop coordinates, set when capture starts.
    virtual Rect captureRect() const = 0;
    // Present only while an Instant recording runs.
    virtual std::shared_ptr<LiveCompositor> liveCompositor() const = 0;

    // Free space of the volume holding the recordings, in GB (10^9 bytes); none when unreadable.
    virtual std::optional<double> availableDiskGB() const = 0;

    // Returns once the recording runs (`captureRect` set; in Instant mode `liveCompositor` exists).
    // Throws zelvo::Error with the text to show.
    virtual QCoro::Task<void> startRecording() = 0;
    // Stops every source and returns the take. Throws zelvo::Error with the text to show.
    virtual QCoro::Task<RecordingSession> stopRecording() = 0;
    // Stops timers and key capture, resets the capture state and deletes the take's folder.
    virtual void discard() = 0;

signals:
    // A published property changed.
    void changed();
    // The take cannot go on (a file of it failed, as on a full disk) and is to be stopped; what it
    // recorded until then is kept. `message` is the text to show once it has stopped. Once a take.
    void interrupted(const QString& message);
};

}  // namespace zelvo
