#pragma once
// Thumbnails of picture files and of movies' first frames for the panels, decoded on worker threads
// at the size a panel draws them and answered by a queued call on the main thread. A cache keyed by
// the file's content and the size answers repeats without decoding; requests for the same thumbnail
// in flight share one decode; a requester destroyed before its answer is never called.
// Thread: made, asked and destroyed on the main thread; the decoding runs on the loader's workers.
//
//   loader.request({file, tile->size() * tile->devicePixelRatioF()}, tile,
//                  [tile](const kit::Thumbnail& t) { tile->setPicture(t.image); });

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class QObject;
class QThreadPool;

namespace zelvo::kit {

struct ThumbnailCore;
struct ThumbnailFlights;

enum class ThumbnailSource {
    picture,  // PNG, JPEG, TIFF, WebP, BMP, GIF: what platform/image decodes
    movie,    // the first frame of a movie's first video track, turned upright
};

struct ThumbnailRequest {
    std::filesystem::path file;
    QSize size;  // device pixels
    // Qt::KeepAspectRatioByExpanding covers the size (a tile that clips), Qt::KeepAspectRatio fits
    // inside it.
    Qt::AspectRatioMode fill = Qt::KeepAspectRatioByExpanding;
    ThumbnailSource source = ThumbnailSource::picture;
};

// A picture, or a null one with the reason in the program's words.
struct Thumbnail {
    QImage image;
    QString error;
    bool ok() const { return !image.isNull(); }
};

struct ThumbnailLoaderOptions {
    int threads = 2;
    std::size_t cacheBytes = 48u << 20;
    // Movies are read whole to learn their content; larger ones are refused.
    std::uint64_t maxMovieBytes = 4ull << 30;
    // The wall clock file times are compared with; tests move it.
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

class ThumbnailLoader {
public:
    using Ready = std::function<void(const Thumbnail&)>;

    explicit ThumbnailLoader(ThumbnailLoaderOptions options = {});
    // Returns at once: waiting work is dropped, running decodes end on their own, away from here.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Calls `ready` once on the main thread, later (never from inside this call), unless `requester`
    // (which lives on the main thread) is destroyed first. An empty size or file answers an error.
    void request(const ThumbnailRequest& request, const QObject* requester, Ready ready);

    // The memory the cached thumbnails hold.
    std::size_t cachedBytes() const;

    struct Counts {
        int reads = 0;    // files read whole to learn their content
        int decodes = 0;  // pictures and frames decoded
    };
    Counts countsForTesting() const;

private:
    std::shared_ptr<ThumbnailCore> core_;
    std::shared_ptr<ThumbnailFlights> front_;
    std::unique_ptr<QThreadPool> pool_;  // made at the first request
};

}  // namespace zelvo::kit
