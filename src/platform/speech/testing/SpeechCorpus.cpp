#include "platform/speech/testing/SpeechCorpus.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/core/Error.h"
#include "platform/media/AudioFileReader.h"
#include "platform/speech/SpeechSound.h"

namespace zelvo::testing {

std::vector<SpeechClip> loadLibriVoxClips(const std::filesystem::path& folder) {
    std::ifstream transcription(folder / "transcription");
    if (!transcription) throw Error("Zelvo.Test", 1, "No transcription in " + folder.string());
    std::vector<SpeechClip> clips;
    std::string line;
    while (std::getline(transcription, line)) {
        // "<s> words </s> (id)"
        const auto open = line.rfind('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        SpeechClip clip;
        clip.id = line.substr(open + 1, close - open - 1);
        std::istringstream words(line.substr(0, open));
        for (std::string word; words >> word;)
            if (word != "<s>" && word != "</s>") clip.reference.push_back(word);
        clip.file = folder / (clip.id + ".wav");
        const AudioSamples sound =
            AudioFileReader::readAll(clip.file, {.sampleRate = kSpeechSampleRate, .channels = 1});
        appendSpeechSamples(sound.samples, clip.samples);
        clips.push_back(std::move(clip));
    }
    if (clips.empty()) throw Error("Zelvo.Test", 2, "No clips in " + folder.string());
    return clips;
}

std::vector<std::string> normalizedWords(const std::vector<SpeechWord>& words) {
    std::vector<std::string> out;
    for (const auto& word : words) {
        std::string text;
        for (const char c : word.text)
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'')
                text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!text.empty()) out.push_back(text);
    }
    return out;
}

int wordErrors(const std::vector<std::string>& reference, const std::vector<std::string>& hypothesis) {
    std::vector<int> previous(hypothesis.size() + 1), current(hypothesis.size() + 1);
    for (std::size_t j = 0; j <= hypothesis.size(); ++j) previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= reference.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= hypothesis.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (reference[i - 1] == hypothesis[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[hypothesis.size()];
}

}  // namespace zelvo::testing
