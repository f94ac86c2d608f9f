#include "platform/capture/ScreenCaptureWayland.h"

#include "platform/capture/CaptureError.h"
#include "platform/capture/PipeWireStream.h"
#include "platform/capture/ScreenCastPortal.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>

namespace zelvo {

namespace {

using wayland::PortalScreenCast;
using wayland::PortalSourceType;

// The restore token of a source: one per display, one for the window choice.
std::string tokenKey(const ScreenContentFilter& filter) {
    return filter.kind == ScreenContentFilter::Kind::Window
               ? std::string("capture.wayland.restoreToken.window")
               : "capture.wayland.restoreToken.display." + std::to_string(filter.displayID);
}

// The one entry of the window list: the window the portal's dialog will ask for.
CaptureWindow chooserWindow(const std::vector<CaptureDisplay>& displays) {
    CaptureWindow window;
    window.windowID = kWindowChosenBySystem;
    window.title = "A window you choose in the system's dialog";
    window.owningApplication = CaptureApplication{"Desktop", "xdg-desktop-portal", 0};
    window.frame = displays.empty() ? Rect{0, 0, 1280, 720} : displays.front().frame;
    window.isOnScreen = true;
    window.layer = WindowLayer::Normal;
    return window;
}

class ScreenCaptureWayland final : public ScreenCapture {
public:
    explicit ScreenCaptureWayland(WaylandCaptureOptions options)
        : portal_(options.portalBus, options.answerTimeout),
          cursor_(std::move(options.cursor)),
          settings_(options.settings),
          displays_(std::move(options.displays)) {
        if (!displays_) throw captureError(CaptureErrorCode::DisplayUnavailable, "no XWayland display");
    }

    ~ScreenCaptureWayland() override {
        std::lock_guard lock(mutex_);
        for (auto& prepared : prepared_) discard(prepared.cast);
    }

    CapturePermission accessStatus() override {
        {
            std::lock_guard lock(mutex_);
            if (refused_) return CapturePermission::Denied;
        }
        if (!portal_.abilities()) return CapturePermission::Restricted;
        return displays_->accessStatus();
    }

    ShareableContent shareableContent() override {
        const auto abilities = portal_.abilities();
        if (!abilities) throw captureError(CaptureErrorCode::ScreenCastUnavailable, "no screen-cast portal");
        ShareableContent content;
        content.displays = displays_->shareableContent().displays;
        if (abilities->sourceTypes & static_cast<std::uint32_t>(PortalSourceType::Window))
            content.windows.push_back(chooserWindow(content.displays));
        std::lock_guard lock(mutex_);
        knownDisplays_ = content.displays;
        return content;
    }

    PixelBufferRef windowImage(std::uint32_t windowID) override {
        return windowID == kWindowChosenBySystem ? nullptr : displays_->windowImage(windowID);
    }

    std::optional<double> mainScreenScale() override { return displays_->mainScreenScale(); }

    ScreenStreamConfiguration prepareStream(const ScreenContentFilter& filter,
                                            const ScreenStreamConfiguration& configuration) override {
        const bool window = filter.kind == ScreenContentFilter::Kind::Window;
        wayland::PortalRequest request;
        request.source = window ? PortalSourceType::Window : PortalSourceType::Monitor;
        request.showCursor = configuration.showsCursor;
        request.restoreToken = restoreToken(filter);
        PortalScreenCast cast;
        try {
            cast = portal_.start(request);
        } catch (const Error& error) {
            if (error.code() == static_cast<int>(CaptureErrorCode::ScreenAccessDenied)) {
                std::lock_guard lock(mutex_);
                refused_ = true;
            }
            throw;
        }
        keepRestoreToken(filter, cast.restoreToken);

        Prepared prepared;
        prepared.filter = filter;
        const wayland::PortalStreamInfo& stream = cast.streams.front();
        Rect frame;
        {
            std::lock_guard lock(mutex_);
            refused_ = false;
            for (const auto& display : knownDisplays_)
                if (!window && display.displayID == filter.displayID) frame = display.frame;
        }
        if (stream.position) frame.origin = *stream.position;
        if (stream.size) frame.size = *stream.size;
        prepared.frame = frame;
        ScreenStreamConfiguration result = configuration;
        // A window's size is known only to the portal; a display keeps the size asked for.
        if ((window || result.width < 1 || result.height < 1) && stream.size) {
            result.width = std::max(2, static_cast<int>(stream.size->width));
            result.height = std::max(2, static_cast<int>(stream.size->height));
        }
        prepared.cast = std::move(cast);
        std::lock_guard lock(mutex_);
        prepared_.push_back(std::move(prepared));
        return result;
    }

