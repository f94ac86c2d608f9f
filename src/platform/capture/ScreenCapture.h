#pragma once
// The screen capture seam: the shareable content, window snapshots and capture streams of a
// display, a region of a display or a single window.
// Thread: a ScreenCapture is used from one thread at a time (the main thread); each stream grabs on
// a thread of its own and delivers on the queue it was given.

#include "platform/capture/CapturePermission.h"
#include "platform/capture/ScreenContent.h"
#include "platform/core/Error.h"
#include "platform/core/Geometry.h"
#include "platform/core/MediaTime.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

class SerialQueue;

struct ScreenContentFilter {
    enum class Kind { Display, Window };

    Kind kind = Kind::Display;
    std::uint32_t displayID = 0;  // Kind::Display
    std::uint32_t windowID = 0;   // Kind::Window
    // Kind::Display: windows of these processes are left out of the pixels; what lies beneath them
    // is shown instead.
    std::vector<std::int64_t> excludedProcessIDs;

    static ScreenContentFilter display(std::uint32_t id, std::vector<std::int64_t> excludedProcesses = {}) {
        return {Kind::Display, id, 0, std::move(excludedProcesses)};
    }
    static ScreenContentFilter window(std::uint32_t id) { return {Kind::Window, 0, id, {}}; }
};

struct ScreenStreamConfiguration {
    int width = 0;  // output size in pixels; 0 takes the size of what is grabbed
    int height = 0;
    std::optional<Rect> sourceRect;  // points, in the display's own coordinates; whole display when unset
    bool scalesToFit = false;        // keep the aspect ratio inside the output (black bars)
    MediaTime minimumFrameInterval{1, 60};
    bool showsCursor = false;  // draw the pointer into the pixels
};

enum class FrameStatus { Complete = 0, Idle = 1 };

struct ScreenFrame {
    PixelBufferRef image;        // BGRA, opaque, the configured output size
    MediaTime presentationTime;  // host clock, when the pixels were read
    FrameStatus status = FrameStatus::Complete;
};

struct ScreenStreamCallbacks {
    std::function<void(const ScreenFrame&)> onFrame;
    // The stream stopped by itself (window closed, display gone, connection lost).
    std::function<void(const Error&)> onStop;
};

class ScreenStream {
public:
    virtual ~ScreenStream() = default;
    // Stops grabbing. When it returns, no callback of this stream runs any more.
    virtual void stop() = 0;
    // Frames skipped because the queue had not taken the earlier ones yet.
    virtual std::int64_t droppedFrames() const = 0;
    // Slots of the frame rate that passed unread because the grab woke too late for them; zero for
    // a stream whose frames come when the source sends them.
    virtual std::int64_t lateSlots() const = 0;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // Whether the display can be read at all.
    virtual CapturePermission accessStatus() = 0;
    // Throws a CaptureError when the display cannot be read.
    virtual ShareableContent shareableContent() = 0;
    // The window's current pixels at full size, or null when they cannot be had.
    virtual PixelBufferRef windowImage(std::uint32_t windowID) = 0;
    // Pixels per point of the primary display; none when there is no display.
    virtual std::optional<double> mainScreenScale() = 0;
    // Called on a worker thread before startStream, with the same filter and configuration; it may
    // wait for the user while a system dialog chooses the source. Gives the configuration to record
    // with (a backend sets the size of a source only it knows). Throws a CaptureError when the
    // source is refused or cannot be had. Backends that need no preparation return it unchanged.
    virtual ScreenStreamConfiguration prepareStream(const ScreenContentFilter& filter,
                                                    const ScreenStreamConfiguration& configuration) {
        (void)filter;
        return configuration;
    }
    // Starts a stream whose callbacks run on `queue`. Throws a CaptureError when the source does
    // not exist or cannot be captured.
    virtual std::unique_ptr<ScreenStream> startStream(const ScreenContentFilter& filter,
                                                      const ScreenStreamConfiguration& configuration,
                                                      std::shared_ptr<SerialQueue> queue,
                                                      ScreenStreamCallbacks callbacks) = 0;
};

}  // namespace zelvo
