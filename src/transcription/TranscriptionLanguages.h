#pragma once
// The languages offered for transcription, in the menus' order: the locale identifier handed to the
// recogniser and the name shown. Thread: any (a constant table).

#include <span>
#include <string_view>

namespace zelvo {

struct TranscriptionLanguage {
    std::string_view code;
    std::string_view name;
};

std::span<const TranscriptionLanguage> supportedLanguages();

}  // namespace zelvo
