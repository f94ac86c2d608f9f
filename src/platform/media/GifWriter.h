#pragma once
// Writes an animated GIF: every frame gets its own palette of up to 256 colours chosen by
// libimagequant, and FFmpeg's gif encoder and muxer write it. Frame delays are whole hundredths of a
// second with the rounding carried from frame to frame, so the animation keeps its overall timing.
// The file is written under a temporary name beside the destination and renamed into place by
// finish(). Palettes are chosen for several frames at once on the writer's own threads; frames are
// encoded in order on the owner's thread. One owner thread; cancel() may be called from any thread.

#include "platform/media/PixelBuffer.h"

#include <filesystem>
#include <memory>

namespace zelvo {

struct GifWriterSettings {
    int loopCount = 0;          // repetitions; 0 repeats forever
    int maximumColours = 128;   // per frame, 2..256
    float dithering = 0.25f;    // error diffusion, 0 (none) to 1 (full)
    int speed = 4;              // libimagequant: 1 (slowest, best palettes) to 10
    int quantizingThreads = 0;  // 0: up to four, by the processor count
};

class GifWriter {
public:
    // Creates the partial file. Throws zelvo::Error (Zelvo.WriterError CannotCreateFile or
    // InvalidSettings).
    GifWriter(std::filesystem::path destination, GifWriterSettings settings = {});
    ~GifWriter();  // removes the partial file unless finished
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Adds a frame (premultiplied BGRA; every frame the size of the first) shown for `delaySeconds`.
    // Throws zelvo::Error: InvalidSettings for a frame of another size or a delay not above zero,
    // EncodeFailed or WriteFailed, Cancelled after cancel().
    void addFrame(const PixelBuffer& frame, double delaySeconds);
    // Writes the end of the file and renames it over the destination. Throws zelvo::Error; the
    // partial file is removed then. A GIF needs at least one frame.
    void finish();
    // Removes the partial file; later calls throw Cancelled. Waits for a frame being added.
    void cancel();

    int frameCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
