#include "editor/player/PlayerCoordinator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::editor {
namespace {

// Records the commands; its clock shows whatever the test last set.
class FakePlayer : public PlayerControl {
public:
    void seek(double seconds, double tolerance) override { commands.push_back(seekText(seconds, tolerance)); }
    void play() override { commands.push_back("play"); }
    void pause() override { commands.push_back("pause"); }
    double currentTime() const override { return time; }

    std::vector<std::string> take() { return std::exchange(commands, {}); }

    double time = 0;
    std::vector<std::string> commands;

    static std::string seekText(double seconds, double tolerance) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "seek %.3f within %.3f", seconds, tolerance);
        return buffer;
    }
};

using Commands = std::vector<std::string>;

// The host clock of these tests starts well away from zero, as a machine's monotonic clock does.
constexpr double kBoot = 1000;

TEST(PlayerCoordinatorTest, StartsWithASeekAndStopsWithAPause) {
    FakePlayer player;
    PlayerCoordinator coordinator(player);
    coordinator.update(2.0, true, kBoot);
    EXPECT_EQ(player.take(), (Commands{"seek 2.000 within 0.050", "play"}));
    coordinator.update(2.5, false, kBoot + 0.5);
    EXPECT_EQ(player.take(), (Commands{"pause"}));
    // The stop moved the known playhead without a seek: a small scrub from there is ignored.
    coordinator.update(2.52, false, kBoot + 0.6);
    EXPECT_EQ(player.take(), Commands{});
}

TEST(PlayerCoordinatorTest, RunningTicksSeekOnlyOnAJumpOrAStepBack) {
    struct Case {
        const char* name;
        double step;
        bool seeks;
    };
    const Case cases[] = {
        {"a tick forward", 1.0 / 30, false},     {"a double tick", 2.0 / 30, false},
        {"exactly 0.1 forward", 0.1, false},     {"just over 0.1 forward", 0.1001, true},
        {"a big jump forward", 3.0, true},       {"10 ms back", -0.01, false},
        {"just over 10 ms back", -0.0101, true}, {"a jump back", -2.0, true},
    };
    for (const Case& c : cases) {
        FakePlayer player;
        PlayerCoordinator coordinator(player);
        coordinator.update(5.0, true, kBoot);
        player.take();
        player.time = 5.0 + c.step;  // in step with the playhead: the drift check stays quiet
        coordinator.update(5.0 + c.step, true, kBoot + 0.01);
        const Commands expected = c.seeks ? Commands{FakePlayer::seekText(5.0 + c.step, 0.05)} : Commands{};
        EXPECT_EQ(player.take(), expected) << c.name;
    }
}

TEST(PlayerCoordinatorTest, DriftIsCheckedEveryHalfSecondAndCorrectedBeyond150ms) {
    FakePlayer player;
    PlayerCoordinator coordinator(player);
    coordinator.update(0, true, kBoot);
    player.take();
    // The first steady tick checks (long since the last check); the player is in step.
    double p = 0, now = kBoot;
    const auto tick = [&](double playerTime) {
        p += 1.0 / 30;
        now += 1.0 / 30;
        player.time = playerTime;
        coordinator.update(p, true, now);
        return player.take();
    };
    EXPECT_EQ(tick(1.0 / 30), Commands{});
    const double checked = now;
    // Drifted by 0.2 s, but checked less than 0.5 s ago: left alone until the interval has passed.
    while (now + 1.0 / 30 - checked <= 0.5) EXPECT_EQ(tick(p + 1.0 / 30 - 0.2), Commands{}) << now - checked;
    const Commands corrected = tick(p + 1.0 / 30 - 0.2);
    EXPECT_EQ(corrected, Commands{FakePlayer::seekText(p, 0.1)});
    // A drift of 0.14 s is within the limit, even when due for a check.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(tick(p + 1.0 / 30 - 0.14), Commands{});
    // A clip at speed 2: the playhead runs twice as fast as the player, which is sought on each check
    // that finds it more than 0.15 s behind, never in between.
    int seeks = 0;
    double playerTime = p;
    for (int i = 0; i < 60; ++i) {
        playerTime += 1.0 / 30;
        p += 1.0 / 30;  // a second step of the playhead on top of tick()'s
        const Commands c = tick(playerTime);
        if (!c.empty()) {
            ++seeks;
            playerTime = p;
        }
    }
    EXPECT_GE(seeks, 3);
    EXPECT_LE(seeks, 4);  // two seconds, one check every half second at most
}

TEST(PlayerCoordinatorTest, PausedScrubbingSeeksOnlyOnMovesBeyond40ms) {
    FakePlayer player;
    PlayerCoordinator coordinator(player);
    // The first request while paused always seeks: nothing is known yet.
    coordinator.update(0, false, kBoot);
    EXPECT_EQ(player.take(), (Commands{"seek 0.000 within 0.150"}));
    coordinator.update(0.04, false, kBoot);
    EXPECT_EQ(player.take(), Commands{});
    // Ignored moves leave the known playhead where it was, so they add up.
    coordinator.update(0.0401, false, kBoot);
    EXPECT_EQ(player.take(), (Commands{"seek 0.040 within 0.150"}));
    coordinator.update(0.01, false, kBoot);
    EXPECT_EQ(player.take(), Commands{});
    coordinator.update(-0.001, false, kBoot);
    EXPECT_EQ(player.take(), (Commands{"seek -0.001 within 0.150"}));
    coordinator.update(3.0, false, kBoot);
    EXPECT_EQ(player.take(), (Commands{"seek 3.000 within 0.150"}));
}

}  // namespace
}  // namespace zelvo::editor
