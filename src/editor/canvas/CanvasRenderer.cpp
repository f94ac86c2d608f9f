#include "editor/canvas/CanvasRenderer.h"

#include "compositor/AnimatedGradientRenderer.h"
#include "compositor/OpeningSlide.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadReaper.h"

#include <QtCore/QMetaObject>

namespace zelvo::editor {

CanvasRenderer::CanvasRenderer(QObject* parent) : QObject(parent) {
    thread_ = std::thread(&CanvasRenderer::run, shared_, this);
}

CanvasRenderer::~CanvasRenderer() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->pending.reset();
    }
    shared_->wake.notify_all();
    // A frame being composed finishes on its own; the thread ends on the reaper's, not here.
    joinOffThread(std::move(thread_));
}

std::uint64_t CanvasRenderer::request(CanvasFrameRequest request) {
    const std::uint64_t serial = ++nextSerial_;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->pending = std::move(request);
        shared_->pendingSerial = serial;
    }
    shared_->wake.notify_all();
    return serial;
}

bool CanvasRenderer::isBusy() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->pending.has_value() || shared_->composing;
}

void CanvasRenderer::run(std::shared_ptr<Shared> shared, CanvasRenderer* renderer) {
    Composer composer;
    for (;;) {
        CanvasFrameRequest request;
        std::uint64_t serial = 0;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || shared->pending.has_value(); });
            if (shared->stopping) return;
            request = std::move(*shared->pending);
            shared->pending.reset();
            serial = shared->pendingSerial;
            shared->composing = true;
        }
        CanvasFrame frame = composer.compose(request, serial);
        request = {};  // the sources' pictures go back before the next wait
        std::lock_guard lock(shared->mutex);
        shared->composing = false;
        if (shared->stopping) return;
        // Posted under the lock the destructor takes first, so the renderer is still there; a post
        // it has not delivered yet goes with it.
        QMetaObject::invokeMethod(
            renderer,
            [renderer, frame = std::move(frame)]() mutable {
                renderer->frame_ = std::move(frame);
                emit renderer->frameReady();
            },
            Qt::QueuedConnection);
    }
}

CanvasFrame CanvasRenderer::Composer::compose(CanvasFrameRequest& request, std::uint64_t serial) {
    CanvasFrame frame;
    frame.size = request.size;
    frame.time = request.time;
    frame.generation = request.generation;
    frame.serial = serial;
    frame.pictureTimes = std::move(request.pictureTimes);
    frame.closingPictureTime = request.closingPictureTime;
    frame.openingPictureTime = request.openingPictureTime;
    frame.effectTime = request.effectTime;
    try {
        const int w = int(request.size.width), h = int(request.size.height);
        if (!request.instruction || w < 1 || h < 1) return frame;
        // The frame under the slide's text is kept only while the text shows, for the same inputs.
        UnderSlide under{request.underSlide, request.size, request.time, request.effectTime,
                         std::move(request.pictures)};
        if (!showsSlideText(request.instruction->thumbnailSettings, request.time)) {
            underSlideKey.reset();
            underSlide = {};
        } else if (underSlideKey != under) {
            underSlideKey = std::move(under);
            underSlide = {};
        }
        const bool keptUnderSlide = !underSlide.image.isEmpty();
        frame.underSlideKept = keptUnderSlide;
        // A new model makes its masks, borders, shadows and background side by side first, unless
        // only the slide's text changed.
        if (request.instruction != lastInstruction && !keptUnderSlide)
            TarnwickCompositor::prepareFrame(*request.instruction, request.size, request.time);
        lastInstruction = request.instruction;
        if (!request.backdrop) {
            lastScene.reset();
            sceneImage = {};
            std::shared_ptr<PixelBuffer> pixels = Image::acquireBuffer(w, h);
            if (pixels) {
                TarnwickCompositor::compositeFrameInto(*request.instruction, request.sources, request.size,
                                                       request.time, *pixels, request.effectTime,
                                                       &underSlide);
                frame.image = Image::fromPixels(std::move(pixels));
            }
            return frame;
        }
        const bool sameScene =
            lastScene == request.scene && !sceneImage.isEmpty() && sceneImage.extent().size == request.size;
        if (!sameScene) {
            std::shared_ptr<PixelBuffer> scene = Image::acquireBuffer(w, h);
            if (scene) {
                TarnwickCompositor::compositeFrameInto(*request.instruction, request.sources, request.size,
                                                       request.time, *scene, request.effectTime, &underSlide);
                sceneImage = Image::fromPixels(std::move(scene));
                lastScene = request.scene;
            }
        }
        std::shared_ptr<PixelBuffer> pixels = Image::acquireBuffer(w, h);
        if (pixels && !sceneImage.isEmpty()) {
            const CanvasBackdrop& backdrop = *request.backdrop;
            renderAnimatedGradientInto(*pixels, packedColors(backdrop.colors), backdrop.style, backdrop.time);
            sceneImage.drawOnto(*pixels, 0, 0);
            frame.image = Image::fromPixels(std::move(pixels));
        }
    } catch (const std::exception& error) {
        log("[EditorCanvas] a frame could not be drawn: ", error.what());
    }
    return frame;
}

}  // namespace zelvo::editor
