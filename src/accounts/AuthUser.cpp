#include "accounts/AuthUser.h"

#include <array>
#include <utility>

namespace zelvo {
namespace {

constexpr std::array<std::pair<AuthProvider, std::string_view>, 4> kProviders{{
    {AuthProvider::apple, "apple.com"},
    {AuthProvider::google, "google.com"},
    {AuthProvider::emailLink, "emailLink"},
    {AuthProvider::passkey, "passkey"},
}};

}  // namespace

std::string_view rawValue(AuthProvider provider) {
    for (const auto& [value, raw] : kProviders) {
        if (value == provider) return raw;
    }
    return {};
}

std::optional<AuthProvider> authProviderFromRaw(std::string_view raw) {
    for (const auto& [value, text] : kProviders) {
        if (text == raw) return value;
    }
    return std::nullopt;
}

}  // namespace zelvo
