#pragma once
// Keeps a movie player on a requested playhead without seeking it on every tick: it starts and
// stops it, seeks on a jump or a step back, compares the running player with the playhead now and
// then, and seeks a paused one only on a real move. Pure policy; the thread of its player.

namespace zelvo::editor {

// What the coordinator asks of a player; PreviewPlayer is one, the tests have a fake.
class PlayerControl {
public:
    virtual ~PlayerControl() = default;
    // Shows the picture at `sourceSeconds`, or any within `toleranceSeconds` of it.
    virtual void seek(double sourceSeconds, double toleranceSeconds) = 0;
    // Runs at the normal rate from the last seek's target (once that seek has landed).
    virtual void play() = 0;
    virtual void pause() = 0;
    // Source seconds of the picture on show.
    virtual double currentTime() const = 0;
};

class PlayerCoordinator {
public:
    explicit PlayerCoordinator(PlayerControl& player) : player_(player) {}

    // One call per change of the requested state: `playhead` in source seconds, `isPlaying` the
    // editor's running state (false in a gap), `hostNow` the host clock in seconds.
    void update(double playhead, bool isPlaying, double hostNow);

private:
    PlayerControl& player_;
    double lastKnownPlayhead_ = -1;
    bool wasPlaying_ = false;
    double lastDriftCheck_ = 0;
};

}  // namespace zelvo::editor
