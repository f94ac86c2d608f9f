#include "platform/speech/SpeechLanguages.h"

#include <array>
#include <cctype>

namespace zelvo {
namespace {

constexpr std::string_view kVoskModels = "https://alphacephei.com/vosk/models/";

VoskModelEntry vosk(std::string name, std::uint64_t megabytes) {
    return {name, std::string(kVoskModels) + name + ".zip", megabytes * 1000 * 1000, {}};
}

// British English has no model of its own in either engine: the US English models hear it.
const std::array<SpeechLanguage, 10>& table() {
    static const std::array<SpeechLanguage, 10> languages{{
        {"en-US", true, vosk("vosk-model-small-en-us-0.15", 40)},
        {"en-GB", true, vosk("vosk-model-small-en-us-0.15", 40)},
        {"es-ES", false, vosk("vosk-model-small-es-0.42", 39)},
        {"fr-FR", false, vosk("vosk-model-small-fr-0.22", 41)},
        {"de-DE", false, vosk("vosk-model-small-de-0.15", 45)},
        {"it-IT", false, vosk("vosk-model-small-it-0.22", 48)},
        {"pt-BR", false, vosk("vosk-model-small-pt-0.3", 31)},
        {"ja-JP", false, vosk("vosk-model-small-ja-0.22", 48)},
        {"zh-Hans", false, vosk("vosk-model-small-cn-0.22", 42)},
        {"ko-KR", false, vosk("vosk-model-small-ko-0.22", 82)},
    }};
    return languages;
}

std::string normalized(std::string_view locale) {
    std::string out;
    for (const char c : locale) {
        if (c == '.' || c == '@') break;
        out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out;
    for (const char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::span<const SpeechLanguage> speechLanguages() { return table(); }

const SpeechLanguage* speechLanguage(std::string_view locale) {
    std::string wanted = normalized(locale);
    if (wanted == "c" || wanted == "posix") wanted = "en-us";
    if (wanted.empty()) return nullptr;
    for (const auto& language : table())
        if (lower(language.code) == wanted) return &language;
    // Chinese written in simplified characters is named by its script or by the mainland.
    if (wanted == "zh-cn" || wanted == "zh-sg" || wanted == "zh-hans-cn") return speechLanguage("zh-Hans");
    const std::string base = wanted.substr(0, wanted.find('-'));
    if (base == "zh") return nullptr;  // traditional characters: no model
    for (const auto& language : table())
        if (lower(language.code).starts_with(base + "-")) return &language;
    return nullptr;
}

}  // namespace zelvo
