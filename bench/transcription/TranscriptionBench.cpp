// Transcription figures, printed with their goals:
// - word error rate of file and of live recognition (20 ms buffers through the live transcriber) on
//   the LibriVox clips of pocketsphinx-testdata that the settings were tuned on, and on the two
//   halves of speech kept apart from that tuning (tuxpaint-stamps-default's spoken descriptions,
//   pocketsphinx-testdata's cards and TIDIGITS), for every installed engine; beside each,
//   pocketsphinx's own whole-utterance decoding (Debian's pocketsphinx_batch) at its defaults on the
//   same clips;
// - the file error rate of one speaker's clips joined into one recording (the tuning clips, and
//   the telephone prompts of each held-apart half), heard once and heard again adapted to the
//   speaker, beside pocketsphinx_batch at its defaults on the same recording;
// - processor seconds per second of sound (the adaptation tools' included) for a 10-minute
//   recording made of the tuning clips, on two threads, heard once and adapted, and the wall time
//   against the sound's length; beside it, Debian's
//   pocketsphinx_batch at its defaults over the same sound, so the figure reads across machines;
// - filler removal making 300 cuts on a one-hour project with 216,000 cursor events, against its
//   peer, one pass copying the events, and the change notices it sends.

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

#include "platform/core/UserDefaults.h"
#include "platform/media/tests/FixtureMedia.h"
#include "platform/speech/SpeechRecognizerPocketSphinx.h"
#include "platform/speech/testing/SpeechCorpus.h"
#include "state/EditorState.h"
#include "state/TranscriptActions.h"
#include "transcription/SpeechLiveTranscriber.h"
#include "transcription/SpeechTranscriptionService.h"
#include "transcription/testing/SpeechBuffers.h"

namespace zelvo {
namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The machine's one-minute load average: the wall times mean little without it.
std::string loadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file) return "unknown";
    double load = 0;
    const int read = std::fscanf(file, "%lf", &load);
    std::fclose(file);
    return read == 1 ? std::to_string(load).substr(0, 5) : "unknown";
}

template <class Task>
auto awaitTask(Task task) {
    using Result = decltype(task)::value_type;
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    std::exception_ptr failure;  // a run that throws (a time-out on a busy machine) ends the wait too
    auto run = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<Result>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    };
    auto running = run();
    // Asleep between events: a spinning main thread would take a processor from the recognisers
    // and count its own spin as their processor time.
    while (!result && !failure)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (failure) std::rethrow_exception(failure);
    return *result;
}

std::vector<SpeechWord> speechWords(const std::vector<TranscriptionSegment>& segments) {
    std::vector<SpeechWord> words;
    for (const auto& s : segments)
        for (const auto& w : s.words) words.push_back({w.word, w.startTime, w.duration});
    return words;
}

struct Engine {
    std::string name;
    std::shared_ptr<SpeechModels> models;
};

class OneChoice final : public SpeechModels {
public:
    OneChoice(std::shared_ptr<SpeechEngines> engines, SpeechChoice choice)
        : engines_(std::move(engines)), choice_(std::move(choice)) {}
    std::optional<SpeechChoice> choose(std::string_view) const override { return choice_; }
    std::shared_ptr<const SpeechModel> load(const SpeechChoice& c) const override { return engines_->load(c); }

private:
    std::shared_ptr<SpeechEngines> engines_;
    SpeechChoice choice_;
};

std::vector<Engine> installedEngines() {
    std::vector<Engine> engines;
    const SpeechEngineSetup setup = defaultSpeechEngineSetup();
    auto all = std::make_shared<SpeechEngines>(setup);
    SpeechEngineSetup pocketsphinxOnly = setup;
    pocketsphinxOnly.voskLibrary = {};
    auto ps = std::make_shared<SpeechEngines>(pocketsphinxOnly);
    if (auto choice = ps->choose("en-US")) engines.push_back({"pocketsphinx", std::make_shared<OneChoice>(ps, *choice)});
    if (auto choice = all->choose("en-US"); choice && choice->engine == SpeechChoice::Engine::vosk)
        engines.push_back({"vosk", std::make_shared<OneChoice>(all, *choice)});
    return engines;
}

