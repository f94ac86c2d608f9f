#include "transcription/TranscriptionLanguages.h"

#include <array>

namespace zelvo {

std::span<const TranscriptionLanguage> supportedLanguages() {
    static constexpr std::array<TranscriptionLanguage, 10> kLanguages{{
        {"en-US", "English (US)"},
        {"en-GB", "English (UK)"},
        {"es-ES", "Spanish"},
        {"fr-FR", "French"},
        {"de-DE", "German"},
        {"it-IT", "Italian"},
        {"pt-BR", "Portuguese"},
        {"ja-JP", "Japanese"},
        {"zh-Hans", "Chinese (Simplified)"},
        {"ko-KR", "Korean"},
    }};
    return kLanguages;
}

}  // namespace zelvo
