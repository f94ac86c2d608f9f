#pragma once
// Who is signed in and how: the sign-in provider by its raw value, the user record, and the verdict
// on the stored session at launch. Plain values, usable on any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

enum class AuthProvider { apple, google, emailLink, passkey };

// "apple.com", "google.com" (Firebase Authentication's provider ids), "emailLink", "passkey".
std::string_view rawValue(AuthProvider provider);
std::optional<AuthProvider> authProviderFromRaw(std::string_view raw);

struct AuthUser {
    std::string uid;
    std::optional<std::string> email;
    std::optional<std::string> displayName;
    AuthProvider provider = AuthProvider::emailLink;

    bool operator==(const AuthUser&) const = default;
};

struct SessionStatus {
    enum class Kind { valid, expired, none };
    Kind kind = Kind::none;
    std::optional<AuthUser> user;  // set for `valid` only

    static SessionStatus valid(AuthUser u) { return {Kind::valid, std::move(u)}; }
    static SessionStatus expired() { return {Kind::expired, std::nullopt}; }
    static SessionStatus none() { return {Kind::none, std::nullopt}; }

    bool operator==(const SessionStatus&) const = default;
};

}  // namespace zelvo
