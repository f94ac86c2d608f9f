#include "instant/InstantLiveCompositor.h"

#include "capture/WorkerTask.h"
#include "compositor/BackgroundRenderer.h"
#include "compositor/LayerAnimator.h"
#include "compositor/RenderModel.h"
#include "compositor/TarnwickCompositor.h"
#include "platform/core/InnerParallelism.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"
#include "platform/image/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <utility>

namespace zelvo {

namespace {

constexpr double kModelSpan = 10 * 3600;  // seconds: longer than any take

// The camera's picture made ready for a bubble of `shown` pixels, once per camera picture: when the
// compositor cuts the centre out to fill the bubble (`cutToShape`), that cut is made here first, so
// the shrinking reads and writes only what shows; then shrunk to whole pixels just covering the
// bubble, keeping its proportions; as it is when it is no more than a third larger.
Image cameraPictureFor(const PixelBufferRef& frame, Size shown, bool cutToShape) {
    // A fraction of a millisecond of work: handing it to the cores would cost more than it saves.
    const InnerParallelism::Off serial;
    Image picture = Image::fromPixels(frame);
    double w = frame->width(), h = frame->height();
    const double cover = std::max(shown.width / w, shown.height / h);
    if (!std::isfinite(cover) || !(cover > 0)) return picture;
    if (cutToShape) {
        const double cw = std::min(w, std::ceil(shown.width / cover));
        const double ch = std::min(h, std::ceil(shown.height / cover));
        const double x = std::floor((w - cw) / 2), y = std::floor((h - ch) / 2);
        picture = picture.cropped({x, y, cw, ch}).translated(-x, -y);
        w = cw;
        h = ch;
    }
    if (cover > 0.75) return picture;
    const double width = std::ceil(w * cover), height = std::ceil(h * cover);
    return picture.transformed(AffineTransform::scale(width / w, height / h)).cropped({0, 0, width, height}).rendered();
}

// A model whose every frame is its still background, its layers' shadows, the layers drawn in
// place and the drawing: nothing moves but the pictures.
bool stillExceptPictures(const TarnwickInstruction& ins) {
    if (backgroundChangesOverTime(ins.background) || ins.cursorSettings.isVisible ||
        ins.cursorSettings.clickZoomEnabled || !ins.touchGestures.empty() || ins.thumbnailSettings.isEnabled ||
        ins.closerTrackID() != 0 || ins.interpolatedLayerStates(0))
        return false;
    return std::all_of(ins.layerInfos.begin(), ins.layerInfos.end(), [](const ExportLayerInfo& info) {
        return info.hiddenRanges.empty() && !info.layer.entranceAnimation.isEnabled &&
               !info.layer.exitAnimation.isEnabled;
    });
}

// Pixels of the screen's picture that it covers whole, so nothing under them shows: a screen frame
// is opaque, and stays so when drawn unturned, unmasked, unbordered, at full opacity and unfiltered.
PixelRect opaqueInside(const ExportLayerInfo& info, const LayerParts& parts) {
    const VideoLayer& layer = info.layer;
    if (!info.isScreen || !parts.mask.isEmpty() || !parts.border.isEmpty() || layer.opacity < 1 ||
        layer.rotation != 0 || layer.skewX != 0 || layer.skewY != 0 || !layer.effects.empty() ||
        layer.chromaKey.isEnabled || parts.picture.isInfinite())
        return {};
    // The edge pixels are resampled partly from beyond the picture, so partly clear.
    constexpr int kEdge = 2;
    const PixelRect b = parts.picture.pixelBounds();
    return {b.x + kEdge, b.y + kEdge, b.width - 2 * kEdge, b.height - 2 * kEdge};
}

// Rows [y0, y1) of `from` into `to`, but for the columns and rows of `skip`.
void copyAround(const PixelBuffer& from, PixelBuffer& to, PixelRect skip, int y0, int y1) {
    const int width = to.width(), height = to.height();
    const int x0 = std::clamp(skip.x, 0, width), x1 = std::clamp(skip.maxX(), x0, width);
    const int s0 = std::clamp(skip.y, 0, height), s1 = std::clamp(skip.maxY(), s0, height);
    const bool none = skip.isEmpty() || x1 <= x0 || s1 <= s0;
    for (int row = std::max(y0, 0); row < std::min(y1, height); ++row) {
        auto* out = to.row(row);
        const auto* in = from.row(row);
        if (none || row < s0 || row >= s1) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
            continue;
        }
        std::memcpy(out, in, static_cast<std::size_t>(x0) * 4);
        std::memcpy(out + x1 * 4, in + x1 * 4, static_cast<std::size_t>(width - x1) * 4);
    }
}

PixelRect intersected(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The layer's parts where they fall on the rows of `band`.
void drawPartsIn(const LayerParts& parts, PixelBuffer& target, const Rect& band) {
    parts.shadow.cropped(band).drawOnto(target, 0, 0);
    if (parts.mask.isEmpty())
        parts.picture.cropped(band).drawOnto(target, 0, 0);
    else
        parts.picture.cropped(band).drawMaskedOnto(target, 0, 0, parts.mask);
    parts.border.cropped(band).drawOnto(target, 0, 0);
}

}  // namespace

ProjectDocument instantDocument(const InstantComposition& composition) {
    ProjectDocument document;
    document.background = composition.background;
    document.background.contentPadding = composition.contentPadding;
    document.background.contentCornerRadius = composition.contentCornerRadius;
    // The capture draws the pointer into the screen's pictures; no recorded events to zoom on.
    document.cursorSettings.isVisible = false;
    document.cursorSettings.clickZoomEnabled = false;
    document.cursorSettings.clickHighlightEnabled = false;
    document.showCaptions = false;
    document.layers.push_back(composition.screenLayer);
    if (composition.cameraLayer) document.layers.push_back(*composition.cameraLayer);
    return document;
}

RenderModelRequest instantRenderRequest(const InstantComposition& composition, std::optional<Size> screenSize,
                                        std::optional<Size> cameraSize) {
    RenderModelRequest request;
    request.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(kModelSpan)};
    request.renderSize = composition.renderSize;
    request.canvasHeight = composition.renderSize.height;
    const auto source = [](const VideoLayer& layer, std::int32_t track, std::optional<Size> size) {
        LayerSource s;
        s.layerID = layer.id;
        s.trackID = track;
        s.naturalSize = size.value_or(layer.source.nativeSize);
        return s;
    };
    request.sources.push_back(source(composition.screenLayer, kInstantScreenTrack, screenSize));
    if (composition.cameraLayer)
        request.sources.push_back(source(*composition.cameraLayer, kInstantCameraTrack, cameraSize));
    return request;
}

