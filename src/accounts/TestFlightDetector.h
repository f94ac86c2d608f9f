#pragma once
// Beta builds are let in without a stored session. Only the build says so (ZELVO_BETA_BUILD,
// off by default); no file on the machine can. Usable on any thread.

namespace zelvo {

struct TestFlightDetector {
    static constexpr bool isTestFlight() {
#if defined(ZELVO_BETA_BUILD) && ZELVO_BETA_BUILD
        return true;
#else
        return false;
#endif
    }
};

}  // namespace zelvo
