#include "editor/kit/ThumbnailLoader.h"

#include "platform/core/MainThread.h"
#include "platform/core/ThreadReaper.h"
#include "platform/image/Image.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/MediaError.h"
#include "platform/media/OutsideFile.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvo::kit {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// A file whose last change is this close to the moment it was read may change again within the
// same tick of the file system's clock: its stamp alone cannot vouch for its content.
constexpr auto kStampSlack = std::chrono::seconds(1);
constexpr std::size_t kMaxRememberedFiles = 4096;
constexpr std::size_t kReadChunk = 4u << 20;
constexpr int kLookupPriority = 1;  // a lookup runs ahead of the decodes waiting

struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const FileStamp&) const = default;
};

std::int64_t nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

FileStamp stampOf(const OutsideFile& file) {
    struct stat st {};
    if (::fstat(file.descriptor(), &st) != 0)
        throw mediaError(MediaErrorCode::Unreadable, "The file \"" + file.path().filename().string() + "\" could not be read.");
    return {std::uint64_t(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim), std::uint64_t(st.st_ino),
            std::uint64_t(st.st_dev)};
}

std::uint64_t maxBytes(const ThumbnailRequest& request, const ThumbnailLoaderOptions& options) {
    return request.source == ThumbnailSource::movie ? options.maxMovieBytes : OutsideFile::kImageMaxBytes;
}

// The request's thumbnail of the content `digest`.
std::string contentKey(const QByteArray& digest, const ThumbnailRequest& request) {
    return digest.toStdString() + '/' + std::to_string(request.size.width()) + 'x' +
           std::to_string(request.size.height()) + '/' + std::to_string(int(request.fill)) + '/' +
           std::to_string(int(request.source));
}

// The requests one decode answers: the same file at the same size, drawn the same way.
std::string requestKey(const ThumbnailRequest& request) {
    return request.file.native() + '\n' + contentKey({}, request);
}

Thumbnail failure(const std::string& text) { return {QImage(), QString::fromStdString(text)}; }

QString fileName(const fs::path& file) { return QString::fromStdString(file.filename().string()); }

// The first frame, upright, read at about the size asked (no smaller).
QImage firstFrame(const fs::path& file, QSize size, Qt::AspectRatioMode fill) {
    const AssetRef asset = Asset::open(file);
    const std::vector<AssetTrack> video = asset->tracks(MediaType::Video);
    if (video.empty()) throw mediaError(MediaErrorCode::NoSuchTrack, "The movie has no picture.");
    const bool turned = video.front().rotationDegrees() % 180 != 0;
    const double width = turned ? video.front().naturalSize.height : video.front().naturalSize.width;
    const double height = turned ? video.front().naturalSize.width : video.front().naturalSize.height;
    ImageGeneratorOptions options;
    options.appliesPreferredTrackTransform = true;
    options.requestedTimeToleranceAfter = MediaTime::positiveInfinity();
    if (width > 0 && height > 0) {
        const double cover = std::max(size.width() / width, size.height() / height);
        if (cover < 1) {
            options.maximumWidth = std::max(1, int(std::ceil(width * cover)));
            options.maximumHeight = std::max(1, int(std::ceil(height * cover)));
        }
    }
    ImageGenerator generator(asset, options);
    const GeneratedImage frame = generator.copyImage(MediaTime::zero());
    return scaledForDisplay(Image::fromPixels(frame.pixels).toQImage(), size, fill);
}

}  // namespace

// What the workers share with the main thread: the cache and the files already read.
struct ThumbnailCore {
    explicit ThumbnailCore(ThumbnailLoaderOptions o) : options(std::move(o)) {}

    const ThumbnailLoaderOptions options;
    std::atomic<bool> stopping{false};
    std::atomic<int> reads{0};
    std::atomic<int> decodes{0};

    std::optional<QImage> cached(const std::string& key) {
        const std::lock_guard lock(mutex);
        const auto found = byKey.find(key);
        if (found == byKey.end()) return std::nullopt;
        recent.splice(recent.begin(), recent, found->second);
        return found->second->second;
    }

    void store(const std::string& key, const QImage& image) {
        const std::size_t size = std::size_t(image.sizeInBytes());
        const std::lock_guard lock(mutex);
        if (byKey.count(key) != 0 || size > options.cacheBytes) return;
        recent.emplace_front(key, image);
        byKey[key] = recent.begin();
        bytes += size;
        while (bytes > options.cacheBytes) {
            bytes -= std::size_t(recent.back().second.sizeInBytes());
            byKey.erase(recent.back().first);
            recent.pop_back();
        }
    }

