#pragma once
// What the Linux session lets the recorder use, probed by trying it: can the display be opened and
// does it list a monitor, can a camera be opened, does the sound server list an input. Also the
// flags the launch probe keeps in the application state, as one table.
// Thread: main thread; every probe (the display, the devices, the sound server, the direct-access
// stream) runs on the probe's own queue and reports back on the main thread.

#include "platform/capture/CapturePermission.h"
#include "platform/capture/ScreenContent.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace zelvo {

class AudioCapture;
class ScreenCapture;
class SerialQueue;
class VideoCapture;

// One screen probe: the preflight answer (the display can be opened), read when the probe
// started, and how many displays the listing gave (none: the listing failed).
struct ScreenProbe {
    bool preflightGranted = false;
    std::optional<std::size_t> displays;
};

struct ScreenPermissionFlags {
    bool hasScreenRecordingPermission = false;
    bool screenPermissionStale = false;
    bool operator==(const ScreenPermissionFlags&) const = default;
};

// The launch probe's table: listed displays grant; none listed or a failed listing under a granted
// preflight is stale; a failed listing without preflight changes nothing.
ScreenPermissionFlags applyScreenProbe(ScreenPermissionFlags current, const ScreenProbe& probe);

enum class ProbeExecution { worker, inline_ };

class PermissionProbes final : public QObject {
    Q_OBJECT
public:
    // Each seam may be null (counts as not available). `inline_` runs the probes on the calling
    // thread, for tests.
    PermissionProbes(std::shared_ptr<ScreenCapture> screen, std::shared_ptr<VideoCapture> camera,
                     std::shared_ptr<AudioCapture> microphone,
                     ProbeExecution execution = ProbeExecution::worker, QObject* parent = nullptr);
    ~PermissionProbes() override;

    // Each probe runs on the probe's queue and calls `done` on the main thread unless `context` is
    // gone by then: whether the display can be opened; the camera's and the microphone's status
    // (the camera's undetermined while none is connected).
    void screenPreflight(const QObject* context, std::function<void(bool granted)> done);
    void probeDevices(const QObject* context,
                      std::function<void(CapturePermission camera, CapturePermission microphone)> done);

    // Reads the preflight, lists the screen content, then calls `done` on the main thread
    // unless `context` is gone.
    void probeScreen(const QObject* context, std::function<void(ScreenProbe)> done);
    // Lists the displays and windows, then calls `done` on the main thread unless `context` is gone:
    // with the listing, or with none and the failure's description.
    void listScreenContent(const QObject* context,
                           std::function<void(std::optional<ShareableContent>, QString error)> done);
    // Starts and at once stops a 2 x 2 stream of the first display; a failure comes with the
    // error's description.
    enum class DirectAccess { granted, noDisplay, failed };
    void probeDirectAccess(const QObject* context, std::function<void(DirectAccess, QString error)> done);

private:
    void run(std::function<void()> work);

    std::shared_ptr<ScreenCapture> screen_;
    std::shared_ptr<VideoCapture> camera_;
    std::shared_ptr<AudioCapture> microphone_;
    std::unique_ptr<SerialQueue> queue_;
    // Dropped before the queue drains, so nothing queued reports after the probes are gone.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace zelvo
