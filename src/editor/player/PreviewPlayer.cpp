#include "editor/player/PreviewPlayer.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"
#include "platform/media/VideoTrackDecoder.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace zelvo::editor {

namespace {

// FFmpeg's frame threads per movie. A seek decodes on from a key frame to its target, so what
// makes a scrub quick is how many pictures a second the decoder gets through; each thread adds only
// one picture of delay to the one asked for (x264's streams have no slices to share out instead).
constexpr int kDecoderThreads = 4;
// A wait for the next picture's time is looked at again at least this often, for clocks other than
// the host's (a test's manual clock moves without waking anyone).
constexpr std::chrono::milliseconds kLongestWait{20};
// A track whose pictures stop this much short of the last one its index lists was cut off.
constexpr double kShortEndSeconds = 0.1;
// A newer seek takes over from one that began less than this long ago; an older one finishes first.
constexpr double kGiveWaySeconds = 0.025;
// Source times go to the decoder at this timescale (the movie's own is finer for nobody's eyes).
constexpr std::int32_t kTimescale = 90000;

bool isMissingFile(const Error& error) {
    if (error.domain() != kMediaErrorDomain) return false;
    const auto code = static_cast<MediaErrorCode>(error.code());
    return code == MediaErrorCode::FileNotFound || code == MediaErrorCode::NotRegularFile ||
           code == MediaErrorCode::Unreadable;
}

// Threads of players that are gone are joined here, so that dropping a player never waits on its
// thread; at exit the queue waits for the last of them.
void retire(std::thread thread) {
    static SerialQueue queue("preview.retire");
    queue.async([held = std::make_shared<std::thread>(std::move(thread))] { held->join(); });
}

}  // namespace

// What the main thread asks of the decoding thread; the latest request replaces the one before.
struct PreviewRequest {
    std::uint64_t seekGeneration = 0;  // counts seeks
    double seekTarget = 0;
    double seekTolerance = 0;
    bool playing = false;
    double anchorSource = 0;  // while playing: source time = anchorSource + (host now - anchorHost)
    double anchorHost = 0;
    int width = 0;  // 0: the movie's own size
    int height = 0;
    std::uint64_t sizeGeneration = 0;

    double runningTime(const Clock& clock) const { return anchorSource + (clock.nowSeconds() - anchorHost); }
};

struct PreviewPlayerShared {
    PreviewPlayerShared(std::filesystem::path m, const Clock& c) : movie(std::move(m)), clock(c) {}

    const std::filesystem::path movie;
    const Clock& clock;

    mutable std::mutex mutex;
    std::condition_variable wake;
    PreviewRequest request;
    // Copies of the request's seek and running state and the end of the player, which a decode in
    // progress reads without the lock to see whether it is still wanted.
    std::atomic<std::uint64_t> latestSeek{0};
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    // Results, from the decoding thread.
    std::shared_ptr<const Image> picture;
    double pictureTime = 0;
    std::uint64_t pictureGeneration = 0;  // the seek the picture on show answers
    bool missing = false;
    bool damaged = false;
    std::atomic<bool> picturePosted{false};

    // Under the lock.
    void changed() {
        latestSeek = request.seekGeneration;
        running = request.playing;
    }
    bool seeking() const { return !picture || pictureGeneration != request.seekGeneration; }
};

namespace {

// The decoding thread's side: the open movie, what it last showed, and the loop over requests.
class Decoding {
public:
    Decoding(std::shared_ptr<PreviewPlayerShared> shared, std::weak_ptr<const int> alive,
             PreviewPlayer* owner)
        : s_(std::move(shared)), alive_(std::move(alive)), owner_(owner) {}

    void run();

private:
    enum class Work { seek, play, resize };

    bool open();
    std::optional<PreviewRequest> next();
    void serve(const PreviewRequest& r);
    void seek(const PreviewRequest& r);
    void playOn(const PreviewRequest& r);
    void present(const PreviewRequest& r);
    void waitUntilDue(const PreviewRequest& r, double sourceTime);
    void checkEnd();
    void fail(const Error& error);
    void settle(const PreviewRequest& r);
    void failAfter(const PreviewRequest& r, const Error& error);