// Debian's pocketsphinx_batch at its default settings over the same model and sound: each sound
// decoded whole, as one utterance, the way pocketsphinx decodes a file of its own, with no voice
// detector to cut a short clip (pocketsphinx_continuous's does). A figure that reads across machines.
struct PeerRun {
    double processorSeconds = 0;
    double wallSeconds = 0;
    std::vector<std::vector<std::string>> words;  // of each sound, in order
};

constexpr const char* kPeer = "pocketsphinx_batch (whole utterances) at its defaults";

std::optional<PeerRun> runPeer(const std::vector<std::filesystem::path>& sounds, const std::filesystem::path& folder,
                               std::string& why) {
    const auto model = findPocketSphinxModel(defaultSpeechEngineSetup().pocketsphinxModels);
    if (!model) {
        why = "no pocketsphinx model";
        return std::nullopt;
    }
    // The control file names each sound (a WAV file with its 44-byte header) without its extension;
    // the hypotheses come back in its order.
    const auto control = folder / "peer.ctl", hypotheses = folder / "peer.hyp";
    {
        std::FILE* file = std::fopen(control.c_str(), "w");
        if (!file) {
            why = "no control file";
            return std::nullopt;
        }
        for (const auto& sound : sounds) std::fprintf(file, "%s\n", (sound.parent_path() / sound.stem()).c_str());
        std::fclose(file);
    }
    const std::vector<std::string> arguments{"pocketsphinx_batch", "-adcin", "yes", "-adchdr", "44",
                                             "-cepext", ".wav", "-ctl", control.string(),
                                             "-hyp", hypotheses.string(),
                                             "-hmm", model->acousticModel.string(),
                                             "-lm", model->languageModel.string(),
                                             "-dict", model->dictionary.string(),
                                             "-logfn", "/dev/null"};
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    PeerRun run;
    const double wall0 = wallSeconds();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        why = "pocketsphinx_batch did not start";
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wallSeconds = wallSeconds() - wall0;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "pocketsphinx_batch failed";
        return std::nullopt;
    }
    // A line is the words heard, then "(utterance score)".
    std::FILE* file = std::fopen(hypotheses.c_str(), "r");
    if (!file) {
        why = "pocketsphinx_batch wrote no hypotheses";
        return std::nullopt;
    }
    char line[1 << 16];
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        if (const auto open = text.rfind(" ("); open != std::string::npos) text.resize(open);
        else if (!text.empty() && text.front() == '(') text.clear();
        std::vector<SpeechWord> heard;
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            if (const auto paren = word.find('('); paren != std::string::npos && paren > 0) word.resize(paren);
            heard.push_back({word, 0, 0});
        }
        run.words.push_back(testing::normalizedWords(heard));
    }
    std::fclose(file);
    if (run.words.size() != sounds.size()) {
        why = "pocketsphinx_batch heard " + std::to_string(run.words.size()) + " of " + std::to_string(sounds.size()) +
              " sounds";
        return std::nullopt;
    }
    return run;
}

std::optional<PeerRun> runPeer(const std::filesystem::path& sound, std::string& why) {
    return runPeer(std::vector{sound}, sound.parent_path(), why);
}

struct ClipRates {
    testing::ErrorRate file, live;
};

