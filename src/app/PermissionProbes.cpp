#include "app/PermissionProbes.h"

#include "platform/capture/AudioCapture.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"

#include <stdexcept>

namespace zelvo {
namespace {

// Runs `report` on the main thread, or at once when the probes run inline; dropped when `context`
// or the probes are gone by then.
void deliver(bool inlineDelivery, const std::weak_ptr<const void>& alive,
             const QPointer<const QObject>& context, std::function<void()> report) {
    if (inlineDelivery) {
        if (context) report();
        return;
    }
    postToMainThread(alive, [context, report = std::move(report)] {
        if (context) report();
    });
}

}  // namespace

ScreenPermissionFlags applyScreenProbe(ScreenPermissionFlags current, const ScreenProbe& probe) {
    if (probe.displays && *probe.displays > 0) return {true, false};
    if (probe.preflightGranted) return {false, true};
    if (probe.displays) return {false, false};
    return current;
}

PermissionProbes::PermissionProbes(std::shared_ptr<ScreenCapture> screen,
                                   std::shared_ptr<VideoCapture> camera,
                                   std::shared_ptr<AudioCapture> microphone, ProbeExecution execution,
                                   QObject* parent)
    : QObject(parent),
      screen_(std::move(screen)),
      camera_(std::move(camera)),
      microphone_(std::move(microphone)) {
    if (execution == ProbeExecution::worker) queue_ = std::make_unique<SerialQueue>("zelvo.probes");
}

PermissionProbes::~PermissionProbes() = default;

void PermissionProbes::run(std::function<void()> work) {
    if (queue_)
        queue_->async(std::move(work));
    else
        work();
}

namespace {

bool preflightOf(ScreenCapture* screen) {
    return screen != nullptr && screen->accessStatus() == CapturePermission::Authorized;
}

}  // namespace

void PermissionProbes::screenPreflight(const QObject* context, std::function<void(bool)> done) {
    const QPointer<const QObject> guard(context);
    const bool deliverInline = !queue_;
    run([screen = screen_, guard, deliverInline, alive = std::weak_ptr<const void>(alive_),
         done = std::move(done)] {
        const bool granted = preflightOf(screen.get());
        deliver(deliverInline, alive, guard, [done, granted] { done(granted); });
    });
}

void PermissionProbes::probeDevices(const QObject* context,
                                    std::function<void(CapturePermission, CapturePermission)> done) {
    const QPointer<const QObject> guard(context);
    const bool deliverInline = !queue_;
    run([camera = camera_, microphone = microphone_, guard, deliverInline,
         alive = std::weak_ptr<const void>(alive_), done = std::move(done)] {
        CapturePermission cameraStatus = camera ? camera->accessStatus() : CapturePermission::Denied;
        // Without a camera there is nothing to grant: the step is not shown as done.
        if (cameraStatus == CapturePermission::Authorized && camera->devices().empty())
            cameraStatus = CapturePermission::NotDetermined;
        const CapturePermission microphoneStatus =
            microphone ? microphone->accessStatus() : CapturePermission::Denied;
        deliver(deliverInline, alive, guard,
                [done, cameraStatus, microphoneStatus] { done(cameraStatus, microphoneStatus); });
    });
}

void PermissionProbes::probeScreen(const QObject* context, std::function<void(ScreenProbe)> done) {
    const QPointer<const QObject> guard(context);
    const bool deliverInline = !queue_;
    run([screen = screen_, guard, deliverInline, alive = std::weak_ptr<const void>(alive_),
         done = std::move(done)] {
        ScreenProbe probe{preflightOf(screen.get()), std::nullopt};
        if (screen) {
            try {
                probe.displays = screen->shareableContent().displays.size();
            } catch (const std::exception&) {
                probe.displays.reset();
            }
        }
        deliver(deliverInline, alive, guard, [done, probe] { done(probe); });
    });
}

void PermissionProbes::listScreenContent(const QObject* context,
                                         std::function<void(std::optional<ShareableContent>, QString)> done) {
    const QPointer<const QObject> guard(context);
    const bool deliverInline = !queue_;
    run([screen = screen_, guard, deliverInline, alive = std::weak_ptr<const void>(alive_),
         done = std::move(done)] {
        std::optional<ShareableContent> content;
        QString message;
        try {
            if (!screen) throw std::runtime_error("The display cannot be opened.");
            content = screen->shareableContent();
        } catch (const Error& error) {
            message = QString::fromStdString(error.description());
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
        deliver(deliverInline, alive, guard,
                [done, content = std::move(content), message] { done(content, message); });
    });
}

void PermissionProbes::probeDirectAccess(const QObject* context,
                                         std::function<void(DirectAccess, QString)> done) {
    const QPointer<const QObject> guard(context);
    const bool deliverInline = !queue_;
    run([screen = screen_, guard, deliverInline, alive = std::weak_ptr<const void>(alive_),
         done = std::move(done)] {
        DirectAccess outcome = DirectAccess::granted;
        QString message;
        try {
            if (!screen) throw std::runtime_error("The display cannot be opened.");
            const ShareableContent content = screen->shareableContent();
            if (content.displays.empty()) {
                outcome = DirectAccess::noDisplay;
            } else {
                ScreenStreamConfiguration configuration;
                configuration.width = 2;
                configuration.height = 2;
                auto queue = std::make_shared<SerialQueue>("zelvo.bypass");
                // Every frame is dropped; the stream only has to start and stop.
                std::unique_ptr<ScreenStream> stream = screen->startStream(
                    ScreenContentFilter::display(content.displays.front().displayID), configuration, queue,
                    ScreenStreamCallbacks{[](const ScreenFrame&) {}, {}});
                stream->stop();
            }
        } catch (const Error& error) {
            outcome = DirectAccess::failed;
            message = QString::fromStdString(error.description());
        } catch (const std::exception& error) {
            outcome = DirectAccess::failed;
            message = QString::fromUtf8(error.what());
        }
        deliver(deliverInline, alive, guard, [done, outcome, message] { done(outcome, message); });
    });
}

}  // namespace zelvo
