#include "editor/player/PlayerCoordinator.h"

#include <cmath>

namespace zelvo::editor {

namespace {

// Seek tolerances: tight when starting or jumping while running, looser for a drift correction,
// loosest for paused scrubbing so that the nearest key frame serves.
constexpr double kStartTolerance = 0.05;
constexpr double kDriftTolerance = 0.1;
constexpr double kScrubTolerance = 0.15;
// While running: a forward step larger than this, or a backward one larger than the second, is a jump.
constexpr double kJump = 0.1;
constexpr double kStepBack = 0.01;
// The running player is compared with the playhead at most this often, and sought beyond the second.
constexpr double kDriftInterval = 0.5;
constexpr double kDriftLimit = 0.15;
// Paused: smaller moves of the playhead leave the picture alone.
constexpr double kScrubStep = 0.04;

}  // namespace

void PlayerCoordinator::update(double playhead, bool isPlaying, double hostNow) {
    const double p = playhead;
    if (isPlaying != wasPlaying_) {
        wasPlaying_ = isPlaying;
        if (isPlaying) {
            player_.seek(p, kStartTolerance);
            player_.play();
        } else {
            player_.pause();
        }
        lastKnownPlayhead_ = p;
        return;
    }
    if (isPlaying) {
        const double delta = p - lastKnownPlayhead_;
        lastKnownPlayhead_ = p;
        if (std::abs(delta) > kJump || delta < -kStepBack) {
            player_.seek(p, kStartTolerance);
            return;
        }
        if (hostNow - lastDriftCheck_ > kDriftInterval) {
            lastDriftCheck_ = hostNow;
            if (std::abs(p - player_.currentTime()) > kDriftLimit) player_.seek(p, kDriftTolerance);
        }
        return;
    }
    if (std::abs(lastKnownPlayhead_ - p) > kScrubStep) {
        lastKnownPlayhead_ = p;
        player_.seek(p, kScrubTolerance);
    }
}

}  // namespace zelvo::editor
