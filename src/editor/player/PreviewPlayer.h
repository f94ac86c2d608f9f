#pragma once
// The preview of one layer's movie: opened once and decoded on a thread of its own at the source's
// rate, its pictures handed over at the size the layer is drawn, only the latest one kept (and
// while playing the one after it, ready ahead of its time). Silent: the editor's audio players make
// the sound. The picture runs on the host clock from the moment play() is called, at the normal
// rate, so it follows the editor's playback clock, which counts from the same clock. Paused, a seek
// that overtakes another (a scrub in motion) and has far to decode shows the key frame nearest its
// target at once (kept from earlier seeks, or decoded on its own), then decodes on to the exact
// picture unless a newer seek overtakes it; where each step lands by another key frame, only once
// the hand rests (no seek for a little longer than the scrub's pace, on the player's clock).
// Thread: main-thread object; opening and decoding run on its own thread.

#include "editor/player/PlayerCoordinator.h"
#include "editor/player/SourcePlayhead.h"
#include "platform/image/Image.h"

#include <QtCore/QObject>
#include <QtCore/QSize>

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace zelvo {
class Clock;
}

namespace zelvo::editor {

struct PreviewPlayerShared;  // what the player and its decoding thread share
struct PreviewRequest;       // what the player asks of that thread

class PreviewPlayer : public QObject, public PlayerControl {
    Q_OBJECT
public:
    explicit PreviewPlayer(std::filesystem::path movie, QObject* parent = nullptr);
    // The picture runs on `clock`, which must outlive the player (tests pass a manual one).
    PreviewPlayer(std::filesystem::path movie, const Clock& clock, QObject* parent = nullptr);
    ~PreviewPlayer() override;
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    const std::filesystem::path& movie() const { return movie_; }

    // Pictures cover this size, keeping the movie's proportions and cropped at the edges (aspect
    // fill); the scaling happens in the colour conversion. An empty size gives the movie's own size.
    void setDrawnSize(QSize devicePixels);
    QSize drawnSize() const { return drawnSize_; }

    // Shows the last picture stamped at or before `sourceSeconds`, or any stamped within
    // `toleranceSeconds` of it (a key frame within it on either side will do). Paused, a newer seek
    // takes over from an older one still decoding, unless that one shows the key frame nearest the
    // newer target already; while playing, one that has only just set out gives way, a longer one
    // finishes first and the newest target follows. While playing, the picture runs on from
    // `sourceSeconds` as of now.
    void seek(double sourceSeconds, double toleranceSeconds) override;
    // Runs from the last seek's target (or the picture on show) as of now; pictures that are late
    // by the time they are decoded are passed over. At the end the last picture stays.
    void play() override;
    void pause() override;
    bool isPlaying() const { return playing_; }
    // While playing, each picture is handed over this long before its time (at most 0.1 s), so that
    // a frame composed from it reaches the screen at that time. Changes under 2 ms are let go.
    void setLead(double seconds);

    // Source seconds of the picture on show; while a seek is on its way, where it is going.
    double currentTime() const override;
    // Source seconds of latestPicture(), whatever is on its way.
    double pictureTime() const;
    // No readable file at the path: nothing will be shown (the canvas draws its placeholder).
    bool isMissing() const;
    // The file is there but could not be opened as a movie, or failed while decoding; the last
    // good picture stays. Logged once.
    bool isDamaged() const;
    // Premultiplied BGRA at the drawn size; null before the first picture.
    std::shared_ptr<const Image> latestPicture() const;
    // The picture to compose for `sourceSeconds`: while playing the one after the picture on show
    // once its time has come (it is ready ahead of it), else latestPicture(); with its source seconds.
    struct Picture {
        std::shared_ptr<const Image> image;
        double time = 0;
    };
    Picture pictureFor(double sourceSeconds) const;

signals:
    // A new picture is ready. Queued to the main thread and coalesced: at most one is pending.
    void pictureChanged();
    // isMissing() or isDamaged() became true.
    void statusChanged();

private:
    // Changes the request under the lock and wakes the decoding thread.
    void ask(const std::function<void(PreviewRequest&)>& change);

    std::filesystem::path movie_;
    QSize drawnSize_;
    bool playing_ = false;
    double lead_ = 0;
    std::shared_ptr<PreviewPlayerShared> shared_;
    std::shared_ptr<const int> alive_;  // posts from the decoding thread run only while it is held
    std::thread thread_;                // posts from the decoding thread run only while it exists
};

}  // namespace zelvo::editor