ClipRates clipRates(const Engine& engine, const std::vector<testing::SpeechClip>& clips,
                    const std::filesystem::path& folder) {
    ClipRates rates;
    SpeechTranscriptionService service({.models = engine.models, .timers = nullptr, .threads = 2});
    awaitTask(service.requestPermission());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto& clip = clips[i];
        const auto path = folder / ("clip-" + std::to_string(i) + ".wav");
        fixture::writeWav(path, kSpeechSampleRate, 1, clip.samples);
        awaitTask(service.transcribe(path, "en-US"));
        rates.file.add(clip.reference, testing::normalizedWords(speechWords(service.segments())));

        auto transcriber = SpeechLiveTranscriber::create({.models = engine.models}, "en_US");
        transcriber->start();
        for (const AudioBuffer& buffer : testing::speechBuffers(clip.samples)) transcriber->append(buffer);
        rates.live.add(clip.reference, testing::normalizedWords(speechWords(awaitTask(transcriber->finish(600)))));
    }
    return rates;
}

// The peer on each clip, in one run; none when it cannot run.
std::optional<testing::ErrorRate> peerRate(const std::vector<testing::SpeechClip>& clips,
                                           const std::filesystem::path& folder, std::string& why) {
    std::vector<std::filesystem::path> sounds;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        sounds.push_back(folder / ("peer-" + std::to_string(i) + ".wav"));
        fixture::writeWav(sounds.back(), kSpeechSampleRate, 1, clips[i].samples);
    }
    const auto peer = runPeer(sounds, folder, why);
    if (!peer) return std::nullopt;
    testing::ErrorRate rate;
    for (std::size_t i = 0; i < clips.size(); ++i) rate.add(clips[i].reference, peer->words[i]);
    return rate;
}

struct ClipSet {
    std::string name;
    std::vector<testing::SpeechClip> clips;
};

void errorRates(const Engine& engine, const std::vector<ClipSet>& sets, const std::filesystem::path& folder) {
    const bool pocketsphinx = engine.name == "pocketsphinx";
    for (const auto& set : sets) {
        const ClipRates ours = clipRates(engine, set.clips, folder);
        std::printf("%s on %s: file WER %.1f%% (%d/%d), live WER %.1f%% (%d/%d, %+.1f points of file)", engine.name.c_str(),
                    set.name.c_str(), 100 * ours.file.rate(), ours.file.errors, ours.file.words, 100 * ours.live.rate(),
                    ours.live.errors, ours.live.words, 100 * (ours.live.rate() - ours.file.rate()));
        if (!pocketsphinx) {
            std::printf("\n");
            continue;
        }
        std::string why;
        const auto peer = peerRate(set.clips, folder, why);
        if (!peer) {
            std::printf("; %s: no figure (%s)\n", kPeer, why.c_str());
            continue;
        }
        // The goal: a tenth fewer errors than the defaults, live within 3 points of file.
        std::printf("; %s %.1f%% (%d/%d), file %.2f of it "
                    "(goal: at most 0.90, live within 3 points)\n",
                    kPeer, 100 * peer->rate(), peer->errors, peer->words,
                    peer->errors > 0 ? static_cast<double>(ours.file.errors) / peer->errors : 0.0);
    }
}

// The processor time of this process and of the tools it ran and waited for.
double processorSecondsWithTools() {
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return processSeconds() + seconds(children.ru_utime) + seconds(children.ru_stime);
}

// Clips one after another with a second between them, as one recording of one speaker; to
// `length` seconds when given, repeating them, with silence to the end (the last clip is not cut).
struct Recording {
    std::vector<std::int16_t> sound;
    // Where each clip begins, so the words heard can be told against the clip at their time.
    std::vector<std::pair<double, const testing::SpeechClip*>> starts;

    double seconds() const { return static_cast<double>(sound.size()) / kSpeechSampleRate; }
    std::vector<std::string> reading() const {
        std::vector<std::string> words;
        for (const auto& [start, clip] : starts) words.insert(words.end(), clip->reference.begin(), clip->reference.end());
        return words;
    }
};

