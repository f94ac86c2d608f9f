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
#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace zelvo::editor {

namespace {

// FFmpeg's frame threads per movie. A seek decodes on from a key frame to its target, so what
// makes a scrub quick is how many pictures a second the decoder gets through; each thread adds only
// one picture of delay to the one asked for (x264's streams have no slices to share out instead).
// Eight cut a resting seek's wait by about a third against four; more than the machine has only
// queue up.
int decoderThreads() {
    static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    return threads;
}
// A wait for the next picture's time is looked at again at least this often, for clocks other than
// the host's (a test's manual clock moves without waking anyone).
constexpr std::chrono::milliseconds kLongestWait{20};
// A track whose pictures stop this much short of the last one its index lists was cut off.
constexpr double kShortEndSeconds = 0.1;
// A newer seek takes over from one that began less than this long ago; an older one finishes first.
constexpr double kGiveWaySeconds = 0.025;
// Source times go to the decoder at this timescale (the movie's own is finer for nobody's eyes).
constexpr std::int32_t kTimescale = 90000;
// Paused, a seek with more than this much of the movie to decode shows the nearest key frame first.
constexpr double kPreviewBeyondSeconds = 0.2;
// A forward move further than this seeks to a key frame in between instead of decoding on through
// it: a scrub's steps are longer, playing moves a picture at a time.
constexpr double kLongestDecodeOnSeconds = 0.25;
// Key frames shown by seeks are kept at the drawn size up to this many bytes, the least recently
// shown going first: scrubbing back and forth shows them again without decoding.
constexpr std::size_t kKeyPictureBytes = std::size_t(48) << 20;
constexpr double kLongestLead = 0.1;
constexpr double kLeadStep = 0.002;
// The share of the scrub's pace so far kept at each step; the rest is the newest step's.
constexpr double kStepSmoothing = 0.6;
// A scrub moving fast from key frame to key frame decodes its exact picture only once the hand
// rests: no newer seek within this share of its usual time between seeks (which the next seek
// would otherwise abandon), bounded below for a hand that sends seeks in bursts and above for a
// slow one. Host clock seconds.
constexpr double kRestShareOfGap = 1.2;
constexpr double kShortestRest = 0.008;
constexpr double kLongestRest = 0.1;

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
    // Paused: how far a seek moves on from the one before, smoothed over the last few, as a
    // scrub's hand moves (its steps wobble around its pace).
    double seekStep = 0;
    double lastStep = 0;  // the newest of them as it is
    // Paused: when the seek was asked (host clock) and the time between seeks, smoothed likewise.
    double seekAskedAt = 0;
    double seekGap = 0;
    bool playing = false;
    double anchorSource = 0;  // while playing: source time = anchorSource + (host now - anchorHost)
    double anchorHost = 0;
    int width = 0;  // 0: the movie's own size
    int height = 0;
    std::uint64_t sizeGeneration = 0;
    double lead = 0;  // while playing, pictures are handed over this long before their time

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
    // While playing: the picture after the one on show, ready before its time.
    std::shared_ptr<const Image> upcoming;
    double upcomingTime = 0;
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
    // A key frame shown by a seek, at the drawn size of `size`.
    struct KeyPicture {
        MediaTime index;  // as the decoder's index lists it
        std::uint64_t size = 0;
        MediaTime stamp;
        std::shared_ptr<const Image> image;
    };

    bool open();
    std::optional<PreviewRequest> next();
    void serve(const PreviewRequest& r);
    void seek(const PreviewRequest& r);
    bool preview(const PreviewRequest& r, const MediaTime& wanted, const MediaTime& tolerance, bool scrubbing);
    std::optional<KeyPicture> keyPicture(const PreviewRequest& r, const MediaTime& index);
    void openKeys();
    void keep(const KeyPicture& picture);
    void takeAhead();
    MediaTime nearestKey(const MediaTime& wanted) const;
    void prefetchAlong(const PreviewRequest& r, double target);
    bool newerSeekTakesOver() const;
    bool movesOnFast(const PreviewRequest& r, double target) const;
    bool newerSeekBeforeRest(const PreviewRequest& r);
    void playOn(const PreviewRequest& r);
    void present(const PreviewRequest& r);
    void show(const PreviewRequest& r, std::shared_ptr<const Image> image, const MediaTime& stamp, bool answers);
    void offerUpcoming(const PreviewRequest& r, const MediaTime& stamp);
    void withdrawUpcoming();
    void waitUntilDue(const PreviewRequest& r, double sourceTime);
    void checkEnd();
    void fail(const Error& error);
    void settle(const PreviewRequest& r);
    void failAfter(const PreviewRequest& r, const Error& error);