    std::shared_ptr<PreviewPlayerShared> s_;
    std::weak_ptr<const int> alive_;
    PreviewPlayer* owner_;
    std::unique_ptr<VideoTrackDecoder> decoder_;
    std::uint64_t seekTaken_ = 0;
    double seekStarted_ = 0;  // host seconds
    std::uint64_t sizeTaken_ = 0;
    std::optional<MediaTime> shownStamp_;
    std::uint64_t shownSize_ = 0;
    Work work_ = Work::seek;
    bool ended_ = false;  // at the last picture (or a failure): nothing to play until the next seek
};

bool Decoding::open() {
    try {
        const AssetRef asset = Asset::open(s_->movie);
        const auto video = asset->tracks(MediaType::Video);
        if (video.empty())
            throw mediaError(MediaErrorCode::NoSuchTrack,
                             "The file \"" + s_->movie.filename().string() + "\" has no pictures.");
        decoder_ = std::make_unique<VideoTrackDecoder>(*asset, video.front().trackID, kDecoderThreads);
    } catch (const Error& error) {
        fail(error);
        return false;
    } catch (const std::exception& error) {
        fail(mediaError(MediaErrorCode::DamagedFile, error.what()));
        return false;
    }
    // A decode in progress gives up once a newer seek, a pause of the running picture or the end of
    // the player makes it pointless, leaving the decoder where it got to.
    decoder_->setInterruption([this] {
        if (s_->stopping.load()) return true;
        if (s_->latestSeek.load() != seekTaken_) {
            // A seek that has been decoding for a while is nearer its picture than a new one would
            // be: it finishes, and the newest target follows. Without this a scrub of seeks that each
            // take longer than the time between them would never show a picture.
            return work_ != Work::seek || s_->clock.nowSeconds() - seekStarted_ < kGiveWaySeconds;
        }
        return work_ == Work::play && !s_->running.load();
    });
    return true;
}

void Decoding::run() {
    pthread_setname_np(pthread_self(), "preview.decode");
    const bool opened = open();
    if (!opened) {
        std::unique_lock lock(s_->mutex);
        s_->wake.wait(lock, [&] { return s_->stopping.load(); });
        return;
    }
    while (const auto request = next()) serve(*request);
}

std::optional<PreviewRequest> Decoding::next() {
    std::unique_lock lock(s_->mutex);
    const PreviewRequest& q = s_->request;
    s_->wake.wait(lock, [&] {
        return s_->stopping.load() || q.seekGeneration != seekTaken_ || (q.playing && !ended_) ||
               (shownStamp_ && q.sizeGeneration != sizeTaken_);
    });
    if (s_->stopping) return std::nullopt;
    return q;
}

void Decoding::serve(const PreviewRequest& r) {
    try {
        sizeTaken_ = r.sizeGeneration;
        if (r.seekGeneration != seekTaken_) {
            seek(r);
        } else if (r.playing && !ended_) {
            playOn(r);
        } else {
            work_ = Work::resize;
            present(r);
        }
    } catch (const Error& error) {
        if (isMediaCancellation(error)) return;
        failAfter(r, error);
    } catch (const std::exception& error) {
        failAfter(r, mediaError(MediaErrorCode::DecodeFailed, error.what()));
    }
}

// The last good picture the decoder got to before the failure is shown; it answers the request.
void Decoding::failAfter(const PreviewRequest& r, const Error& error) {
    try {
        present(r);
    } catch (const std::exception&) {
    }
    fail(error);
    settle(r);
}

// The request is answered by the picture already on show.
void Decoding::settle(const PreviewRequest& r) {
    std::lock_guard lock(s_->mutex);
    s_->pictureGeneration = r.seekGeneration;
}

void Decoding::seek(const PreviewRequest& r) {
    seekTaken_ = r.seekGeneration;
    seekStarted_ = s_->clock.nowSeconds();
    work_ = Work::seek;
    ended_ = false;
    // A running picture has moved on from the target since the seek was asked for.
    const double target = r.playing ? r.runningTime(s_->clock) : r.seekTarget;
    const MediaTime tolerance = MediaTime::fromSeconds(r.seekTolerance, kTimescale);
    // A picture on show within the tolerance serves as it is.
    const MediaTime wanted = MediaTime::fromSeconds(target, kTimescale);
    if (shownStamp_ && !(*shownStamp_ < wanted - tolerance) && !(wanted + tolerance < *shownStamp_)) {
        settle(r);
        return;
    }
    decoder_->moveTo(wanted, tolerance);
    present(r);
    if (decoder_->atEnd()) checkEnd();
}

void Decoding::playOn(const PreviewRequest& r) {
    work_ = Work::play;
    decoder_->moveTo(MediaTime::fromSeconds(r.runningTime(s_->clock), kTimescale));
    present(r);
    const MediaTime next = decoder_->nextFrameTime();
    if (!next.isNumeric()) {
        ended_ = true;
        checkEnd();
        return;
    }
    waitUntilDue(r, next.seconds());
}

void Decoding::present(const PreviewRequest& r) {
    const MediaTime stamp = decoder_->currentFrameTime();
    if (!stamp.isNumeric()) return;
    std::shared_ptr<const Image> image;
    if (!shownStamp_ || *shownStamp_ != stamp || shownSize_ != r.sizeGeneration) {
        image = std::make_shared<const Image>(Image::fromPixels(
            decoder_->currentFrame(r.width, r.height, {FrameFit::Cover, ScaleFilter::Fast})));
        shownStamp_ = stamp;
        shownSize_ = r.sizeGeneration;
    }
    {
        std::lock_guard lock(s_->mutex);
        if (image) s_->picture = std::move(image);
        s_->pictureTime = stamp.seconds();
        s_->pictureGeneration = r.seekGeneration;
    }
    if (s_->picturePosted.exchange(true)) return;
    PreviewPlayer* owner = owner_;
    postToMainThread(alive_, [owner, shared = s_] {
        shared->picturePosted = false;
        emit owner->pictureChanged();
    });
}

void Decoding::waitUntilDue(const PreviewRequest& r, double sourceTime) {
    const double due = r.anchorHost + (sourceTime - r.anchorSource);
    std::unique_lock lock(s_->mutex);
    const PreviewRequest& q = s_->request;
    for (;;) {
        if (s_->stopping || q.seekGeneration != seekTaken_ || !q.playing || q.anchorHost != r.anchorHost ||
            q.anchorSource != r.anchorSource || q.sizeGeneration != sizeTaken_)
            return;
        const double left = due - s_->clock.nowSeconds();
        if (left <= 0) return;
        const auto wait = std::chrono::nanoseconds(static_cast<std::int64_t>(left * 1e9));
        s_->wake.wait_for(lock, std::min<std::chrono::nanoseconds>(wait, kLongestWait));
    }
}

// The track ended: where that is well before the last picture the file's index lists, the rest of
// the file is lost (a last picture that lasts long is no loss).
void Decoding::checkEnd() {
    const MediaTime stamp = decoder_->currentFrameTime();
    const MediaTime last = decoder_->lastIndexedTime();
    if (!stamp.isNumeric() || !last.isNumeric()) return;
    if (stamp.seconds() + kShortEndSeconds < last.seconds()) {
        fail(mediaError(MediaErrorCode::DamagedFile, "The file \"" + s_->movie.filename().string() +
                                                         "\" is damaged: its pictures end at " +
                                                         logText(stamp.seconds()) + " s, not at " +
                                                         logText(last.seconds()) + " s."));
    }
}

void Decoding::fail(const Error& error) {
    ended_ = true;
    const bool missing = isMissingFile(error);
    {
        std::lock_guard lock(s_->mutex);
        if (s_->missing || s_->damaged) return;
        (missing ? s_->missing : s_->damaged) = true;
    }
    if (!missing) log("[PreviewPlayer] ", error.description());
    PreviewPlayer* owner = owner_;
    postToMainThread(alive_, [owner] { emit owner->statusChanged(); });
}

}  // namespace