Recording joined(const std::vector<testing::SpeechClip>& clips, double length = 0) {
    Recording recording;
    const std::vector<std::int16_t> pause(kSpeechSampleRate, 0);
    const auto limit = static_cast<std::size_t>(length * kSpeechSampleRate);
    for (std::size_t i = 0; length > 0 || i < clips.size(); ++i) {
        const auto& clip = clips[i % clips.size()];
        if (length > 0 && recording.sound.size() + clip.samples.size() > limit) break;
        recording.starts.emplace_back(recording.seconds(), &clip);
        recording.sound.insert(recording.sound.end(), clip.samples.begin(), clip.samples.end());
        recording.sound.insert(recording.sound.end(), pause.begin(), pause.end());
    }
    if (length > 0) recording.sound.resize(limit);
    return recording;
}

// A word counts for the clip it starts in, so words heard at the wrong time count as errors.
testing::ErrorRate rateByClip(const Recording& recording, const std::vector<SpeechWord>& heard) {
    testing::ErrorRate rate;
    const auto& starts = recording.starts;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const double end = i + 1 < starts.size() ? starts[i + 1].first : 1e9;
        std::vector<SpeechWord> words;
        for (const auto& word : heard)
            if (word.start >= starts[i].first && word.start < end) words.push_back(word);
        rate.add(starts[i].second->reference, testing::normalizedWords(words));
    }
    return rate;
}

struct RecordingRun {
    std::vector<SpeechWord> heard;
    double processorSeconds = 0;
    double wallSeconds = 0;
};

RecordingRun transcribeRecording(const Engine& engine, const std::filesystem::path& path, bool adapt) {
    SpeechTranscriptionService service(
        {.models = engine.models, .timers = nullptr, .threads = 2, .adaptToSpeaker = adapt});
    awaitTask(service.requestPermission());
    RecordingRun run;
    const double cpu0 = processorSecondsWithTools(), wall0 = wallSeconds();
    awaitTask(service.transcribe(path, "en-US"));
    run.processorSeconds = processorSecondsWithTools() - cpu0;
    run.wallSeconds = wallSeconds() - wall0;
    run.heard = speechWords(service.segments());
    return run;
}

// One speaker's clips as one recording, heard once and heard again adapted to the speaker.
void recordingRates(const Engine& engine, const std::string& name, const std::vector<testing::SpeechClip>& clips,
                    const std::filesystem::path& folder) {
    const Recording recording = joined(clips);
    const auto path = folder / "recording.wav";
    fixture::writeWav(path, kSpeechSampleRate, 1, recording.sound);
    const RecordingRun once = transcribeRecording(engine, path, false), adapted = transcribeRecording(engine, path, true);
    const testing::ErrorRate onceRate = rateByClip(recording, once.heard), adaptedRate = rateByClip(recording, adapted.heard);
    std::printf("%s on %s as one %.0f s recording: file WER %.1f%% (%d/%d) heard once, %.1f%% (%d/%d) adapted "
                "to the speaker (%.3f and %.3f processor seconds per second of sound)",
                engine.name.c_str(), name.c_str(), recording.seconds(), 100 * onceRate.rate(), onceRate.errors,
                onceRate.words, 100 * adaptedRate.rate(), adaptedRate.errors, adaptedRate.words,
                once.processorSeconds / recording.seconds(), adapted.processorSeconds / recording.seconds());
    std::string why;
    const auto peer = runPeer(path, why);
    if (!peer) {
        std::printf("; %s: no figure (%s)\n", kPeer, why.c_str());
        return;
    }
    testing::ErrorRate peerRate, adaptedText;
    peerRate.add(recording.reading(), peer->words.front());
    adaptedText.add(recording.reading(), testing::normalizedWords(adapted.heard));
    std::printf("; as one text: adapted %.1f%%, %s %.1f%% (%d/%d), "
                "adapted %.2f of it (goal: at most 0.90)\n",
                100 * adaptedText.rate(), kPeer, 100 * peerRate.rate(), peerRate.errors, peerRate.words,
                peerRate.errors > 0 ? static_cast<double>(adaptedText.errors) / peerRate.errors : 0.0);
}