    std::shared_ptr<PreviewPlayerShared> s_;
    std::weak_ptr<const int> alive_;
    PreviewPlayer* owner_;
    AssetRef asset_;
    std::int32_t trackID_ = 0;
    std::unique_ptr<VideoTrackDecoder> decoder_;
    // Decodes key frames on their own for previews, leaving decoder_ where it is; opened on first use.
    std::unique_ptr<VideoTrackDecoder> keys_;
    bool keysFailed_ = false;
    std::list<KeyPicture> keyPictures_;  // the most recently shown first
    std::size_t keyPictureBytes_ = 0;
    std::uint64_t seekTaken_ = 0;
    double seekStarted_ = 0;  // host seconds
    bool seekPaused_ = false;
    bool previewed_ = false;  // the seek being served has shown its key frame, previewKey_
    MediaTime previewKey_;
    std::optional<double> lastPausedTarget_;  // of the paused seek before the one being served
    std::uint64_t sizeTaken_ = 0;
    std::optional<MediaTime> shownStamp_;
    std::optional<MediaTime> shownKey_;  // the picture on show came from keys_, listed at this time
    std::uint64_t shownSize_ = 0;
    std::optional<MediaTime> upcomingStamp_;
    std::uint64_t upcomingSize_ = 0;
    std::shared_ptr<const Image> upcomingImage_;
    Work work_ = Work::seek;
    bool ended_ = false;  // at the last picture (or a failure): nothing to play until the next seek
    // The key frame a scrub in motion comes to next, decoded beside the seek on show by a decoder
    // of its own, used on ahead_ alone. The queue is last so that it stops before the rest goes.
    std::unique_ptr<VideoTrackDecoder> aheadKeys_;
    std::mutex aheadMutex_;
    std::condition_variable aheadDone_;
    std::optional<MediaTime> aheadKey_;  // being decoded, for pictures of aheadSize_
    std::uint64_t aheadSize_ = 0;
    std::optional<KeyPicture> aheadPicture_;  // decoded, to be kept
    std::unique_ptr<SerialQueue> ahead_;
};

// The key frame listed at `index`, on its own, scaled to `width` x `height`; none when no picture came.
std::optional<std::pair<MediaTime, std::shared_ptr<const Image>>> decodeKey(VideoTrackDecoder& keys,
                                                                            const MediaTime& index,
                                                                            int width, int height) {
    const MediaTime stamp = keys.moveToKeyFrame(index);
    if (!stamp.isNumeric()) return std::nullopt;
    return std::pair(stamp, std::make_shared<const Image>(Image::fromPixels(
                                keys.currentFrame(width, height, {FrameFit::Cover, ScaleFilter::Fast}))));
}