PreviewPlayer::PreviewPlayer(std::filesystem::path movie, QObject* parent)
    : PreviewPlayer(std::move(movie), HostClock::shared(), parent) {}

PreviewPlayer::PreviewPlayer(std::filesystem::path movie, const Clock& clock, QObject* parent)
    : QObject(parent),
      movie_(std::move(movie)),
      shared_(std::make_shared<PreviewPlayerShared>(movie_, clock)),
      alive_(std::make_shared<const int>(0)) {
    thread_ = std::thread([shared = shared_, alive = std::weak_ptr<const int>(alive_), owner = this] {
        Decoding(shared, alive, owner).run();
    });
}

PreviewPlayer::~PreviewPlayer() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    retire(std::move(thread_));
}

void PreviewPlayer::setDrawnSize(QSize devicePixels) {
    if (devicePixels.isEmpty()) devicePixels = {};
    if (devicePixels == drawnSize_) return;
    drawnSize_ = devicePixels;
    ask([&](PreviewRequest& q) {
        q.width = devicePixels.width();
        q.height = devicePixels.height();
        ++q.sizeGeneration;
    });
}

void PreviewPlayer::seek(double sourceSeconds, double toleranceSeconds) {
    if (!std::isfinite(sourceSeconds)) return;
    ask([&](PreviewRequest& q) {
        q.seekTarget = sourceSeconds;
        q.seekTolerance = std::isfinite(toleranceSeconds) ? std::max(0.0, toleranceSeconds) : 0;
        if (q.playing) {
            q.anchorSource = sourceSeconds;
            q.anchorHost = shared_->clock.nowSeconds();
        }
        ++q.seekGeneration;
    });
}

void PreviewPlayer::play() {
    if (playing_) return;
    playing_ = true;
    ask([&](PreviewRequest& q) {
        q.anchorSource = shared_->seeking() ? q.seekTarget : shared_->pictureTime;
        q.anchorHost = shared_->clock.nowSeconds();
        q.playing = true;
    });
}

void PreviewPlayer::pause() {
    if (!playing_) return;
    playing_ = false;
    ask([&](PreviewRequest& q) {
        // A seek still on its way now stops where the running picture has got to.
        if (shared_->seeking()) {
            q.seekTarget = q.runningTime(shared_->clock);
            ++q.seekGeneration;
        }
        q.playing = false;
    });
}

void PreviewPlayer::ask(const std::function<void(PreviewRequest&)>& change) {
    {
        std::lock_guard lock(shared_->mutex);
        change(shared_->request);
        shared_->changed();
    }
    shared_->wake.notify_all();
}

double PreviewPlayer::currentTime() const {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->seeking()) return shared_->pictureTime;
    const PreviewRequest& q = shared_->request;
    return q.playing ? q.runningTime(shared_->clock) : q.seekTarget;
}

double PreviewPlayer::pictureTime() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->pictureTime;
}

bool PreviewPlayer::isMissing() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->missing;
}

bool PreviewPlayer::isDamaged() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->damaged;
}

std::shared_ptr<const Image> PreviewPlayer::latestPicture() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->picture;
}

}  // namespace zelvo::editor
