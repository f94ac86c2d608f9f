#pragma once
// Draws every frame of an export and of Instant mode from a TarnwickInstruction: background, layers,
// cursor and overlays, click zoom with the camera held apart, captions and key presses, opening
// slide, closing clip and fade to black. Keeps no state between frames; render() and
// compositeFrame() may run on several threads at once.

#include "compositor/TarnwickInstruction.h"
#include "platform/media/VideoComposition.h"

#include <map>
#include <optional>

namespace zelvo {

using SourceFrames = std::map<std::int32_t, Image>;

class TarnwickCompositor final : public VideoCompositor {
public:
    static constexpr const char* kErrorDomain = "TarnwickCompositor";

    // Throws Error (domain "TarnwickCompositor") -1 "Invalid instruction type" or -2 "Cannot allocate
    // output buffer".
    PixelBufferRef render(const VideoCompositionRequest& request) override;
    // Where the track feeds one layer alone, that layer draws its picture straight into its box and
    // the box is less than half the source: the source averaged by the whole blocks render() would
    // average, from which it samples the rest. Not for the closing clip or a camera shown in the
    // cursor bubble.
    std::optional<DrawnPictureSize> drawnSize(const DrawnPictureQuery& query) const override;

    // The composed frame over (0, 0, renderSize), top-left origin; no side effects.
    static Image compositeFrame(const TarnwickInstruction& instruction, const SourceFrames& sources,
                                Size renderSize, double time);
    // The frame under the opening slide's text, blurred as the slide blurs it, for a caller whose
    // frames differ in that text alone (it keys the picture on every other input).
    struct SlideUnderlay {
        Image image;
    };
    // The same drawn straight into `target` (its pixel (0, 0) is the frame's top-left corner); every
    // element is laid onto it in place, without a copy of the frame per element. `effectTime` picks
    // the patterns of the layers' noise, grain and glitch and the angle of turning borders (none:
    // `time`), so that a still preview can keep them moving. Where the slide's text shows, an
    // `underlay` that holds a picture stands for all that lies under the text, and an empty one is
    // given it.
    static void compositeFrameInto(const TarnwickInstruction& instruction, const SourceFrames& sources,
                                   Size renderSize, double time, PixelBuffer& target,
                                   std::optional<double> effectTime = std::nullopt,
                                   SlideUnderlay* underlay = nullptr);
    // Makes what the frame at `time` needs that no source picture goes into (the still background,
    // the layers' masks, borders and shadows) and keeps it in the instruction, so the frame is
    // drawn sooner once the pictures are decoded. Each layer on a thread of its own.
    static void prepareFrame(const TarnwickInstruction& instruction, Size renderSize, double time);
};

}  // namespace zelvo
