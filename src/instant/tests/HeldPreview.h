#pragma once
// A preview drawing that runs until its workers tell it to stop, for the tests that leave or quit
// the setup screen while a preview renders. Declare it before what owns the workers.

#include "instant/PreviewWorkers.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace zelvo::testing {

struct HeldPreview {
    std::atomic<bool> started{false};
    std::atomic<bool> toldToStop{false};
    std::atomic<bool> ended{false};

    // Returns once the drawing runs on a worker.
    bool holdOn(PreviewWorkers& workers) {
        (void)workers.run([this](const PreviewWorkers::Stopping& stopping) {
            started = true;
            // Bounded, so a fault fails the test rather than hanging it.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stopping() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            toldToStop = stopping();
            ended = true;
            return QImage();
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!started && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return started;
    }
};

}  // namespace zelvo::testing
