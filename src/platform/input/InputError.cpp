#include "platform/input/InputError.h"

#include <array>
#include <utility>

namespace zelvo {

namespace {

constexpr std::array<std::pair<InputErrorCode, const char*>, 3> kSentences{{
    {InputErrorCode::DisplayUnavailable, "The display cannot be opened for input."},
    {InputErrorCode::ExtensionMissing, "The display cannot report global input."},
    {InputErrorCode::ConnectionLost, "The display stopped reporting input."},
}};

}  // namespace

Error inputError(InputErrorCode code, const std::string& detail) {
    std::string text = "Input failed.";
    for (const auto& [entry, sentence] : kSentences) {
        if (entry == code) text = sentence;
    }
    if (!detail.empty()) text += " (" + detail + ")";
    return Error(kInputErrorDomain, static_cast<int>(code), std::move(text));
}

}  // namespace zelvo
