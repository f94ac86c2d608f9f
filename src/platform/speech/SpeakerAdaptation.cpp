#include "platform/speech/SpeakerAdaptation.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Error.h"
#include "platform/core/Log.h"

extern char** environ;

namespace zelvo {
namespace {

bool isExecutable(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> findTool(std::span<const std::filesystem::path> folders, const char* name) {
    for (const auto& folder : folders)
        if (!folder.empty() && isExecutable(folder / name)) return folder / name;
    return std::nullopt;
}

// "-name value" lines, as the model's feat.params holds its front end's settings.
std::map<std::string, std::string> featureParameters(const std::filesystem::path& file) {
    std::map<std::string, std::string> parameters;
    std::ifstream in(file);
    for (std::string name, value; in >> name >> value;) parameters[name] = value;
    return parameters;
}

std::string parameter(const std::map<std::string, std::string>& parameters, const std::string& name,
                      const std::string& otherwise) {
    const auto it = parameters.find(name);
    return it == parameters.end() ? otherwise : it->second;
}

bool isBinaryModelDefinition(const std::filesystem::path& mdef) {
    std::ifstream in(mdef, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    return std::memcmp(magic, "BMDF", 4) == 0;
}

class SendumpReader {
public:
    explicit SendumpReader(const std::filesystem::path& file) : in_(file, std::ios::binary) {}

    std::optional<std::uint32_t> integer() {
        std::uint32_t value = 0;
        if (!in_.read(reinterpret_cast<char*>(&value), sizeof value)) return std::nullopt;
        // Written on the other byte order: no length in this file comes near 65536.
        if (!decided_) {
            decided_ = true;
            swapped_ = value > 65536;
        }
        if (swapped_) value = __builtin_bswap32(value);
        return value;
    }

    // A length-prefixed string; none at the zero length that ends the header.
    std::optional<std::string> text(bool& ended) {
        const auto length = integer();
        if (!length || *length > 65536) return std::nullopt;
        ended = *length == 0;
        if (ended) return std::string();
        std::string value(*length, '\0');
        if (!in_.read(value.data(), *length)) return std::nullopt;
        value.resize(*length - 1);  // its trailing zero
        return value;
    }

    bool bytes(std::vector<std::uint8_t>& out) {
        return static_cast<bool>(in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())));
    }

private:
    std::ifstream in_;
    bool decided_ = false;
    bool swapped_ = false;
};

std::string transcriptionLine(const std::vector<SpeechWord>& words, const std::string& id) {
    std::string line = "<s>";
    for (const auto& word : words) line += " " + word.text;
    return line + " </s> (" + id + ")\n";
}

// The alignment of a long stretch to words that are partly wrong fails as a whole, so the tools
// are given the stretches between pauses, each with the words heard in it.
constexpr double kAlignmentPause = 0.3, kLongestAlignment = 10, kAlignmentMargin = 0.15;

std::vector<HeardUtterance> alignmentPieces(std::span<const HeardUtterance> heard) {
    std::vector<HeardUtterance> pieces;
    for (const auto& utterance : heard) {
        const double length = static_cast<double>(utterance.samples.size()) / kSpeechSampleRate;
        const auto close = [&](std::vector<SpeechWord>& words) {
            if (words.empty()) return;
            const double from = std::max(0.0, words.front().start - kAlignmentMargin),
                         to = std::min(length, words.back().end() + kAlignmentMargin);
            const auto first = static_cast<std::size_t>(from * kSpeechSampleRate),
                       last = std::max(first, static_cast<std::size_t>(to * kSpeechSampleRate));
            pieces.push_back({utterance.samples.subspan(first, std::min(last, utterance.samples.size()) - first),
                              std::move(words)});
            words.clear();
        };
        std::vector<SpeechWord> words;
        for (const auto& word : utterance.words) {
            if (!words.empty() && (word.start - words.back().end() >= kAlignmentPause ||
                                   word.end() - words.front().start > kLongestAlignment))
                close(words);
            words.push_back(word);
        }
        close(words);
    }
    return pieces;
}

struct Step {
    const char* name;
    std::vector<std::string> arguments;
};

}  // namespace

std::vector<std::filesystem::path> defaultAdaptationToolFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* path = std::getenv("PATH")) {
        std::istringstream in(path);
        for (std::string folder; std::getline(in, folder, ':');)
            if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    }
    folders.emplace_back("/usr/lib/sphinxtrain");
    return folders;
}

