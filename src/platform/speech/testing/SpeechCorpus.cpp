#include "platform/speech/testing/SpeechCorpus.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <cstring>
#include <string_view>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

extern char** environ;

#include "platform/core/Error.h"
#include "platform/media/AudioFileReader.h"
#include "platform/speech/SpeechSound.h"

namespace zelvo::testing {

namespace {

std::vector<std::string> normalizedText(const std::string& text) {
    std::vector<SpeechWord> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back({word, 0, 0});
    return normalizedWords(words);
}

std::vector<std::int16_t> speechSamples(const std::filesystem::path& file) {
    const AudioSamples sound = AudioFileReader::readAll(file, {.sampleRate = kSpeechSampleRate, .channels = 1});
    std::vector<std::int16_t> samples;
    appendSpeechSamples(sound.samples, samples);
    return samples;
}

// Headerless 16 kHz mono, as pocketsphinx's own tests keep it.
std::vector<std::int16_t> rawSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Zelvo.Test", 3, "No sound in " + file.string());
    std::vector<std::int16_t> samples;
    for (std::int16_t sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);) samples.push_back(sample);
    return samples;
}

// Ogg Vorbis, which the media layer does not open, through Debian's ffmpeg (the benchmarks' peer).
std::vector<std::int16_t> oggSamples(const std::filesystem::path& file) {
    const std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file.string(),
                                             "-ar", std::to_string(kSpeechSampleRate), "-ac", "1",
                                             "-f", "s16le", "-"};
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) throw Error("Zelvo.Test", 5, "No pipe for " + file.string());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string bytes;
    char buffer[8192];
    if (spawned == 0)
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Error("Zelvo.Test", 5, "ffmpeg could not decode " + file.string() + " (install ffmpeg)");
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

// "a.txt"'s first line, or nothing.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The recogniser spells numbers out: "42" is "forty two". None beyond 99, or digits among letters.
std::optional<std::vector<std::string>> spokenNumber(std::string_view token) {
    static constexpr std::array<const char*, 20> kSmall{
        "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static constexpr std::array<const char*, 10> kTens{"", "", "twenty", "thirty", "forty",
                                                       "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (token.empty() || token.size() > 2 || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int n = std::stoi(std::string(token));
    if (n < 20) return std::vector<std::string>{kSmall[static_cast<std::size_t>(n)]};
    std::vector<std::string> words{kTens[static_cast<std::size_t>(n / 10)]};
    if (n % 10 != 0) words.emplace_back(kSmall[static_cast<std::size_t>(n % 10)]);
    return words;
}

// The whole of a gzip file (or of a plain one). Throws zelvo::Error when there is none.
std::string gunzipped(const std::filesystem::path& file) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) throw Error("Zelvo.Test", 1, "No file " + file.string());
    std::string text;
    char buffer[8192];
    for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    gzclose(in);
    return text;
}

// A written prompt as it is read: numbers spelt out; none when it holds what a reader would say
// in a way the text does not tell (symbols, notes in brackets, large numbers).
std::optional<std::vector<std::string>> readText(const std::string& text) {
    if (text.find_first_of("[]<>()\"*#/") != std::string::npos) return std::nullopt;
    std::vector<std::string> words;
    for (const std::string& token : normalizedText(text)) {
        if (std::none_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            words.push_back(token);
            continue;
        }
        const auto number = spokenNumber(token);
        if (!number) return std::nullopt;
        words.insert(words.end(), number->begin(), number->end());
    }
    if (words.empty()) return std::nullopt;
    return words;
}

// The recogniser spells numbers out, so the digits of a TIDIGITS name are read as words.
std::vector<std::string> spokenDigits(std::string_view digits) {
    static constexpr std::array<const char*, 10> kNames{"zero", "one", "two", "three", "four",
                                                        "five", "six",  "seven", "eight", "nine"};
    std::vector<std::string> words;
    for (const char c : digits) {
        if (c >= '0' && c <= '9') words.emplace_back(kNames[static_cast<std::size_t>(c - '0')]);
        else if (c == 'z') words.emplace_back("zero");
        else if (c == 'o') words.emplace_back("oh");
    }
    return words;
}

// The lines "<s> words </s> (id)" of a sphinx transcription, read as clips beside it named by
// `file(id)`. Throws zelvo::Error when there is none.
template <class FileOf>
std::vector<SpeechClip> transcribedClips(const std::filesystem::path& transcription, const std::string& prefix,
                                         FileOf file) {
    std::ifstream in(transcription);
    if (!in) throw Error("Zelvo.Test", 1, "No transcription " + transcription.string());
    std::vector<SpeechClip> clips;
    for (std::string line; std::getline(in, line);) {
        const auto open = line.rfind('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const std::string id = line.substr(open + 1, close - open - 1);
        SpeechClip clip;
        clip.id = prefix + id;
        clip.file = file(id);
        std::istringstream words(line.substr(0, open));
        for (std::string word; words >> word;)
            if (word != "<s>" && word != "</s>") clip.reference.push_back(word);
        clip.samples = speechSamples(clip.file);
        clips.push_back(std::move(clip));
    }
    if (clips.empty()) throw Error("Zelvo.Test", 2, "No clips in " + transcription.string());
    return clips;
}

}  // namespace

std::vector<SpeechClip> loadLibriVoxClips(const std::filesystem::path& folder) {
    return transcribedClips(folder / "transcription", "", [&](const std::string& id) { return folder / (id + ".wav"); });
}

