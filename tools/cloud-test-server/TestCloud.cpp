#include "TestCloud.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace zelvo::testcloud {

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("no random bytes");
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : raw) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string sha256Raw(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string sha256Hex(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : sha256Raw(text)) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string base64Url(const std::string& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

TestCloud::TestCloud(std::string key, std::string project, std::filesystem::path data)
    : apiKey(std::move(key)), projectId(std::move(project)), dataDir(std::move(data)) {}

Account& TestCloud::account(const std::string& provider, const std::string& key, const std::string& email,
                            const std::string& displayName) {
    const std::string id = provider + ":" + key;
    auto it = accountsByKey.find(id);
    if (it == accountsByKey.end()) {
        it = accountsByKey
                 .emplace(id, Account{"uid" + sha256Hex(id).substr(0, 24), email, displayName, provider})
                 .first;
    }
    return it->second;
}

nlohmann::json TestCloud::issueSession(const Account& account) {
    const std::string idToken = "idt-" + randomHex(24);
    const std::string refreshToken = "rft-" + randomHex(24);
    idTokens[idToken] = account.uid;
    refreshTokens[refreshToken] = account.uid;
    return {{"idToken", idToken}, {"refreshToken", refreshToken}, {"expiresIn", "3600"}};
}

std::optional<std::string> TestCloud::uidForIdToken(const std::string& token) {
    const auto it = idTokens.find(token);
    if (it == idTokens.end()) return std::nullopt;
    return it->second;
}

}  // namespace zelvo::testcloud
