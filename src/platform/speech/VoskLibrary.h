#pragma once
// libvosk.so, loaded at run time: the few C functions of it we call, declared here by us. The
// library ships inside the npm registry's `vosk` package; scripts/setup installs it beside the build.
// Thread: any; the functions are the library's, whose models may be shared by threads.

#include <filesystem>
#include <memory>
#include <vector>

namespace zelvo {

struct VoskModelHandle;
struct VoskRecognizerHandle;

struct VoskApi {
    VoskModelHandle* (*modelNew)(const char* path) = nullptr;
    void (*modelFree)(VoskModelHandle* model) = nullptr;
    VoskRecognizerHandle* (*recognizerNew)(VoskModelHandle* model, float sampleRate) = nullptr;
    void (*recognizerFree)(VoskRecognizerHandle* recognizer) = nullptr;
    void (*recognizerSetWords)(VoskRecognizerHandle* recognizer, int words) = nullptr;
    void (*recognizerSetPartialWords)(VoskRecognizerHandle* recognizer, int words) = nullptr;
    // 1 when an utterance ended with this sound, 0 when it goes on, -1 on failure.
    int (*acceptWaveformS)(VoskRecognizerHandle* recognizer, const short* samples, int count) = nullptr;
    const char* (*result)(VoskRecognizerHandle* recognizer) = nullptr;
    const char* (*partialResult)(VoskRecognizerHandle* recognizer) = nullptr;
    const char* (*finalResult)(VoskRecognizerHandle* recognizer) = nullptr;
    void (*setLogLevel)(int level) = nullptr;

    void* library = nullptr;  // dlopen's handle, closed with the last reference
};

// The first of `candidates` whose SHA-256 is the pinned one, that loads and has every function;
// none when none does. Loaded once per path and kept for the process's life.
std::shared_ptr<const VoskApi> loadVoskLibrary(const std::vector<std::filesystem::path>& candidates);

// Where the library is looked for: $ZELVO_VOSK_LIBRARY, beside the installed program, then the
// build tree's copy that scripts/setup made.
std::vector<std::filesystem::path> voskLibraryCandidates();

}  // namespace zelvo
