#pragma once
// The small routines of the sign-in flows: the nonce, its digest, and reading an identity token's
// claims. Claims read here are unverified: they may fill in a display name, never an identity.
// Usable on any thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

// `length` characters (length > 0) from secure random bytes, each byte modulo 64 into the alphabet
// "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._". Throws Error when the random
// source fails.
std::string randomNonceString(std::size_t length);

// SHA-256 of the UTF-8 bytes as 64 lower-case hexadecimal digits.
std::string sha256(std::string_view text);

// The string claims `names` of a JWT's payload (second piece, base64url, JSON object); a claim that
// is missing or not a string is left out. Nothing when the token has no readable payload.
std::optional<std::map<std::string, std::string>> readIdentityTokenClaims(
    std::string_view token, const std::vector<std::string>& names);

}  // namespace zelvo