std::shared_ptr<TarnwickInstruction> instantRenderModel(const InstantComposition& composition,
                                                        const std::vector<DrawingStroke>& strokes,
                                                        std::optional<Size> screenSize,
                                                        std::optional<Size> cameraSize) {
    ProjectDocument document = instantDocument(composition);
    document.timeline.drawingStrokes = strokes;
    RenderModelRequest request = instantRenderRequest(composition, screenSize, cameraSize);
    request.pictures.background = decodedImageFile(composition.background.imageURL);
    return buildRenderModel(document, std::move(request));
}

double instantFrameTime(const MediaTime& time, const MediaTime& first) {
    const double t = (time - first).seconds();
    return std::isfinite(t) && t > 0 ? t : 0;
}

InstantLiveCompositor::InstantLiveCompositor(InstantComposition composition, InstantCompositorOptions options)
    : composition_(std::move(composition)),
      options_(options),
      gate_(kFramesInFlight, "live-compositor"),
      renderQueue_(std::make_unique<SerialQueue>("com.tarnwick.live-compositor")) {}

InstantLiveCompositor::~InstantLiveCompositor() {
    accepting_ = false;
    renderQueue_.reset();
}

LiveCompositeWriterSettings InstantLiveCompositor::writerSettings(std::vector<MetadataItem> metadata) const {
    LiveCompositeWriterSettings settings;
    settings.width = static_cast<int>(composition_.renderSize.width);
    settings.height = static_cast<int>(composition_.renderSize.height);
    settings.fps = composition_.fps;
    settings.metadata = std::move(metadata);
    settings.preset = options_.preset;
    return settings;
}