void processorTime(const Engine& engine, const std::vector<testing::SpeechClip>& clips,
                   const std::filesystem::path& folder) {
    const Recording recording = joined(clips, 600);
    const auto path = folder / "ten-minutes.wav";
    fixture::writeWav(path, kSpeechSampleRate, 1, recording.sound);
    for (const bool adapt : {false, true}) {
        const RecordingRun run = transcribeRecording(engine, path, adapt);
        const double cpu = run.processorSeconds, wall = run.wallSeconds;
        testing::ErrorRate asText;
        const testing::ErrorRate rate = rateByClip(recording, run.heard);
        asText.add(recording.reading(), testing::normalizedWords(run.heard));
        std::printf("%s%s: 10-minute recording on 2 threads: %.1f s of processor time with the tools' "
                    "(%.3f per second of sound; goal: at most 0.3), %.1f s wall, %.3f of its length, the threads busy "
                    "%.0f%% of it; WER %.1f%% (%d/%d) by clip, %.1f%% as one text; load %s\n",
                    engine.name.c_str(), adapt ? " adapted to the speaker" : " heard once", cpu, cpu / 600, wall,
                    wall / 600, 100 * cpu / (2 * wall), 100 * rate.rate(), rate.errors, rate.words,
                    100 * asText.rate(), loadAverage().c_str());
        if (engine.name != "pocketsphinx" || adapt) continue;
        std::string why;
        const auto peer = runPeer(path, why);
        if (!peer) {
            std::printf("%s: no figure (%s)\n", kPeer, why.c_str());
            continue;
        }
        testing::ErrorRate peerRate;
        peerRate.add(recording.reading(), peer->words.front());
        std::printf("%s, one thread: %.1f s of processor time, %.1f s wall, "
                    "WER %.1f%% as one text; ours heard once %.2f of its processor time; load %s\n",
                    kPeer, peer->processorSeconds, peer->wallSeconds, 100 * peerRate.rate(), cpu / peer->processorSeconds,
                    loadAverage().c_str());
    }
}

void fillerRemoval() {
    QTemporaryDir dir;
    UserDefaults store(std::filesystem::path(dir.path().toStdString()) / "zelvo.conf");
    const std::filesystem::path folder(dir.path().toStdString());
    constexpr double kHour = 3600;
    std::vector<double> removal, copy;
    int notices = 0, cuts = 0;
    for (int round = 0; round < 5; ++round) {
        EditorState editor(EditorPreferences(store, BundleResources(folder)));
        Track screen, voice;
        screen.type = Track::TrackType::screenVideo;
        voice.type = Track::TrackType::voiceAudio;
        Clip clip;
        clip.duration = kHour;
        screen.clips = {clip};
        clip.id = Uuid::random();
        voice.clips = {clip};
        editor.timeline().setTracks({screen, voice});
        editor.timeline().setDuration(kHour);
        std::vector<CursorEvent> events(216000);
        for (std::size_t i = 0; i < events.size(); ++i) events[i].timestamp = static_cast<double>(i) / 60;
        editor.timeline().setCursorEvents(std::move(events));
        // A word every 0.4 s, one filler in every 30.
        std::vector<TranscriptionSegment> segments;
        for (int s = 0; s < 300; ++s) {
            TranscriptionSegment segment;
            for (int w = 0; w < 30; ++w) {
                TranscriptionSegment::WordTiming word;
                word.startTime = s * 12.0 + w * 0.4;
                word.duration = 0.3;
                word.word = w == 15 ? "um" : "word";
                segment.words.push_back(word);
            }
            segment.startTime = segment.words.front().startTime;
            segment.duration = 12;
            segments.push_back(std::move(segment));
        }
        editor.setTranscriptionSegments(std::move(segments));
        int published = 0;
        QObject::connect(&editor, &EditorState::transcriptionSegmentsChanged, [&] { ++published; });
        const auto observer = editor.timeline().addObserver([&](Timeline::Property p) {
            if (p == Timeline::Property::cursorEvents || p == Timeline::Property::tracks) ++published;
        });
        const double before = editor.timeline().duration();
        const double t0 = wallSeconds();
        removeFillerWords(editor, 0.5);
        removal.push_back(wallSeconds() - t0);
        editor.timeline().removeObserver(observer);
        notices = published;
        cuts = static_cast<int>(std::lround((before - editor.timeline().duration()) / 0.38));

        const double c0 = wallSeconds();
        std::vector<CursorEvent> copied = editor.timeline().cursorEvents();
        copied.push_back({});
        copy.push_back(wallSeconds() - c0);
    }
    std::sort(removal.begin(), removal.end());
    std::sort(copy.begin(), copy.end());
    std::printf("filler removal: %d cuts on an hour with 216,000 cursor events in %.1f ms (median of 5), "
                "%.1f times one copy of the events (%.2f ms); %d change notices for the captions, "
                "tracks and cursor events (goal: at most 200 ms, one notice per list)\n",
                cuts, 1000 * removal[2], removal[2] / copy[2], 1000 * copy[2], notices);
}

}  // namespace
}  // namespace zelvo