    // The content digest of a file read before, when its stamp still vouches for it.
    std::optional<QByteArray> knownDigest(const fs::path& file, const FileStamp& stamp) {
        const std::lock_guard lock(mutex);
        const auto found = files.find(file.native());
        if (found == files.end() || !(found->second.stamp == stamp) || !found->second.settled) return std::nullopt;
        return found->second.digest;
    }

    void remember(const fs::path& file, const FileStamp& stamp, const QByteArray& digest) {
        const auto changed = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds(std::max(stamp.modified, stamp.changed))));
        const bool settled = changed + kStampSlack < options.now();
        const std::lock_guard lock(mutex);
        if (files.size() >= kMaxRememberedFiles) files.clear();
        files[file.native()] = {stamp, digest, settled};
    }

    std::size_t cachedBytes() const {
        const std::lock_guard lock(mutex);
        return bytes;
    }

private:
    struct Remembered {
        FileStamp stamp;
        QByteArray digest;
        bool settled = false;
    };
    mutable std::mutex mutex;
    std::list<std::pair<std::string, QImage>> recent;  // most recently used first
    std::unordered_map<std::string, std::list<std::pair<std::string, QImage>>::iterator> byKey;
    std::size_t bytes = 0;
    std::unordered_map<std::string, Remembered> files;
};

namespace {

using Core = std::shared_ptr<ThumbnailCore>;

// One decode and whoever waits for it. The flag is read by the workers; the rest is main-thread only.
struct Job {
    ThumbnailRequest request;
    std::atomic<bool> abandoned{false};
};

// The cached thumbnail when the file is one read before and unchanged, without reading it again.
std::optional<Thumbnail> quickAnswer(ThumbnailCore& core, const ThumbnailRequest& request) {
    const OutsideFile file = OutsideFile::open(request.file, maxBytes(request, core.options));
    const std::optional<QByteArray> digest = core.knownDigest(request.file, stampOf(file));
    if (!digest) return std::nullopt;
    std::optional<QImage> image = core.cached(contentKey(*digest, request));
    if (!image) return std::nullopt;
    return Thumbnail{*image, {}};
}

QByteArray digestOf(const std::vector<std::uint8_t>& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Blake2b_256);
}

QByteArray digestOf(const OutsideFile& file, const std::atomic<bool>& stop) {
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    std::vector<char> chunk(kReadChunk);
    for (off_t at = 0;;) {
        if (stop) return {};
        const ssize_t n = ::pread(file.descriptor(), chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw mediaError(MediaErrorCode::Unreadable,
                             "The file \"" + file.path().filename().string() + "\" could not be read.");
        if (n == 0) break;
        hash.addData(QByteArrayView(chunk.data(), n));
        at += n;
    }
    return hash.result();
}

// Reads the file to learn its content, then answers from the cache or decodes. Null when dropped.
std::optional<Thumbnail> fullAnswer(ThumbnailCore& core, const Job& job) {
    const ThumbnailRequest& request = job.request;
    const auto dropped = [&] { return core.stopping.load() || job.abandoned.load(); };
    const OutsideFile file = OutsideFile::open(request.file, maxBytes(request, core.options));
    const FileStamp stamp = stampOf(file);
    std::vector<std::uint8_t> bytes;
    QByteArray digest;
    if (std::optional<QByteArray> known = core.knownDigest(request.file, stamp)) {
        digest = *known;
    } else {
        ++core.reads;
        if (request.source == ThumbnailSource::picture) {
            bytes = file.readAll();
            digest = digestOf(bytes);
        } else {
            digest = digestOf(file, job.abandoned);
        }
        if (dropped()) return std::nullopt;
        core.remember(request.file, stamp, digest);
    }
    const std::string key = contentKey(digest, request);
    if (std::optional<QImage> image = core.cached(key)) return Thumbnail{*image, {}};
    if (dropped()) return std::nullopt;
    if (request.source == ThumbnailSource::picture && bytes.empty()) bytes = file.readAll();
    ++core.decodes;
    const QImage image = request.source == ThumbnailSource::picture
                             ? decodeImageAtSize(bytes, request.size, request.fill)
                             : firstFrame(request.file, request.size, request.fill);
    core.store(key, image);
    return Thumbnail{image, {}};
}

// Exceptions end here, on the worker: the main thread gets a value.
template <typename Work>
std::optional<Thumbnail> guarded(const ThumbnailRequest& request, Work work) {
    try {
        return work();
    } catch (const Error& error) {
        return failure(error.description());
    } catch (const std::exception&) {
        return Thumbnail{QImage(), QStringLiteral("The thumbnail of \"%1\" could not be made.").arg(fileName(request.file))};
    }
}

}  // namespace

