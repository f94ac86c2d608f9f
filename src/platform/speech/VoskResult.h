#pragma once
// The JSON texts Vosk answers with: a result {"result": [{"word", "start", "end", "conf"}, ...],
// "text": ...}, where a result without words carries only "text", and a partial result
// {"partial": ..., "partial_result": [...]}. Thread: any.

#include <string_view>
#include <vector>

#include "platform/speech/SpeechRecognizer.h"

namespace zelvo {

// The words of a result or a partial result, each shifted by `offset` seconds. Throws zelvo::Error
// (recognitionFailed) for a text that is not such an answer.
std::vector<SpeechWord> parseVoskResult(std::string_view json, double offset = 0);

}  // namespace zelvo
