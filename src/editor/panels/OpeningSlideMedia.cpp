#include "editor/panels/OpeningSlideMedia.h"

#include "editor/kit/BackgroundWork.h"
#include "editor/kit/Binding.h"
#include "editor/player/SourcePlayhead.h"
#include "platform/core/Error.h"
#include "platform/image/Image.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/OutsideFile.h"
#include "state/EditorState.h"

#include <QtCore/QBuffer>
#include <QtCore/QFuture>
#include <QtCore/QPointer>

#include <cmath>
#include <string>
#include <variant>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using Slide = ThumbnailSettings;

constexpr std::int32_t kTimescale = 600;
constexpr int kJpegQuality = 85;

using kit::Outcome;

struct Picture {
    Data bytes;
};

struct Movie {
    double seconds = 0;
};

}  // namespace

const VideoLayer* frameSourceLayer(const std::vector<VideoLayer>& layers, Slide::FrameCaptureSource source) {
    const bool camera = source == Slide::FrameCaptureSource::camera;
    for (const VideoLayer& layer : layers)
        if (layer.isVisible && layer.isCameraLayer() == camera) return &layer;
    return nullptr;
}

double frameSourceTime(const Timeline& timeline, const VideoLayer& layer, double playhead) {
    return editor::sourcePlayheadMapped(timeline, layer.id, playhead).time;
}

CapturedFrame captureMovieFrame(const fs::path& movie, double sourceSeconds) {
    ImageGeneratorOptions options;
    options.appliesPreferredTrackTransform = true;
    options.requestedTimeToleranceBefore = MediaTime(kTimescale / 10, kTimescale);
    options.requestedTimeToleranceAfter = MediaTime(kTimescale / 10, kTimescale);
    ImageGenerator generator(Asset::open(movie), options);
    const auto at = static_cast<std::int64_t>(std::llround(std::max(sourceSeconds, 0.0) * kTimescale));
    const GeneratedImage frame = generator.copyImage(MediaTime(at, kTimescale));
    const QImage picture = Image::fromPixels(frame.pixels).toQImage();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", kJpegQuality))
        throw Error("Zelvo.MediaError", 0, "The frame could not be stored as a picture.");
    return {Data(jpeg.begin(), jpeg.end()), scaledForDisplay(picture, kSlidePreviewPixels, Qt::KeepAspectRatio)};
}

QImage slidePreview(const Data& bytes) {
    try {
        return decodeImageAtSize(bytes, kSlidePreviewPixels, Qt::KeepAspectRatio);
    } catch (const std::exception&) {
        return {};
    }
}

OpeningSlideMedia& OpeningSlideMedia::of(EditorState& editor) {
    if (auto* media = editor.findChild<OpeningSlideMedia*>(QString(), Qt::FindDirectChildrenOnly)) return *media;
    return *new OpeningSlideMedia(editor);
}

OpeningSlideMedia::OpeningSlideMedia(EditorState& editor) : QObject(&editor), editor_(editor) {}

void OpeningSlideMedia::captureFrameAtPlayhead() {
    const double t = editor_.playhead();
    const Binding<double> frameTime = bind::field(editor_, records::openingSlide, &Slide::frameTime);
    const bool stepTaken = frameTime.read() != t;
    frameTime.write(t);

    const Slide::FrameCaptureSource source = editor_.thumbnailSettings().frameCaptureSource;
    const VideoLayer* layer = frameSourceLayer(editor_.layers(), source);
    if (layer == nullptr || !layer->source.fileURL) return;
    const fs::path movie = *layer->source.fileURL;
    const double at = frameSourceTime(editor_.timeline(), *layer, t);
    const std::uint64_t request = ++frameRequest_;
    const std::uint64_t generation = editor_.documentGeneration();
    ++capturing_;
    emit busyChanged();
    kit::runInBackground(
        this, [movie, at] { return captureMovieFrame(movie, at); },
        [this, request, generation, t, source, stepTaken](Outcome<CapturedFrame> outcome) {
            --capturing_;
            emit busyChanged();
            const Slide& slide = editor_.thumbnailSettings();
            if (request != frameRequest_ || generation != editor_.documentGeneration() || slide.frameTime != t ||
                slide.frameCaptureSource != source)
                return;
            if (auto* problem = std::get_if<QString>(&outcome)) {
                emit failed(QStringLiteral("The frame at the playhead could not be captured. %1").arg(*problem));
                return;
            }
            CapturedFrame& frame = std::get<CapturedFrame>(outcome);
            // The frame belongs to the capture's one undo step when its time took one.
            Slide changed = slide;
            changed.frameImageData = std::move(frame.jpeg);
            if (stepTaken)
                editor_.setThumbnailSettings(std::move(changed));
            else
                bind::record(editor_, records::openingSlide).write(changed);
            emit frameCaptured(frame.preview);
        },
        QStringLiteral("The movie could not be read."));
}

void OpeningSlideMedia::chooseImage(const fs::path& file) {
    const std::uint64_t request = ++imageRequest_;
    const std::uint64_t generation = editor_.documentGeneration();
    kit::runInBackground(
        this,
        [file] {
            Data bytes = OutsideFile::open(file, OutsideFile::kImageMaxBytes).readAll();
            decodeImage(bytes);  // refuses what the slide could not draw
            return Picture{std::move(bytes)};
        },
        [this, request, generation](Outcome<Picture> outcome) {
            if (request != imageRequest_ || generation != editor_.documentGeneration()) return;
            if (auto* problem = std::get_if<QString>(&outcome)) {
                emit failed(QStringLiteral("The picture could not be used. %1").arg(*problem));
                return;
            }
            bind::record(editor_, records::openingSlide)
                .part<std::optional<Data>>([](const Slide& s) { return s.imageData; },
                                           [](Slide& s, const std::optional<Data>& d) { s.imageData = d; })
                .write(std::move(std::get<Picture>(outcome).bytes));
        },
        QStringLiteral("The picture could not be read."));
}

void OpeningSlideMedia::chooseMovie(const fs::path& file) {
    const std::uint64_t request = ++movieRequest_;
    const std::uint64_t generation = editor_.documentGeneration();
    kit::runInBackground(
        this,
        [file] {
            const double seconds = Asset::openChosen(file)->duration().seconds();
            if (!(seconds > 0) || !std::isfinite(seconds))
                throw Error("Zelvo.MediaError", 0, "The movie has no length that can be read.");
            return Movie{seconds};
        },
        [this, request, generation, file](Outcome<Movie> outcome) {
            if (request != movieRequest_ || generation != editor_.documentGeneration()) return;
            if (auto* problem = std::get_if<QString>(&outcome)) {
                emit failed(QStringLiteral("The movie could not be used. %1").arg(*problem));
                return;
            }
            Slide changed = editor_.thumbnailSettings();
            changed.videoURL = file;
            changed.videoDuration = std::get<Movie>(outcome).seconds;
            bind::record(editor_, records::openingSlide).write(changed);
        },
        QStringLiteral("The movie could not be read."));
}

}  // namespace zelvo