// The model (with its background decoded) is made before the first frame needs it, for a screen of
// the movie's own shape, and one frame is drawn aside with it: what a first frame makes once (masks,
// the background, the drawing code's own set-up) is then ready, and the take does not start with
// frames refused while it is made.
void InstantLiveCompositor::warmUp() {
    screenSize_ = composition_.renderSize;
    instruction_ = instantRenderModel(composition_, {}, screenSize_, std::nullopt);
    const int width = static_cast<int>(screenSize_.width), height = static_cast<int>(screenSize_.height);
    if (!instruction_ || width < 1 || height < 1) return;
    const std::shared_ptr<PixelBuffer> aside = Image::acquireBuffer(width, height);
    const std::shared_ptr<PixelBuffer> blank = Image::acquireBuffer(width, height);
    if (!aside || !blank) return;
    blank->fill(0xff000000u);
    SourceFrames sources;
    sources.emplace(kInstantScreenTrack, Image::fromPixels(blank));
    try {
        TarnwickCompositor::compositeFrameInto(*instruction_, sources, composition_.renderSize, 0, *aside);
    } catch (const std::exception& e) {
        log("[LiveCompositor] frame failed: ", e.what());
    }
}

void InstantLiveCompositor::start(const std::filesystem::path& outputURL,
                                  const std::vector<MetadataItem>& metadata) {
    // The drawing gets ready while the writer opens its file.
    renderQueue_->async([this] { warmUp(); });
    std::exception_ptr failure;
    try {
        writer_ = std::make_shared<LiveCompositeWriter>(outputURL, writerSettings(metadata));
    } catch (...) {
        failure = std::current_exception();
    }
    renderQueue_->sync([] {});
    if (failure) std::rethrow_exception(failure);
    accepting_ = true;
}

