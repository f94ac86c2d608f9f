#include "platform/speech/VoskLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/speech/SpeechDigests.h"

#ifndef ZELVO_VOSK_LIBRARY
#define ZELVO_VOSK_LIBRARY ""
#endif

namespace zelvo {
namespace {

template <class Function>
bool bind(void* library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(dlsym(library, name));
    return into != nullptr;
}

std::shared_ptr<const VoskApi> open(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    // A library is code we would run: only the build's own copy of it.
    if (fileSha256(path) != kVoskLibrarySha256) {
        log("[Speech] Vosk library ", path.string(),
            " is not the one Zelvo was built with (its SHA-256 checksum differs); it is not loaded");
        return nullptr;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        log("[Speech] Vosk library not usable: ", dlerror());
        return nullptr;
    }
    auto api = std::make_shared<VoskApi>();
    api->library = library;
    const bool complete =
        bind(library, "vosk_model_new", api->modelNew) && bind(library, "vosk_model_free", api->modelFree) &&
        bind(library, "vosk_recognizer_new", api->recognizerNew) &&
        bind(library, "vosk_recognizer_free", api->recognizerFree) &&
        bind(library, "vosk_recognizer_set_words", api->recognizerSetWords) &&
        bind(library, "vosk_recognizer_set_partial_words", api->recognizerSetPartialWords) &&
        bind(library, "vosk_recognizer_accept_waveform_s", api->acceptWaveformS) &&
        bind(library, "vosk_recognizer_result", api->result) &&
        bind(library, "vosk_recognizer_partial_result", api->partialResult) &&
        bind(library, "vosk_recognizer_final_result", api->finalResult) &&
        bind(library, "vosk_set_log_level", api->setLogLevel);
    if (!complete) {
        log("[Speech] Vosk library ", path.string(), " lacks functions we call");
        dlclose(library);
        return nullptr;
    }
    // Kaldi's own progress lines would flood our log.
    api->setLogLevel(-1);
    return api;
}

}  // namespace

std::shared_ptr<const VoskApi> loadVoskLibrary(const std::vector<std::filesystem::path>& candidates) {
    // Never unloaded: models and recognisers made by it may outlive any one owner.
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<const VoskApi>> loaded;
    const std::lock_guard lock(mutex);
    for (const auto& path : candidates) {
        if (path.empty()) continue;
        auto& slot = loaded[path];
        if (!slot) slot = open(path);
        if (slot) return slot;
    }
    return nullptr;
}

std::vector<std::filesystem::path> voskLibraryCandidates() {
    std::vector<std::filesystem::path> out;
    if (const char* chosen = std::getenv("ZELVO_VOSK_LIBRARY"); chosen != nullptr && *chosen != '\0')
        out.emplace_back(chosen);
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) out.push_back(self.parent_path() / ".." / "lib" / "zelvo" / "libvosk.so");
    out.emplace_back(ZELVO_VOSK_LIBRARY);
    return out;
}

}  // namespace zelvo