std::optional<SpeakerAdaptationTools> findSpeakerAdaptationTools(std::span<const std::filesystem::path> folders) {
    const auto fe = findTool(folders, "sphinx_fe"), mdef = findTool(folders, "pocketsphinx_mdef_convert"),
               bw = findTool(folders, "bw"), solve = findTool(folders, "mllr_solve");
    if (!fe || !mdef || !bw || !solve) return std::nullopt;
    return SpeakerAdaptationTools{*fe, *mdef, *bw, *solve};
}

ToolOutcome runTool(const std::vector<std::string>& arguments, const std::filesystem::path& logFile,
                    std::chrono::milliseconds limit) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return ToolOutcome::notStarted;

    // Waiting on the process's descriptor lets the limit hold without polling.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    if (handle >= 0) {
        pollfd watch{handle, POLLIN, 0};
        const auto wait = std::clamp<std::int64_t>(limit.count(), 0, INT32_MAX);
        int ready = 0;
        do {
            ready = ::poll(&watch, 1, static_cast<int>(wait));
        } while (ready < 0 && errno == EINTR);
        ended = ready > 0;
        ::close(handle);
    }
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) return ToolOutcome::timedOut;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ToolOutcome::finished : ToolOutcome::failed;
}

PrivateFolder::PrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-voice-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw Error("Zelvo.SpeechError", 4, "No private temporary folder.");
    path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

bool writeMixtureWeights(const std::filesystem::path& sendump, const std::filesystem::path& out) {
    SendumpReader in(sendump);
    bool ended = false;
    if (!in.text(ended) || ended) return false;  // its title
    std::map<std::string, std::uint32_t> header;
    while (true) {
        const auto line = in.text(ended);
        if (!line) return false;
        if (ended) break;
        std::istringstream words(*line);
        std::string name;
        std::uint32_t value = 0;
        if (words >> name >> value) header[name] = value;
    }
    const auto value = [&](const char* name, std::uint32_t otherwise) {
        const auto it = header.find(name);
        return it == header.end() ? otherwise : it->second;
    };
    // Clustered weights are another layout, which Debian's model does not use.
    if (value("cluster_count", 0) != 0) return false;
    const std::uint32_t shift = value("mixw_shift", 10), features = value("feature_count", 1);
    const auto codewords = in.integer(), senones = in.integer();
    if (!codewords || !senones || *codewords == 0 || *codewords > 4096 || *senones == 0 || *senones > 1'000'000 ||
        features == 0 || features > 16 || shift > 16)
        return false;
    const std::size_t nc = *codewords, ns = *senones, nf = features;
    // Stored by feature and codeword, as negative logarithms in base 1.0001 of which the low bits are dropped.
    std::vector<float> weights(ns * nf * nc);
    std::vector<std::uint8_t> row(ns);
    const double step = std::log(1.0001) * static_cast<double>(1u << shift);
    for (std::size_t f = 0; f < nf; ++f)
        for (std::size_t c = 0; c < nc; ++c) {
            if (!in.bytes(row)) return false;
            for (std::size_t s = 0; s < ns; ++s)
                weights[(s * nf + f) * nc + c] = static_cast<float>(std::exp(-step * row[s]));
        }
    for (std::size_t i = 0; i < ns * nf; ++i) {
        float total = 0;
        for (std::size_t c = 0; c < nc; ++c) total += weights[i * nc + c];
        if (total > 0)
            for (std::size_t c = 0; c < nc; ++c) weights[i * nc + c] /= total;
    }
    std::ofstream file(out, std::ios::binary);
    file << "s3\nversion 1.0\nendhdr\n";
    const std::uint32_t head[] = {0x11223344u, static_cast<std::uint32_t>(ns), static_cast<std::uint32_t>(nf),
                                  static_cast<std::uint32_t>(nc), static_cast<std::uint32_t>(weights.size())};
    file.write(reinterpret_cast<const char*>(head), sizeof head);
    file.write(reinterpret_cast<const char*>(weights.data()), static_cast<std::streamsize>(weights.size() * sizeof(float)));
    return static_cast<bool>(file);
}