// With arguments, only the parts named: "filler", "errors", "adapted", "speed".
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<std::string> parts(argv + 1, argv + argc);
    const auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    if (wanted("filler")) zelvo::fillerRemoval();
    std::vector<zelvo::testing::SpeechClip> clips;
    try {
        clips = zelvo::testing::loadLibriVoxClips();
    } catch (const std::exception& e) {
        std::printf("no speech figures: %s (scripts/setup --bench installs what they need)\n", e.what());
        return 0;
    }
    std::vector<zelvo::ClipSet> sets{{"the tuning clips", clips}};
    // One speaker's recordings, long enough to adapt to: the tuning clips' reader, and the telephone
    // prompts of each held-apart half.
    std::vector<zelvo::ClipSet> recordings{{"the tuning clips", clips}};
    try {
        auto apart = zelvo::testing::loadHeldApartClips();
        std::map<std::string, std::tuple<int, double, std::size_t>> sources;  // clips, seconds, words
        for (const auto& clip : apart) {
            auto& [count, seconds, words] = sources[clip.id.substr(0, clip.id.find('/'))];
            ++count;
            seconds += clip.seconds();
            words += clip.reference.size();
        }
        std::printf("held-apart speech:");
        for (const auto& [source, figures] : sources)
            std::printf(" %s %d clips, %.0f s, %zu words;", source.c_str(), std::get<0>(figures),
                        std::get<1>(figures), std::get<2>(figures));
        std::printf("\n");
        // One half checks a change; the other is only reported.
        sets.push_back({"held-apart half A (checking)", zelvo::testing::halfOf(apart, 0)});
        sets.push_back({"held-apart half B (untouched)", zelvo::testing::halfOf(apart, 1)});
        for (int half = 0; half < 2; ++half) {
            std::vector<zelvo::testing::SpeechClip> prompts;
            for (auto& clip : zelvo::testing::halfOf(apart, half))
                if (clip.id.starts_with("allison/")) prompts.push_back(std::move(clip));
            recordings.push_back({std::string("held-apart half ") + (half == 0 ? "A" : "B") + "'s prompts", prompts});
        }
    } catch (const std::exception& e) {
        std::printf("no held-apart figures: %s (scripts/setup --bench installs what they need)\n", e.what());
    }
    QTemporaryDir dir;
    const std::filesystem::path folder(dir.path().toStdString());
    for (const auto& engine : zelvo::installedEngines()) {
        try {
            if (wanted("errors")) zelvo::errorRates(engine, sets, folder);
            if (wanted("adapted"))
                for (const auto& recording : recordings) zelvo::recordingRates(engine, recording.name, recording.clips, folder);
            if (wanted("speed")) zelvo::processorTime(engine, clips, folder);
        } catch (const std::exception& e) {
            std::printf("%s: %s\n", engine.name.c_str(), e.what());
        }
    }
    return 0;
}
