#pragma once
// Real read speech with its text from Debian packages: the five LibriVox clips of
// pocketsphinx-testdata that the recogniser's settings were tuned on, a set kept apart from that
// tuning (other speakers), and the word error rate of a recognition against either. Thread: any.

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

inline const std::filesystem::path kPocketSphinxTestData = "/usr/share/pocketsphinx/test/data";
inline const std::filesystem::path kTuxPaintStamps = "/usr/share/tuxpaint/stamps";
inline const std::filesystem::path kAlsaSounds = "/usr/share/sounds/alsa";
inline const std::filesystem::path kAllisonPrompts = "/usr/share/doc/asterisk-core-sounds-en/core-sounds-en.txt.gz";
inline const std::filesystem::path kAllisonSounds = "/usr/share/asterisk/sounds/en_US_f_Allison";

// Speech never used to tune the recogniser: the English spoken descriptions of tuxpaint-stamps-default
// (several volunteers; the text is the first line of the stamp's .txt), the card names of
// pocketsphinx-testdata's cards folder and its one raw TIDIGITS recording (digits in its name), the
// channel names alsa-utils speaks, and every fourth of the telephone prompts of
// asterisk-core-sounds-en-wav (one speaker, 8 kHz) whose text tells how it is read. Clip ids start
// with the source ("tuxpaint/", "cards/", "tidigits/", "alsa/", "allison/"). Throws zelvo::Error
// when a source is missing. The prompts' text comes compressed, so `allisonPrompts` may be the
// unpacked copy of it.
std::vector<SpeechClip> loadHeldApartClips(const std::filesystem::path& testData = kPocketSphinxTestData,
                                           const std::filesystem::path& stamps = kTuxPaintStamps,
                                           const std::filesystem::path& alsaSounds = kAlsaSounds,
                                           const std::filesystem::path& allisonPrompts = kAllisonPrompts,
                                           const std::filesystem::path& allisonSounds = kAllisonSounds);

// Every `every`-th prompt of the list whose text tells how it is read.
std::vector<SpeechClip> loadAllisonClips(const std::filesystem::path& prompts, const std::filesystem::path& sounds,
                                         int every);

// Every other clip of `clips`, from the first or from the second: one half to check a change on,
// the other left to report.
std::vector<SpeechClip> halfOf(const std::vector<SpeechClip>& clips, int half);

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
