#pragma once
// The live compositor of an Instant take: every screen frame is drawn with the camera's newest
// picture and the live drawing by the export's compositor, from the render model built the way an
// exported project's is, then previewed and written into the movie. Frames beyond two waiting for
// the render queue are refused and counted; the capture thread never waits.
// Thread: ingestScreenFrame from the capture thread; drawing on the render queue; the rest any.

#include "compositor/RenderModel.h"
#include "compositor/TarnwickCompositor.h"
#include "compositor/TarnwickInstruction.h"
#include "instant/LiveCompositeWriter.h"
#include "model/ProjectDocument.h"
#include "recording/LiveCompositor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zelvo {

class SerialQueue;

// The project an Instant take would be if it were opened in the editor: its screen on track 1 and
// its camera on track 2, the cursor drawn by the capture, so hidden here.
ProjectDocument instantDocument(const InstantComposition& composition);
// What that project's render model is built from: the composition's size over ten hours, the
// pictures' sizes the layers' stored ones unless given; no picture decoded yet.
RenderModelRequest instantRenderRequest(const InstantComposition& composition, std::optional<Size> screenSize,
                                        std::optional<Size> cameraSize);
// The render model of that project at the composition's size, with these strokes and the background's
// picture decoded from its file.
std::shared_ptr<TarnwickInstruction> instantRenderModel(const InstantComposition& composition,
                                                        const std::vector<DrawingStroke>& strokes,
                                                        std::optional<Size> screenSize,
                                                        std::optional<Size> cameraSize);
// Seconds of a frame stamped `time` after the first frame stamped `first`: never negative or
// not a number.
double instantFrameTime(const MediaTime& time, const MediaTime& first);

inline constexpr std::int32_t kInstantScreenTrack = 1;
inline constexpr std::int32_t kInstantCameraTrack = 2;

struct InstantCompositorOptions {
    H264Preset preset = H264Preset::Ultrafast;
};

class InstantLiveCompositor final : public LiveCompositor,
                                    public std::enable_shared_from_this<InstantLiveCompositor> {
public:
    static constexpr std::int64_t kFramesInFlight = 2;

    explicit InstantLiveCompositor(InstantComposition composition, InstantCompositorOptions options = {});
    ~InstantLiveCompositor() override;

    const InstantComposition& composition() const { return composition_; }

    void start(const std::filesystem::path& outputURL, const std::vector<MetadataItem>& metadata) override;
    // The writer opens its file on its queue while the render queue makes the model and draws a
    // frame aside; the reply comes once both are done.
    QCoro::Task<void> open(std::filesystem::path outputURL, std::vector<MetadataItem> metadata) override;
    void ingestScreenFrame(const ScreenFrame& frame) override;
    // Every frame admitted before the call is drawn and written first.
    QCoro::Task<std::optional<std::filesystem::path>> finish() override;
    std::shared_ptr<const PixelBuffer> latestPreview() const override;

    // Frames refused at the render gate and at the writer's gate.
    std::int64_t droppedFrames() const;
    std::int64_t drawnFrames() const { return drawn_.load(); }
    // Frames the writer has taken so far; waits for the writer's queue.
    std::int64_t writtenFrames() const { return writer_ ? writer_->writtenFrames() : 0; }
    // Blocking form of finish(), for threads without an event loop.
    std::optional<std::filesystem::path> finishNow();

private:
    LiveCompositeWriterSettings writerSettings(std::vector<MetadataItem> metadata) const;
    // On the render queue, before the first frame.
    void warmUp();
    void drawFrame(const ScreenFrame& frame);
    // Draws the frame over the backdrop, made again when the model changes; false where the model
    // asks for more than a still background under still layers (the export's compositor draws it).
    bool drawOverBackdrop(const SourceFrames& sources, double t, PixelBuffer& target);

    const InstantComposition composition_;
    const InstantCompositorOptions options_;
    FrameBackpressure gate_;
    std::shared_ptr<LiveCompositeWriter> writer_;
    std::atomic<bool> accepting_{false};
    std::atomic<std::int64_t> drawn_{0};

    // Render queue state.
    std::shared_ptr<TarnwickInstruction> instruction_;
    LiveEventStore::Strokes drawnStrokes_;
    Size screenSize_;
    std::optional<Size> cameraSize_;
    std::optional<MediaTime> firstTime_;
    PixelBufferRef cameraFrame_;  // the newest camera picture drawn, and that picture shrunk
    Image cameraPicture_;
    // What every frame of this model starts from: the background with the layers' shadows on it.
    std::shared_ptr<const TarnwickInstruction> backdropModel_;
    PixelBufferRef backdrop_;

    mutable std::mutex previewLock_;
    std::shared_ptr<const PixelBuffer> preview_;

    std::unique_ptr<SerialQueue> renderQueue_;  // last: drained before the members above go
};

// The factory the recording coordinator makes Instant takes with.
LiveCompositorFactory instantLiveCompositorFactory(InstantCompositorOptions options = {});

}  // namespace zelvo
