#include "editor/canvas/CanvasRenderer.h"

#include "compositor/AnimatedGradientRenderer.h"
#include "platform/core/Log.h"

#include <QtCore/QMetaObject>

namespace zelvo::editor {

CanvasRenderer::CanvasRenderer(QObject* parent) : QObject(parent) {
    thread_ = std::thread([this] { run(); });
}

CanvasRenderer::~CanvasRenderer() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    thread_.join();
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

void CanvasRenderer::run() {
    for (;;) {
        CanvasFrameRequest request;
        std::uint64_t serial = 0;
        {
            std::unique_lock lock(shared_->mutex);
            shared_->wake.wait(lock, [&] { return shared_->stopping || shared_->pending.has_value(); });
            if (shared_->stopping) return;
            request = std::move(*shared_->pending);
            shared_->pending.reset();
            serial = shared_->pendingSerial;
            shared_->composing = true;
        }
        CanvasFrame frame;
        frame.size = request.size;
        frame.time = request.time;
        frame.generation = request.generation;
        frame.serial = serial;
        frame.pictureTimes = std::move(request.pictureTimes);
        frame.closingPictureTime = request.closingPictureTime;
        frame.effectTime = request.effectTime;
        try {
            const int w = int(request.size.width), h = int(request.size.height);
            if (request.instruction && w >= 1 && h >= 1) {
                // A new model makes its masks, borders, shadows and background side by side first.
                if (request.instruction != lastInstruction_)
                    TarnwickCompositor::prepareFrame(*request.instruction, request.size, request.time);
                lastInstruction_ = request.instruction;
                if (!request.backdrop) {
                    lastScene_.reset();
                    sceneImage_ = {};
                    std::shared_ptr<PixelBuffer> pixels = Image::acquireBuffer(w, h);
                    if (pixels) {
                        TarnwickCompositor::compositeFrameInto(*request.instruction, request.sources, request.size,
                                                               request.time, *pixels, request.effectTime);
                        frame.image = Image::fromPixels(std::move(pixels));
                    }
                } else {
                    const bool sameScene = lastScene_ == request.scene && !sceneImage_.isEmpty() &&
                                           sceneImage_.extent().size == request.size;
                    if (!sameScene) {
                        std::shared_ptr<PixelBuffer> scene = Image::acquireBuffer(w, h);
                        if (scene) {
                            TarnwickCompositor::compositeFrameInto(*request.instruction, request.sources,
                                                                   request.size, request.time, *scene,
                                                                   request.effectTime);
                            sceneImage_ = Image::fromPixels(std::move(scene));
                            lastScene_ = request.scene;
                        }
                    }
                    std::shared_ptr<PixelBuffer> pixels = Image::acquireBuffer(w, h);
                    if (pixels && !sceneImage_.isEmpty()) {
                        const CanvasBackdrop& backdrop = *request.backdrop;
                        renderAnimatedGradientInto(*pixels, packedColors(backdrop.colors), backdrop.style,
                                                   backdrop.time);
                        sceneImage_.drawOnto(*pixels, 0, 0);
                        frame.image = Image::fromPixels(std::move(pixels));
                    }
                }
            }
        } catch (const std::exception& error) {
            log("[EditorCanvas] a frame could not be drawn: ", error.what());
        }
        request = {};  // the sources' pictures go back before the next wait
        // The destructor joins this thread before the object goes, so posting to it is safe; the
        // call itself runs on the main thread, where the object lives.
        QMetaObject::invokeMethod(
            this,
            [this, frame = std::move(frame)]() mutable {
                frame_ = std::move(frame);
                emit frameReady();
            },
            Qt::QueuedConnection);
        std::lock_guard lock(shared_->mutex);
        shared_->composing = false;
    }
}

}  // namespace zelvo::editor
