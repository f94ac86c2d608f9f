#pragma once
// One 20 ms window of a recording's voice analysis: whether its peak is loud enough for speech.
// Ducking and silence removal read these. Thread: none; a plain value.

namespace zelvo {

struct VoiceActivityWindow {
    double time = 0;  // the 20 ms window's start, seconds
    bool isVoice = false;
    bool operator==(const VoiceActivityWindow&) const = default;
};

}  // namespace zelvo
