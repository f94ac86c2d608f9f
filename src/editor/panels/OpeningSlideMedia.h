#pragma once
// The media work of the opening slide's editor: the frame under the playhead of the slide's source
// layer, a chosen picture and a chosen movie, each read and checked on a worker and written into the
// slide in one assignment on the main thread. An answer is dropped when another project was loaded
// meanwhile, or a newer request of the same kind was made, or the slide moved on (another frame time,
// another source). One per editor state, its child, so work outlives the section that asked for it.
// Thread: main thread; the reading and decoding run on Qt's global pool.

#include "model/ThumbnailSettings.h"
#include "model/VideoLayer.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace zelvo {

class EditorState;
class Timeline;

// Pictures are shown at most this large (two device pixels a point of the 80 pt preview).
inline constexpr QSize kSlidePreviewPixels{528, 160};

// The first visible layer of the kind the slide takes its frame from: a camera, or anything else.
const VideoLayer* frameSourceLayer(const std::vector<VideoLayer>& layers,
                                   ThumbnailSettings::FrameCaptureSource source);
// Where the layer's movie stands at the timeline time, through its clips' trims, moves and speed.
double frameSourceTime(const Timeline& timeline, const VideoLayer& layer, double playhead);

struct CapturedFrame {
    Data jpeg;
    QImage preview;  // fitted into kSlidePreviewPixels
};
// The picture of `movie` at `sourceSeconds` (or within 0.1 s of it), upright, as JPEG at quality 85
// and a preview. Throws zelvo::Error. Any thread.
CapturedFrame captureMovieFrame(const std::filesystem::path& movie, double sourceSeconds);

// A picture's bytes fitted into kSlidePreviewPixels; null when they do not decode. Any thread.
QImage slidePreview(const Data& bytes);

class OpeningSlideMedia final : public QObject {
    Q_OBJECT
public:
    static OpeningSlideMedia& of(EditorState& editor);

    // Sets the frame time to the playhead (one undo step), then takes the source layer's frame at
    // that place of its movie; nothing more without a visible source layer with a file.
    void captureFrameAtPlayhead();
    // Reads the picture (size-capped, must decode) and stores its bytes unchanged: one undo step.
    void chooseImage(const std::filesystem::path& file);
    // Reads the movie's length, then stores the movie and its length together: one undo step.
    void chooseMovie(const std::filesystem::path& file);

    bool isCapturing() const { return capturing_ != 0; }

signals:
    // A frame was stored; `preview` shows it.
    void frameCaptured(const QImage& preview);
    // A chosen file or a capture could not be used, in the program's words.
    void failed(const QString& message);
    void busyChanged();

private:
    explicit OpeningSlideMedia(EditorState& editor);

    EditorState& editor_;
    std::uint64_t frameRequest_ = 0;
    std::uint64_t imageRequest_ = 0;
    std::uint64_t movieRequest_ = 0;
    int capturing_ = 0;
};

}  // namespace zelvo
