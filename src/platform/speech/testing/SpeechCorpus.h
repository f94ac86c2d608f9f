#pragma once
// The read speech of Debian's pocketsphinx-testdata (five LibriVox clips with their transcription)
// and the word error rate of a recognition against it. Thread: any.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/speech/SpeechRecognizer.h"

namespace zelvo::testing {

struct SpeechClip {
    std::string id;
    std::filesystem::path file;
    std::vector<std::string> reference;  // the words read, lower case
    std::vector<std::int16_t> samples;   // 16 kHz mono
    double seconds() const { return static_cast<double>(samples.size()) / kSpeechSampleRate; }
};

inline const std::filesystem::path kLibriVoxFolder = "/usr/share/pocketsphinx/test/data/librivox";

// Every clip of the folder's transcription, its sound read through the media layer. Throws
// zelvo::Error when the folder or a clip is missing.
std::vector<SpeechClip> loadLibriVoxClips(const std::filesystem::path& folder = kLibriVoxFolder);

// Lower case, punctuation outside words dropped.
std::vector<std::string> normalizedWords(const std::vector<SpeechWord>& words);

// Substitutions, deletions and insertions of the best alignment.
int wordErrors(const std::vector<std::string>& reference, const std::vector<std::string>& hypothesis);

struct ErrorRate {
    int errors = 0;
    int words = 0;
    double rate() const { return words > 0 ? static_cast<double>(errors) / words : 0; }
    void add(const std::vector<std::string>& reference, const std::vector<std::string>& hypothesis) {
        errors += wordErrors(reference, hypothesis);
        words += static_cast<int>(reference.size());
    }
};

}  // namespace zelvo::testing