std::vector<SpeechClip> loadHeldApartClips(const std::filesystem::path& testData, const std::filesystem::path& stamps,
                                           const std::filesystem::path& alsaSounds,
                                           const std::filesystem::path& allisonPrompts,
                                           const std::filesystem::path& allisonSounds) {
    std::vector<SpeechClip> clips;
    std::error_code error;
    // Descriptions in other languages carry a suffix ("wombat_desc_fr.ogg"); a stamp without text is left out.
    std::vector<std::filesystem::path> descriptions;
    for (auto it = std::filesystem::recursive_directory_iterator(stamps, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with("_desc.ogg")) descriptions.push_back(it->path());
    }
    if (descriptions.empty()) throw Error("Zelvo.Test", 4, "No spoken stamp descriptions in " + stamps.string());
    std::sort(descriptions.begin(), descriptions.end());
    for (const auto& path : descriptions) {
        const std::string stamp = path.filename().string().substr(0, path.filename().string().size() - 9);
        SpeechClip clip;
        clip.id = "tuxpaint/" + stamp;
        clip.file = path;
        clip.reference = normalizedText(firstLine(path.parent_path() / (stamp + ".txt")));
        if (clip.reference.empty()) continue;
        // Cut close to the words, some shorter than the half second a file transcription needs:
        // given the margin a recording would have.
        const std::vector<std::int16_t> margin(kSpeechSampleRate * 3 / 10, 0);
        clip.samples = margin;
        const std::vector<std::int16_t> sound = oggSamples(path);
        clip.samples.insert(clip.samples.end(), sound.begin(), sound.end());
        clip.samples.insert(clip.samples.end(), margin.begin(), margin.end());
        clips.push_back(std::move(clip));
    }

    const auto cards = testData / "cards";
    for (SpeechClip& clip : transcribedClips(cards / "cards.transcription", "cards/",
                                             [&](const std::string& id) { return cards / (id + ".wav"); }))
        clips.push_back(std::move(clip));

    for (auto it = std::filesystem::directory_iterator(testData / "tidigits", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->path().extension() != ".raw") continue;
        // "dhd.2934z.raw": speaker, then the digits.
        const std::string stem = it->path().stem().string();
        const auto dot = stem.find('.');
        if (dot == std::string::npos) continue;
        SpeechClip clip;
        clip.id = "tidigits/" + stem;
        clip.file = it->path();
        clip.reference = spokenDigits(stem.substr(dot + 1));
        clip.samples = rawSamples(clip.file);
        clips.push_back(std::move(clip));
    }

    // "Front_Center.wav" says "front center"; "Noise.wav" is noise.
    for (auto it = std::filesystem::directory_iterator(alsaSounds, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string stem = it->path().stem().string();
        if (it->path().extension() != ".wav" || stem.find('_') == std::string::npos) continue;
        SpeechClip clip;
        clip.id = "alsa/" + stem;
        clip.file = it->path();
        std::string text = stem;
        std::replace(text.begin(), text.end(), '_', ' ');
        clip.reference = normalizedText(text);
        clip.samples = speechSamples(clip.file);
        clips.push_back(std::move(clip));
    }
    if (std::count_if(clips.begin(), clips.end(), [](const SpeechClip& c) { return c.id.starts_with("alsa/"); }) == 0)
        throw Error("Zelvo.Test", 4, "No spoken channel names in " + alsaSounds.string());

    const std::vector<SpeechClip> prompts = loadAllisonClips(allisonPrompts, allisonSounds, 4);
    clips.insert(clips.end(), prompts.begin(), prompts.end());
    return clips;
}

std::vector<SpeechClip> loadAllisonClips(const std::filesystem::path& prompts, const std::filesystem::path& sounds,
                                         int every) {
    std::istringstream in(gunzipped(prompts));
    std::vector<SpeechClip> clips;
    int index = 0;
    for (std::string line; std::getline(in, line);) {
        // "agent-pass: Please enter your password followed by the pound key."
        const auto colon = line.find(": ");
        if (line.empty() || line.front() == ';' || colon == std::string::npos) continue;
        const std::string id = line.substr(0, colon);
        const auto file = sounds / (id + ".wav");
        const auto words = readText(line.substr(colon + 2));
        std::error_code error;
        if (!words || !std::filesystem::is_regular_file(file, error) || index++ % every != 0) continue;
        SpeechClip clip;
        clip.id = "allison/" + id;
        clip.file = file;
        clip.reference = *words;
        clip.samples = speechSamples(file);
        clips.push_back(std::move(clip));
    }
    if (clips.empty()) throw Error("Zelvo.Test", 2, "No prompts in " + sounds.string());
    return clips;
}

std::vector<SpeechClip> halfOf(const std::vector<SpeechClip>& clips, int half) {
    std::vector<SpeechClip> out;
    for (std::size_t i = static_cast<std::size_t>(half); i < clips.size(); i += 2) out.push_back(clips[i]);
    return out;
}

std::vector<std::string> normalizedWords(const std::vector<SpeechWord>& words) {
    std::vector<std::string> out;
    for (const auto& word : words) {
        // "call-forward" is two words, as the recogniser hears them.
        std::string text;
        for (const char c : word.text + '-') {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'') {
                text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else if (c == '-' && !text.empty()) {
                out.push_back(text);
                text.clear();
            }
        }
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