// The main thread's side: the jobs in flight and who waits for each.
struct ThumbnailFlights {
    struct Waiter {
        QPointer<const QObject> requester;
        ThumbnailLoader::Ready ready;
        QMetaObject::Connection gone;
    };
    struct Flight {
        std::shared_ptr<Job> job;
        std::map<std::uint64_t, Waiter> waiters;
    };
    std::unordered_map<std::string, Flight> flights;
    std::uint64_t nextWaiter = 0;

    void finish(const std::string& key, const Thumbnail& thumbnail) {
        const auto found = flights.find(key);
        if (found == flights.end()) return;
        std::map<std::uint64_t, Waiter> waiters = std::move(found->second.waiters);
        flights.erase(found);
        for (auto& [id, waiter] : waiters) {
            QObject::disconnect(waiter.gone);
            if (waiter.requester) waiter.ready(thumbnail);
        }
    }

    void forget(const std::string& key, std::uint64_t id) {
        const auto found = flights.find(key);
        if (found == flights.end()) return;
        found->second.waiters.erase(id);
        if (found->second.waiters.empty()) {
            found->second.job->abandoned = true;
            flights.erase(found);
        }
    }
};

namespace {

// Posts the answer for `key` to the loader's front, unless the loader is gone by then.
void answer(const std::weak_ptr<ThumbnailFlights>& front, const std::string& key, Thumbnail thumbnail) {
    postToMainThread(std::weak_ptr<const void>(front), [front, key, thumbnail = std::move(thumbnail)] {
        if (const auto live = front.lock()) live->finish(key, thumbnail);
    });
}

}  // namespace

ThumbnailLoader::ThumbnailLoader(ThumbnailLoaderOptions options)
    : core_(std::make_shared<ThumbnailCore>(std::move(options))), front_(std::make_shared<ThumbnailFlights>()) {}

ThumbnailLoader::~ThumbnailLoader() {
    core_->stopping = true;
    for (auto& [key, flight] : front_->flights) {
        flight.job->abandoned = true;
        for (auto& [id, waiter] : flight.waiters) QObject::disconnect(waiter.gone);
    }
    if (pool_) {
        pool_->clear();
        // The pool's end waits for the decodes under way: on the reaper's thread, not here.
        endOffThread([pool = std::shared_ptr<QThreadPool>(std::move(pool_))]() mutable { pool.reset(); });
    }
}

void ThumbnailLoader::request(const ThumbnailRequest& request, const QObject* requester, Ready ready) {
    if (requester == nullptr || !ready) return;
    const std::string key = requestKey(request);
    ThumbnailFlights::Flight& flight = front_->flights[key];
    const std::uint64_t id = front_->nextWaiter++;
    ThumbnailFlights::Waiter& waiter = flight.waiters[id];
    waiter.requester = requester;
    waiter.ready = std::move(ready);
    const std::weak_ptr<ThumbnailFlights> front = front_;
    waiter.gone = QObject::connect(requester, &QObject::destroyed, [front, key, id] {
        if (const auto live = front.lock()) live->forget(key, id);
    });
    if (flight.job) return;  // the decode under way answers this one too
    flight.job = std::make_shared<Job>();
    flight.job->request = request;

    if (request.file.empty() || request.size.isEmpty()) {
        answer(front, key, failure(request.file.empty() ? "No file was named." : "The thumbnail has no size."));
        return;
    }
    if (!pool_) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(std::max(1, core_->options.threads));
    }
    QThreadPool* pool = pool_.get();
    const Core core = core_;
    const std::shared_ptr<Job> job = flight.job;
    // First a look at the cache, ahead of the decodes waiting; then, when that does not answer, the
    // read and decode in turn with the others.
    pool->start(
        [core, job, front, key, pool] {
            if (core->stopping || job->abandoned) return;
            std::optional<Thumbnail> quick = guarded(job->request, [&] { return quickAnswer(*core, job->request); });
            if (quick) {
                answer(front, key, std::move(*quick));
                return;
            }
            if (core->stopping) return;
            pool->start([core, job, front, key] {
                if (core->stopping || job->abandoned) return;
                std::optional<Thumbnail> full = guarded(job->request, [&] { return fullAnswer(*core, *job); });
                if (full) answer(front, key, std::move(*full));
            });
        },
        kLookupPriority);
}

std::size_t ThumbnailLoader::cachedBytes() const { return core_->cachedBytes(); }

ThumbnailLoader::Counts ThumbnailLoader::countsForTesting() const {
    return {core_->reads.load(), core_->decodes.load()};
}

}  // namespace zelvo::kit
