#pragma once
// Secure random bytes, SHA-256 and the base64url forms the sign-in protocols use.
// Usable on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

inline constexpr const char* kSecureRandomErrorDomain = "Zelvo.SecureRandomError";

// `count` bytes from the kernel's random source (getrandom); throws Error when it fails.
std::vector<std::uint8_t> secureRandomBytes(std::size_t count);

// SHA-256 of the bytes, as 32 raw bytes or 64 lower-case hexadecimal digits.
std::string sha256Raw(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

// base64url without padding (RFC 4648 §5), as PKCE and JWTs write it.
std::string base64UrlEncode(std::string_view bytes);

// A PKCE pair (RFC 7636): a verifier of 43 unreserved characters and its S256 challenge.
struct PkcePair {
    std::string verifier;
    std::string challenge;
};
PkcePair makePkcePair();

// 32 random bytes as base64url: an unguessable "state" of an authorization request.
std::string randomState();

}  // namespace zelvo