QCoro::Task<void> InstantLiveCompositor::open(std::filesystem::path outputURL, std::vector<MetadataItem> metadata) {
    // Held until both replies are in; the queues' tasks only borrow it, so that neither queue can be
    // the one that lets go of it last.
    const auto self = shared_from_this();
    auto writer = std::make_shared<LiveCompositeWriter>(std::move(outputURL), writerSettings(std::move(metadata)),
                                                        LiveCompositeWriter::Unopened{});
    auto warming = runOnQueue(*renderQueue_, [this] { warmUp(); });
    auto opening = writer->open();
    std::exception_ptr failure;
    try {
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await std::move(warming);
    if (failure) {
        releaseOffThread(std::move(writer));
        std::rethrow_exception(failure);
    }
    writer_ = std::move(writer);
    accepting_ = true;
}

void InstantLiveCompositor::ingestScreenFrame(const ScreenFrame& frame) {
    if (!accepting_ || !frame.image || !gate_.acquire()) return;
    // The destructor drains the queue before anything here goes, so the task needs no reference of
    // its own (which could make the queue's own thread the one that destroys it).
    const bool queued = renderQueue_->async([this, frame] {
        drawFrame(frame);
        gate_.release();
    });
    if (!queued) gate_.release();
}

void InstantLiveCompositor::drawFrame(const ScreenFrame& frame) {
    if (!writer_ || !instruction_) return;
    if (!firstTime_) firstTime_ = frame.presentationTime;
    const double t = instantFrameTime(frame.presentationTime, *firstTime_);

    const PixelBufferRef camera = composition_.cameraLayer ? cameraSlot().latest() : nullptr;
    if (camera && camera != cameraFrame_) {
        // Shrunk once per camera picture (the camera runs slower than the screen), so that each
        // screen frame scales a picture of about the bubble's size rather than the camera's own.
        const VideoLayer& layer = *composition_.cameraLayer;
        const double inner = 1 - 2 * std::max(layer.padding, 0.0);
        cameraFrame_ = camera;
        // Without a crop reference the compositor fills the bubble from the picture's centre.
        cameraPicture_ = cameraPictureFor(camera,
                                          {composition_.renderSize.width * layer.size.width * inner,
                                           composition_.renderSize.height * layer.size.height * inner},
                                          !layer.cropReferenceSize);
    }
    const Size screenSize{double(frame.image->width()), double(frame.image->height())};
    const PixelRect cameraBounds = cameraPicture_.pixelBounds();
    const std::optional<Size> cameraSize =
        camera ? std::optional(Size{double(cameraBounds.width), double(cameraBounds.height)}) : cameraSize_;
    if (screenSize != screenSize_ || cameraSize != cameraSize_) {
        // The pictures' real sizes place them; this changes only with the first pictures.
        screenSize_ = screenSize;
        cameraSize_ = cameraSize;
        instruction_ = instantRenderModel(composition_, drawnStrokes_ ? *drawnStrokes_ : std::vector<DrawingStroke>{},
                                          screenSize_, cameraSize_);
    }
    if (const auto strokes = eventStore().strokes(); strokes != drawnStrokes_) {
        drawnStrokes_ = strokes;
        // New strokes keep the decoded background picture; only the drawing changes.
        TarnwickInstructionInputs inputs = *instruction_;
        inputs.drawingStrokes = strokes ? *strokes : std::vector<DrawingStroke>{};
        instruction_ = std::make_shared<TarnwickInstruction>(std::move(inputs));
    }

    SourceFrames sources;
    sources.emplace(kInstantScreenTrack, Image::fromPixels(frame.image));
    if (camera) sources.emplace(kInstantCameraTrack, cameraPicture_);

    const int width = static_cast<int>(composition_.renderSize.width);
    const int height = static_cast<int>(composition_.renderSize.height);
    std::shared_ptr<PixelBuffer> target = Image::acquireBuffer(width, height);
    if (!target) return;
    try {
        if (!drawOverBackdrop(sources, t, *target))
            TarnwickCompositor::compositeFrameInto(*instruction_, sources, composition_.renderSize, t, *target);
    } catch (const std::exception& e) {
        log("[LiveCompositor] frame failed: ", e.what());
        return;
    }
    PixelBufferRef done = std::move(target);
    {
        const std::lock_guard guard(previewLock_);
        preview_ = done;
    }
    ++drawn_;
    writer_->append(std::move(done), frame.presentationTime);
}

bool InstantLiveCompositor::drawOverBackdrop(const SourceFrames& sources, double t, PixelBuffer& target) {
    const TarnwickInstruction& ins = *instruction_;
    const Size size = composition_.renderSize;
    if (target.width() != std::lround(size.width) || target.height() != std::lround(size.height)) return false;
    // The fade to black at the model's end, hours away.
    const double d = ins.timeRange().duration.seconds(), f = ins.fadeOutDuration;
    if (f > 0 && d - f < t) return false;
    if (backdropModel_ != instruction_) {
        backdrop_ = nullptr;
        backdropModel_ = instruction_;
        if (!stillExceptPictures(ins)) return false;
        std::shared_ptr<PixelBuffer> made = Image::acquireBuffer(target.width(), target.height());
        if (!made) return false;
        ins.renderBackground(size, 0).cropped({0, 0, size.width, size.height}).renderInto(*made, 0, 0);
        // The lowest layer's shadow lies on nothing but the background. It takes the layer's box, not
        // its picture: any picture of the source's size makes it.
        if (!ins.layerInfos.empty()) {
            const ExportLayerInfo& info = ins.layerInfos.front();
            const Size n = info.naturalSize;
            const Image stand = Image::solid(Color::black(), {0, 0, std::max(n.width, 1.0), std::max(n.height, 1.0)});
            info.renderParts(stand, size, nullptr, 0).shadow.drawOnto(*made, 0, 0);
        }
        backdrop_ = std::move(made);
    }
    if (!backdrop_) return false;
    std::vector<LayerParts> drawn;
    PixelRect covered;
    for (const auto& info : ins.layerInfos) {
        const auto source = sources.find(info.trackID);
        if (source == sources.end()) continue;
        LayerParts parts = info.renderParts(source->second, size, nullptr, t);
        if (&info == &ins.layerInfos.front()) {
            parts.shadow = {};  // on the backdrop
            // Only the lowest layer may hide the backdrop: the others are drawn over it.
            covered = opaqueInside(info, parts);
        }
        drawn.push_back(std::move(parts));
    }
    // The screen is resampled straight into the frame where it covers it whole, and drawn over the
    // backdrop on the edges around that.
    const Image screen = covered.isEmpty() ? Image() : std::exchange(drawn.front().picture, Image());
    const PixelRect b = screen.pixelBounds();
    const PixelRect edges[] = {{b.x, b.y, b.width, covered.y - b.y},
                               {b.x, covered.maxY(), b.width, b.maxY() - covered.maxY()},
                               {b.x, covered.y, covered.x - b.x, covered.height},
                               {covered.maxX(), covered.y, b.maxX() - covered.maxX(), covered.height}};
    const Image drawing = ins.renderDrawing(t, size, nullptr);
    // A band of rows at a time, each band whole on one thread: one hand-off to the cores per frame
    // instead of one per layer, and each band's rows stay in the cache from the backdrop to the top.
    constexpr int kBand = 32;
    const int width = target.width(), height = target.height();
    pixels::parallelRows((height + kBand - 1) / kBand, long(width) * kBand, [&](int first, int last) {
        const InnerParallelism::Off serial;
        for (int i = first; i < last; ++i) {
            const PixelRect band{0, i * kBand, width, std::min(kBand, height - i * kBand)};
            const Rect area = band.toRect();
            copyAround(*backdrop_, target, covered, band.y, band.maxY());
            if (!screen.isEmpty()) {
                screen.renderInto(target, 0, 0, intersected(covered, band));
                for (const PixelRect& edge : edges)
                    if (const PixelRect e = intersected(edge, band); !e.isEmpty())
                        screen.cropped(e.toRect()).drawOnto(target, 0, 0);
            }
            for (const LayerParts& parts : drawn) drawPartsIn(parts, target, area);
            drawing.cropped(area).drawOnto(target, 0, 0);
        }
    });
    ins.drawOverlays(target, t, size);
    return true;
}

std::optional<std::filesystem::path> InstantLiveCompositor::finishNow() {
    accepting_ = false;
    if (!writer_) return std::nullopt;
    // The frames already admitted are drawn and handed to the writer before it finishes.
    renderQueue_->sync([] {});
    const auto result = writer_->finish().get();
    log("[LiveCompositor] finished: ", drawn_.load(), " frames drawn, ", droppedFrames(), " dropped");
    return result;
}

QCoro::Task<std::optional<std::filesystem::path>> InstantLiveCompositor::finish() {
    if (!writer_) co_return std::nullopt;
    const auto self = shared_from_this();
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice, and this
    // one holds a reference to the compositor.
    auto finishing = runOnWorker([self] { return self->finishNow(); });
    co_return co_await std::move(finishing);
}

std::shared_ptr<const PixelBuffer> InstantLiveCompositor::latestPreview() const {
    const std::lock_guard guard(previewLock_);
    return preview_;
}

std::int64_t InstantLiveCompositor::droppedFrames() const {
    return gate_.dropped() + (writer_ ? writer_->droppedFrames() : 0);
}

LiveCompositorFactory instantLiveCompositorFactory(InstantCompositorOptions options) {
    return [options](const InstantComposition& composition) -> std::shared_ptr<LiveCompositor> {
        return std::make_shared<InstantLiveCompositor>(composition, options);
    };
}

}  // namespace zelvo
