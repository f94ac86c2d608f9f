#pragma once
// The languages speech can be recognised in and the model each engine has for them. A language
// without a model of its own is unavailable: it is never heard with another language's model.
// Thread: any (constant tables).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvo {

// A Vosk model as alphacephei publishes it: a zip archive holding one folder named `name`.
struct VoskModelEntry {
    std::string name;
    std::string url;
    std::uint64_t bytes = 0;  // the archive's size as published, for the offer's text
    std::string sha256;       // lower-case hex of the archive; empty when not known to this build
};

struct SpeechLanguage {
    std::string_view code;      // "en-US"
    bool pocketsphinx = false;  // Debian's US English model serves it
    std::optional<VoskModelEntry> vosk;
};

std::span<const SpeechLanguage> speechLanguages();

// The language of a locale identifier: "en-US", "en_US", "en_US.UTF-8", "de" and "de_AT" all find
// their entry by code first and language second; "C" and "POSIX" are US English. None when the
// language is not in the table.
const SpeechLanguage* speechLanguage(std::string_view locale);

}  // namespace zelvo
