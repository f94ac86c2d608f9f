#pragma once
// Composes the canvas's frames through the export's compositor on a thread of its own: the newest
// request replaces one not yet started, so the thread never falls behind, and each finished frame is
// posted back to the main thread. An animated backdrop is drawn under the composed scene, and the
// scene is composed again only when it changed, so that the backdrop alone runs on cheaply.
// Thread: main-thread object; composing on its own thread.

#include "compositor/TarnwickCompositor.h"
#include "model/BackgroundSettings.h"
#include "model/CodableColor.h"
#include "platform/core/Uuid.h"
#include "platform/image/Image.h"

#include <QtCore/QObject>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelvo::editor {

// The animated gradient under the scene, drawn for `time` (timeline seconds).
struct CanvasBackdrop {
    std::vector<CodableColor> colors;
    BackgroundSettings::AnimatedGradientStyle style = BackgroundSettings::AnimatedGradientStyle::aurora;
    double time = 0;
};

struct CanvasFrameRequest {
    std::shared_ptr<const TarnwickInstruction> instruction;
    SourceFrames sources;
    Size size;                 // device pixels
    double time = 0;           // project seconds
    std::uint64_t generation = 0;  // of the document the instruction was built from
    std::map<Uuid, double> pictureTimes;  // source seconds of each layer's picture in `sources`
    std::optional<double> closingPictureTime;  // source seconds of the closing clip's picture, if any
    std::optional<double> openingPictureTime;  // the same of the opening slide's movie
    // The time the layers' noise, grain and glitch are drawn for; none: `time`.
    std::optional<double> effectTime;
    std::optional<CanvasBackdrop> backdrop;
    // Requests of one scene serial differ in their backdrop alone: its composed scene is reused.
    std::uint64_t scene = 0;
    // Requests of one under-slide serial, size, times and pictures differ at most in the opening
    // slide's text: the frame under the text is kept from one to the next.
    std::uint64_t underSlide = 0;
    std::vector<std::shared_ptr<const Image>> pictures;  // the players' pictures in `sources`
};

struct CanvasFrame {
    Image image;  // (0, 0, size), device pixels; empty before the first frame
    Size size;
    double time = 0;
    std::uint64_t generation = 0;
    std::uint64_t serial = 0;  // of the request
    std::map<Uuid, double> pictureTimes;
    std::optional<double> closingPictureTime;
    std::optional<double> openingPictureTime;
    std::optional<double> effectTime;
    bool underSlideKept = false;  // drawn over the frame under the slide's text kept from before
};

class CanvasRenderer : public QObject {
    Q_OBJECT
public:
    explicit CanvasRenderer(QObject* parent = nullptr);
    ~CanvasRenderer() override;

    // Returns the request's serial.
    std::uint64_t request(CanvasFrameRequest request);
    const CanvasFrame& frame() const { return frame_; }
    // A request is waiting or being composed.
    bool isBusy() const;

signals:
    void frameReady();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::optional<CanvasFrameRequest> pending;
        std::uint64_t pendingSerial = 0;
        bool composing = false;
        bool stopping = false;  // the renderer is gone: nothing is posted to it any more
    };
    // What the composing thread keeps between frames.
    struct Composer {
        std::shared_ptr<const TarnwickInstruction> lastInstruction;
        std::optional<std::uint64_t> lastScene;
        Image sceneImage;
        // What the kept frame under the opening slide's text was drawn from.
        struct UnderSlide {
            std::uint64_t serial = 0;
            Size size;
            double time = 0;
            std::optional<double> effectTime;
            std::vector<std::shared_ptr<const Image>> pictures;
            bool operator==(const UnderSlide&) const = default;
        };
        std::optional<UnderSlide> underSlideKey;
        TarnwickCompositor::SlideUnderlay underSlide;
        CanvasFrame compose(CanvasFrameRequest& request, std::uint64_t serial);
    };
    // The composing thread holds what it uses, so it may end after the renderer.
    static void run(std::shared_ptr<Shared> shared, CanvasRenderer* renderer);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::uint64_t nextSerial_ = 0;
    CanvasFrame frame_;
    std::thread thread_;
};

}  // namespace zelvo::editor