    std::unique_ptr<ScreenStream> startStream(const ScreenContentFilter& filter,
                                              const ScreenStreamConfiguration& configuration,
                                              std::shared_ptr<SerialQueue> queue,
                                              ScreenStreamCallbacks callbacks) override {
        if (!queue) throw captureError(CaptureErrorCode::InvalidConfiguration, "no queue");
        std::optional<Prepared> prepared = takePrepared(filter);
        if (!prepared) {
            prepareStream(filter, configuration);
            prepared = takePrepared(filter);
        }
        if (!prepared) throw captureError(CaptureErrorCode::ScreenCastUnavailable, "no screen-cast session");
        wayland::PipeWireSource source;
        source.remoteFd = prepared->cast.pipewireFd;
        source.nodeID = prepared->cast.streams.front().nodeID;
        source.logicalFrame = prepared->frame;
        const std::string session = prepared->cast.sessionHandle;
        const auto portal = portal_;
        return std::make_unique<wayland::PipeWireStream>(source, configuration, cursor_, std::move(queue),
                                                         std::move(callbacks),
                                                         [portal, session] { portal.close(session); });
    }

private:
    struct Prepared {
        ScreenContentFilter filter;
        PortalScreenCast cast;
        Rect frame;
    };

    std::optional<Prepared> takePrepared(const ScreenContentFilter& filter) {
        std::lock_guard lock(mutex_);
        for (auto it = prepared_.begin(); it != prepared_.end(); ++it) {
            if (it->filter.kind == filter.kind && it->filter.displayID == filter.displayID) {
                Prepared found = std::move(*it);
                prepared_.erase(it);
                return found;
            }
        }
        return std::nullopt;
    }

    void discard(PortalScreenCast& cast) const {
        if (cast.pipewireFd >= 0) ::close(cast.pipewireFd);
        cast.pipewireFd = -1;
        portal_.close(cast.sessionHandle);
    }

    std::string restoreToken(const ScreenContentFilter& filter) {
        const std::string key = tokenKey(filter);
        if (settings_) return settings_->stringValue(key, "");
        std::lock_guard lock(mutex_);
        const auto it = tokens_.find(key);
        return it == tokens_.end() ? std::string() : it->second;
    }

    void keepRestoreToken(const ScreenContentFilter& filter, const std::string& token) {
        const std::string key = tokenKey(filter);
        if (settings_) {
            if (token.empty()) {
                settings_->remove(key);
            } else {
                settings_->setString(key, token);
            }
            return;
        }
        std::lock_guard lock(mutex_);
        tokens_[key] = token;
    }

    const wayland::ScreenCastPortal portal_;
    std::shared_ptr<ScreenCursorFeed> cursor_;
    UserDefaults* settings_;
    std::unique_ptr<ScreenCapture> displays_;  // the caller's thread only
    std::mutex mutex_;                         // guards what follows; prepareStream runs on a worker
    std::vector<CaptureDisplay> knownDisplays_;
    std::deque<Prepared> prepared_;
    std::map<std::string, std::string> tokens_;
    bool refused_ = false;
};

}  // namespace

std::unique_ptr<ScreenCapture> makeScreenCaptureWayland(WaylandCaptureOptions options) {
    return std::make_unique<ScreenCaptureWayland>(std::move(options));
}

}  // namespace zelvo