bool Decoding::open() {
    try {
        asset_ = Asset::open(s_->movie);
        const auto video = asset_->tracks(MediaType::Video);
        if (video.empty())
            throw mediaError(MediaErrorCode::NoSuchTrack,
                             "The file \"" + s_->movie.filename().string() + "\" has no pictures.");
        trackID_ = video.front().trackID;
        decoder_ = std::make_unique<VideoTrackDecoder>(*asset_, trackID_, decoderThreads());
        decoder_->setLongestDecodeOn(MediaTime::fromSeconds(kLongestDecodeOnSeconds, kTimescale));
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
            // take longer than the time between them would never show a picture. One that has shown
            // its key frame gives way to a target nearer another key frame, which shows at once.
            if (work_ != Work::seek || s_->clock.nowSeconds() - seekStarted_ < kGiveWaySeconds) return true;
            return newerSeekTakesOver();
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
    const auto asked = [&] {
        return s_->stopping.load() || q.seekGeneration != seekTaken_ || (q.playing && !ended_) ||
               (shownStamp_ && q.sizeGeneration != sizeTaken_);
    };
    // The key frames' decoder opens in the first idle moment, so that the first scrub does not wait for it.
    if (!asked() && shownStamp_ && !keys_ && !keysFailed_) {
        lock.unlock();
        openKeys();
        lock.lock();
    }
    s_->wake.wait(lock, asked);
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
            if (shownKey_) {
                const MediaTime key = *shownKey_;
                if (const auto picture = keyPicture(r, key)) show(r, picture->image, picture->stamp, false);
            } else {
                present(r);
            }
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
    // Overtaking: a seek since the last one answered was left unanswered, as in a scrub in motion.
    bool overtook = false;
    {
        std::lock_guard lock(s_->mutex);
        overtook = r.seekGeneration > s_->pictureGeneration + 1;
    }
    seekTaken_ = r.seekGeneration;
    seekPaused_ = !r.playing;
    seekStarted_ = s_->clock.nowSeconds();
    work_ = Work::seek;
    ended_ = false;
    previewed_ = false;
    withdrawUpcoming();
    // A running picture has moved on from the target since the seek was asked for.
    const double target = r.playing ? r.runningTime(s_->clock) + r.lead : r.seekTarget;
    const MediaTime tolerance = MediaTime::fromSeconds(r.seekTolerance, kTimescale);
    // A picture on show within the tolerance serves as it is.
    const MediaTime wanted = MediaTime::fromSeconds(target, kTimescale);
    if (shownStamp_ && !(*shownStamp_ < wanted - tolerance) && !(wanted + tolerance < *shownStamp_)) {
        settle(r);
        return;
    }
    const std::optional<double> lastTarget =
        std::exchange(lastPausedTarget_, r.playing ? std::nullopt : std::optional(target));
    // The next step's key frame decodes beside this one's.
    if (!r.playing && overtook && lastTarget) prefetchAlong(r, target + r.seekStep);
    if (!r.playing && preview(r, wanted, tolerance, overtook)) return;
    if (!r.playing && !previewed_ && overtook && s_->latestSeek.load() != seekTaken_) return;
    // After its key frame a scrub in motion decodes on to the exact picture at once while the hand
    // moves slowly enough for the next seek to keep it. One whose next step lands by another key
    // frame, which would abandon it, waits for the hand to rest.
    if (!r.playing && previewed_ && overtook && movesOnFast(r, target) && newerSeekBeforeRest(r)) return;
    decoder_->moveTo(wanted, tolerance);
    present(r);
    if (decoder_->atEnd()) checkEnd();
}

MediaTime Decoding::nearestKey(const MediaTime& wanted) const {
    const VideoTrackDecoder::KeyFrames keys = decoder_->keyFramesAround(wanted);
    if (!keys.after.isNumeric()) return keys.before;
    if (!keys.before.isNumeric()) return keys.after;
    return keys.after.seconds() - wanted.seconds() < wanted.seconds() - keys.before.seconds() ? keys.after
                                                                                              : keys.before;
}

// A scrub in motion goes on as it went: the key frame nearest where the next step lands is decoded
// while the hand moves, so that the next seek finds it ready. One already asked for goes first.
void Decoding::prefetchAlong(const PreviewRequest& r, double target) {
    if (keysFailed_) return;
    takeAhead();
    const MediaTime key = nearestKey(MediaTime::fromSeconds(std::max(target, 0.0), kTimescale));
    if (!key.isNumeric() || (shownKey_ == key && shownSize_ == r.sizeGeneration)) return;
    for (const KeyPicture& p : keyPictures_)
        if (p.index == key && p.size == r.sizeGeneration) return;
    {
        std::lock_guard lock(aheadMutex_);
        if (aheadKey_) return;  // one at a time
        aheadKey_ = key;
        aheadSize_ = r.sizeGeneration;
    }
    if (!ahead_) ahead_ = std::make_unique<SerialQueue>("preview.ahead");
    ahead_->async([this, key, width = r.width, height = r.height, size = r.sizeGeneration] {
        std::optional<KeyPicture> picture;
        try {
            if (!aheadKeys_) aheadKeys_ = std::make_unique<VideoTrackDecoder>(*asset_, trackID_, 1);
            if (const auto decoded = decodeKey(*aheadKeys_, key, width, height))
                picture = KeyPicture{key, size, decoded->first, decoded->second};
        } catch (const std::exception&) {
            aheadKeys_.reset();  // the seek's own decoder tries again and says what is wrong
        }
        {
            std::lock_guard lock(aheadMutex_);
            aheadKey_.reset();
            aheadPicture_ = std::move(picture);
        }
        aheadDone_.notify_all();
    });
}

// A key frame decoded ahead joins the kept ones.
void Decoding::takeAhead() {
    std::optional<KeyPicture> picture;
    {
        std::lock_guard lock(aheadMutex_);
        picture = std::exchange(aheadPicture_, std::nullopt);
    }
    // One decoded for pictures of an older size is of no use.
    if (!picture || picture->size != sizeTaken_) return;
    for (const KeyPicture& p : keyPictures_)
        if (p.index == picture->index && p.size == picture->size) return;
    keep(*picture);
}

// The key frame nearest the target goes up at once when the exact picture is far to decode and
// a scrub is in motion, or when it is kept or lies within the tolerance (on either side), where it
// answers the seek. A lone seek otherwise decodes its exact picture straight away. Returns whether
// the key frame answered.
bool Decoding::preview(const PreviewRequest& r, const MediaTime& wanted, const MediaTime& tolerance,
                       bool scrubbing) {
    if (keysFailed_) return false;
    takeAhead();
    const MediaTime start = decoder_->decodingStartFor(wanted);
    if (!start.isNumeric()) return false;
    // A scrub in motion shows the key frame before any decode from it: the next step would abandon
    // the decode, short as it is. One within the tolerance answers the seek, decoded on its own,
    // which is quicker than the movie's frame threads give out their first picture.
    const bool fromKey = scrubbing && start == decoder_->keyFramesAround(wanted).before;
    if (!fromKey && (wanted - tolerance).seconds() - start.seconds() <= kPreviewBeyondSeconds) return false;
    const MediaTime key = nearestKey(wanted);
    if (!key.isNumeric()) return false;
    const bool within = std::abs(key.seconds() - wanted.seconds()) <= tolerance.seconds();
    const bool kept = std::any_of(keyPictures_.begin(), keyPictures_.end(), [&](const KeyPicture& p) {
        return p.index == key && p.size == r.sizeGeneration;
    });
    if (!scrubbing && !within && !kept) return false;
    if (shownKey_ && *shownKey_ == key && shownSize_ == r.sizeGeneration) {
        previewed_ = true;  // on show already
        previewKey_ = key;
        return false;
    }
    // A newer seek asked already: its own key frame is the one to decode.
    if (!kept && s_->latestSeek.load() != seekTaken_) return false;
    const auto picture = keyPicture(r, key);
    if (!picture) return false;
    previewed_ = true;
    previewKey_ = key;
    const bool answers = std::abs(picture->stamp.seconds() - wanted.seconds()) <= tolerance.seconds() + 1e-9;
    show(r, picture->image, picture->stamp, answers);
    shownKey_ = key;
    return answers;
}

// The key frame listed at `index` at the drawn size: kept from before, or decoded on its own. None
// when it cannot be had; previews then stop and seeks decode as they would without them.
std::optional<Decoding::KeyPicture> Decoding::keyPicture(const PreviewRequest& r, const MediaTime& index) {
    {
        // The one on its way ahead is nearer done than a decode of its own would be.
        std::unique_lock lock(aheadMutex_);
        aheadDone_.wait(lock, [&] { return !aheadKey_ || *aheadKey_ != index || aheadSize_ != r.sizeGeneration; });
    }
    takeAhead();
    for (auto it = keyPictures_.begin(); it != keyPictures_.end(); ++it) {
        if (it->index != index || it->size != r.sizeGeneration) continue;
        keyPictures_.splice(keyPictures_.begin(), keyPictures_, it);
        return keyPictures_.front();
    }
    KeyPicture picture{index, r.sizeGeneration, MediaTime::invalid(), nullptr};
    if (!keys_) openKeys();
    if (!keys_) return std::nullopt;
    try {
        const auto decoded = decodeKey(*keys_, index, r.width, r.height);
        if (!decoded) return std::nullopt;
        picture.stamp = decoded->first;
        picture.image = decoded->second;
    } catch (const std::exception&) {
        keysFailed_ = true;
        keys_.reset();
        return std::nullopt;
    }
    keep(picture);
    return picture;
}

void Decoding::keep(const KeyPicture& picture) {
    const auto bytes = [](const KeyPicture& p) {
        const PixelRect b = p.image->pixelBounds();
        return std::size_t(b.width) * std::size_t(b.height) * 4;
    };
    // Pictures of another size are not shown again.
    for (auto it = keyPictures_.begin(); it != keyPictures_.end();) {
        if (it->size == picture.size) {
            ++it;
            continue;
        }
        keyPictureBytes_ -= bytes(*it);
        it = keyPictures_.erase(it);
    }
    keyPictures_.push_front(picture);
    keyPictureBytes_ += bytes(picture);
    while (keyPictureBytes_ > kKeyPictureBytes && keyPictures_.size() > 1) {
        keyPictureBytes_ -= bytes(keyPictures_.back());
        keyPictures_.pop_back();
    }
}

void Decoding::openKeys() {
    try {
        keys_ = std::make_unique<VideoTrackDecoder>(*asset_, trackID_, 1);
    } catch (const std::exception&) {
        keysFailed_ = true;
    }
}

// Asked while a paused seek decodes on and a newer one waits: the newer one takes over, since it
// shows its key frame at once, unless this one shows the same key frame already. A seek while
// playing finishes first.
bool Decoding::newerSeekTakesOver() const {
    if (!seekPaused_) return false;
    double target = 0;
    {
        std::lock_guard lock(s_->mutex);
        if (s_->request.playing) return true;
        target = s_->request.seekTarget;
    }
    return !previewed_ || nearestKey(MediaTime::fromSeconds(target, kTimescale)) != previewKey_;
}

// The scrub's pace, and its newest step as well, carry the next seek to another key frame than the
// one on show. A hand that slows takes a shorter step before the pace shows it.
bool Decoding::movesOnFast(const PreviewRequest& r, double target) const {
    const auto leaves = [&](double step) {
        const MediaTime next = MediaTime::fromSeconds(std::max(target + step, 0.0), kTimescale);
        return nearestKey(next) != previewKey_;
    };
    return leaves(r.seekStep) && leaves(r.lastStep);
}

// Waits until a newer seek is asked (true) or the hand has rested (false): no seek for a little
// longer than the scrub's usual time between seeks, on the player's clock. Playing, a new drawn
// size or the end of the player end the wait too.
bool Decoding::newerSeekBeforeRest(const PreviewRequest& r) {
    const double rest = std::clamp(kRestShareOfGap * r.seekGap, kShortestRest, kLongestRest);
    const double restsAt = r.seekAskedAt + rest;
    std::unique_lock lock(s_->mutex);
    const PreviewRequest& q = s_->request;
    for (;;) {
        if (q.seekGeneration != seekTaken_) return true;
        if (s_->stopping || q.playing || q.sizeGeneration != sizeTaken_) return false;
        const double left = restsAt - s_->clock.nowSeconds();
        if (left <= 0) return false;
        const auto wait = std::chrono::nanoseconds(static_cast<std::int64_t>(left * 1e9));
        s_->wake.wait_for(lock, std::min<std::chrono::nanoseconds>(wait, kLongestWait));
    }
}

void Decoding::playOn(const PreviewRequest& r) {
    work_ = Work::play;
    decoder_->moveTo(MediaTime::fromSeconds(r.runningTime(s_->clock) + r.lead, kTimescale));
    present(r);
    const MediaTime next = decoder_->nextFrameTime();
    if (!next.isNumeric()) {
        ended_ = true;
        checkEnd();
        return;
    }
    offerUpcoming(r, next);
    waitUntilDue(r, next.seconds() - r.lead);
}

void Decoding::present(const PreviewRequest& r) {
    const MediaTime stamp = decoder_->currentFrameTime();
    if (!stamp.isNumeric()) return;
    if (shownStamp_ == stamp && shownSize_ == r.sizeGeneration && !shownKey_) {
        // On show already: at most the answer to a newer seek; the picture after it stays ready.
        bool answered = false;
        {
            std::lock_guard lock(s_->mutex);
            answered = s_->pictureGeneration == r.seekGeneration;
        }
        if (!answered) show(r, nullptr, stamp, true);
        return;
    }
    std::shared_ptr<const Image> image;
    if (upcomingStamp_ == stamp && upcomingSize_ == r.sizeGeneration) {
        image = upcomingImage_;  // converted ahead
    } else if (!shownStamp_ || *shownStamp_ != stamp || shownSize_ != r.sizeGeneration) {
        image = std::make_shared<const Image>(Image::fromPixels(
            decoder_->currentFrame(r.width, r.height, {FrameFit::Cover, ScaleFilter::Fast})));
    }
    withdrawUpcoming();
    shownKey_.reset();
    show(r, std::move(image), stamp, true);
}

// Puts `image` (none: the picture on show stays) up as the picture stamped `stamp`; it answers the
// request's seek or only stands in until the picture that does.
void Decoding::show(const PreviewRequest& r, std::shared_ptr<const Image> image, const MediaTime& stamp,
                    bool answers) {
    shownStamp_ = stamp;
    shownSize_ = r.sizeGeneration;
    {
        std::lock_guard lock(s_->mutex);
        if (image) s_->picture = std::move(image);
        s_->pictureTime = stamp.seconds();
        if (answers) s_->pictureGeneration = r.seekGeneration;
    }
    if (s_->picturePosted.exchange(true)) return;
    PreviewPlayer* owner = owner_;
    postToMainThread(alive_, [owner, shared = s_] {
        shared->picturePosted = false;
        emit owner->pictureChanged();
    });
}

// The picture after the one on show, converted now so that it is ready when its time comes.
void Decoding::offerUpcoming(const PreviewRequest& r, const MediaTime& stamp) {
    if (upcomingStamp_ == stamp && upcomingSize_ == r.sizeGeneration) return;
    PixelBufferRef pixels = decoder_->nextFrame(r.width, r.height, {FrameFit::Cover, ScaleFilter::Fast});
    if (!pixels) return;
    upcomingImage_ = std::make_shared<const Image>(Image::fromPixels(std::move(pixels)));
    upcomingStamp_ = stamp;
    upcomingSize_ = r.sizeGeneration;
    std::lock_guard lock(s_->mutex);
    s_->upcoming = upcomingImage_;
    s_->upcomingTime = stamp.seconds();
}

void Decoding::withdrawUpcoming() {
    if (!upcomingStamp_) return;
    upcomingStamp_.reset();
    upcomingImage_.reset();
    std::lock_guard lock(s_->mutex);
    s_->upcoming.reset();
}

void Decoding::waitUntilDue(const PreviewRequest& r, double sourceTime) {
    const double due = r.anchorHost + (sourceTime - r.anchorSource);
    std::unique_lock lock(s_->mutex);
    const PreviewRequest& q = s_->request;
    for (;;) {
        if (s_->stopping || q.seekGeneration != seekTaken_ || !q.playing || q.anchorHost != r.anchorHost ||
            q.anchorSource != r.anchorSource || q.sizeGeneration != sizeTaken_ || q.lead != r.lead)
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
        const double step = sourceSeconds - q.seekTarget;
        q.seekStep = q.playing ? 0 : kStepSmoothing * q.seekStep + (1 - kStepSmoothing) * step;
        q.lastStep = q.playing ? 0 : step;
        // A gap longer than the longest rest begins a new scrub (0: its pace is not known yet).
        const double now = shared_->clock.nowSeconds();
        const double gap = now - q.seekAskedAt;
        if (q.playing || !(gap <= kLongestRest))
            q.seekGap = 0;
        else
            q.seekGap = q.seekGap > 0 ? kStepSmoothing * q.seekGap + (1 - kStepSmoothing) * gap : gap;
        q.seekAskedAt = now;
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

void PreviewPlayer::setLead(double seconds) {
    const double lead = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongestLead) : 0;
    if (std::abs(lead - lead_) < kLeadStep) return;  // each change wakes the decoding thread
    lead_ = lead;
    ask([&](PreviewRequest& q) { q.lead = lead; });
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

PreviewPlayer::Picture PreviewPlayer::pictureFor(double sourceSeconds) const {
    std::lock_guard lock(shared_->mutex);
    if (shared_->request.playing && shared_->upcoming && shared_->upcomingTime <= sourceSeconds + 1e-9)
        return {shared_->upcoming, shared_->upcomingTime};
    return {shared_->picture, shared_->pictureTime};
}

}  // namespace zelvo::editor