std::chrono::milliseconds adaptationTimeLimit(double seconds) {
    return std::chrono::milliseconds(30'000 + static_cast<std::int64_t>(200 * std::max(0.0, seconds)));
}

std::optional<SpeakerTransform> estimateSpeakerTransform(const PocketSphinxModelFiles& model,
                                                         const SpeakerAdaptationTools& tools,
                                                         std::span<const HeardUtterance> heard,
                                                         std::chrono::milliseconds limit) {
    const auto leaveOut = [](const std::string& why) -> std::optional<SpeakerTransform> {
        log("[Speech] Speaker adaptation left out: ", why);
        return std::nullopt;
    };
    std::size_t words = 0, samples = 0;
    for (const auto& utterance : heard) {
        words += utterance.words.size();
        if (!utterance.words.empty()) samples += utterance.samples.size();
    }
    if (words < kLeastWordsToAdapt)
        return leaveOut("the first hearing found " + std::to_string(words) + " words");
    if (static_cast<double>(samples) < kLeastSecondsToAdapt * kSpeechSampleRate)
        return leaveOut("the first hearing found words in " + std::to_string(samples / kSpeechSampleRate) + " s of sound");

    SpeakerTransform transform;
    try {
        transform.folder = std::make_unique<PrivateFolder>();
    } catch (const Error& e) {
        return leaveOut(e.description());
    }
    const std::filesystem::path folder = transform.folder->path(), sound = folder / "sound",
                                counts = folder / "counts";
    std::error_code error;
    std::filesystem::create_directory(sound, error);
    std::filesystem::create_directory(counts, error);
    {
        std::ofstream list(folder / "utterances"), lines(folder / "transcription");
        const std::vector<HeardUtterance> pieces = alignmentPieces(heard);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string id = "u" + std::to_string(i);
            std::ofstream raw(sound / (id + ".raw"), std::ios::binary);
            raw.write(reinterpret_cast<const char*>(pieces[i].samples.data()),
                      static_cast<std::streamsize>(pieces[i].samples.size_bytes()));
            list << id << '\n';
            lines << transcriptionLine(pieces[i].words, id);
        }
        if (!list || !lines) return leaveOut("the sound could not be written");
    }

    std::filesystem::path mixtureWeights = model.acousticModel / "mixture_weights";
    if (!std::filesystem::is_regular_file(mixtureWeights, error)) {
        mixtureWeights = folder / "mixture_weights";
        if (!writeMixtureWeights(model.acousticModel / "sendump", mixtureWeights))
            return leaveOut("the model's mixture weights could not be read");
    }
    const std::filesystem::path params = model.acousticModel / "feat.params";
    const auto parameters = featureParameters(params);
    std::filesystem::path mdef = model.acousticModel / "mdef";
    std::vector<Step> steps;
    if (isBinaryModelDefinition(mdef)) {
        steps.push_back({"pocketsphinx_mdef_convert", {tools.mdefConvert.string(), "-text", mdef.string(),
                                                       (folder / "mdef.txt").string()}});
        mdef = folder / "mdef.txt";
    }
    const std::string m = model.acousticModel.string();
    steps.push_back({"sphinx_fe",
                     {tools.sphinxFe.string(), "-argfile", params.string(), "-samprate", std::to_string(kSpeechSampleRate),
                      "-c", (folder / "utterances").string(), "-di", sound.string(), "-do", sound.string(), "-ei",
                      "raw", "-eo", "mfc", "-raw", "yes"}});
    steps.push_back({"bw",
                     {tools.bw.string(), "-moddeffn", mdef.string(), "-mixwfn", mixtureWeights.string(), "-meanfn",
                      m + "/means", "-varfn", m + "/variances", "-tmatfn", m + "/transition_matrices", "-fdictfn",
                      m + "/noisedict", "-dictfn", model.dictionary.string(), "-ts2cbfn",
                      "." + parameter(parameters, "-model", "cont") + ".", "-feat",
                      parameter(parameters, "-feat", "1s_c_d_dd"), "-svspec", parameter(parameters, "-svspec", "0-38"),
                      "-agc", parameter(parameters, "-agc", "none"), "-varnorm", parameter(parameters, "-varnorm", "no"),
                      // Its own cepstral mean for each stretch, as the decoder takes one for each utterance.
                      "-cmn", "current", "-ctlfn", (folder / "utterances").string(), "-lsnfn",
                      (folder / "transcription").string(), "-cepdir", sound.string(), "-accumdir", counts.string()}});
    transform.matrix = folder / "mllr_matrix";
    steps.push_back({"mllr_solve", {tools.mllrSolve.string(), "-meanfn", m + "/means", "-varfn", m + "/variances",
                                    "-outmllrfn", transform.matrix.string(), "-accumdir", counts.string()}});

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (const Step& step : steps) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        switch (runTool(step.arguments, folder / (std::string(step.name) + ".log"), std::max(left, std::chrono::milliseconds(0)))) {
            case ToolOutcome::finished:
                break;
            case ToolOutcome::notStarted:
                return leaveOut(std::string(step.name) + " did not start");
            case ToolOutcome::failed:
                return leaveOut(std::string(step.name) + " failed");
            case ToolOutcome::timedOut:
                return leaveOut(std::string(step.name) + " took too long");
        }
    }
    if (std::filesystem::file_size(transform.matrix, error) == 0 || error)
        return leaveOut("mllr_solve wrote no transform");
    return transform;
}

}  // namespace zelvo
