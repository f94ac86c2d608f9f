#pragma once
// The PulseAudio backend of AudioCapture (libpulse's asynchronous API on its own threaded main loop;
// PipeWire's PulseAudio server answers the same).

#include "platform/capture/AudioCapture.h"

#include <memory>
#include <string>

namespace zelvo {

// `server` as PULSE_SERVER; empty uses the environment's default. Connects lazily, on first use.
std::unique_ptr<AudioCapture> makeAudioCapturePulse(std::string server = {});

}  // namespace zelvo
