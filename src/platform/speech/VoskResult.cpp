#include "platform/speech/VoskResult.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/speech/SpeechError.h"

namespace zelvo {
namespace {

[[noreturn]] void refuse() {
    throw speechError(SpeechErrorCode::recognitionFailed,
                      "The speech recogniser gave an answer that cannot be read.");
}

}  // namespace

std::vector<SpeechWord> parseVoskResult(std::string_view json, double offset) {
    const auto root = nlohmann::json::parse(json, nullptr, false);
    if (!root.is_object()) refuse();
    const nlohmann::json* list = nullptr;
    if (const auto it = root.find("result"); it != root.end())
        list = &*it;
    else if (const auto partial = root.find("partial_result"); partial != root.end())
        list = &*partial;
    else if (root.contains("text") || root.contains("partial"))
        return {};
    else
        refuse();
    if (!list->is_array()) refuse();

    std::vector<SpeechWord> words;
    words.reserve(list->size());
    for (const auto& entry : *list) {
        const auto word = entry.find("word"), start = entry.find("start"), end = entry.find("end");
        if (!entry.is_object() || word == entry.end() || start == entry.end() || end == entry.end() ||
            !word->is_string() || !start->is_number() || !end->is_number())
            refuse();
        const double from = start->get<double>(), to = end->get<double>();
        words.push_back({word->get<std::string>(), offset + from, std::max(0.0, to - from)});
    }
    return words;
}

}  // namespace zelvo
