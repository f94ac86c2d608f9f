#include "accounts/IdentityToken.h"

#include "platform/cloud/Crypto.h"

#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>

namespace zelvo {
namespace {

constexpr std::string_view kNonceAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
static_assert(kNonceAlphabet.size() == 64);

}  // namespace

std::string randomNonceString(std::size_t length) {
    const std::vector<std::uint8_t> bytes = secureRandomBytes(length);
    std::string out;
    out.reserve(length);
    for (const std::uint8_t byte : bytes) out += kNonceAlphabet[byte % 64];
    return out;
}

std::string sha256(std::string_view text) { return sha256Hex(text); }

std::optional<std::map<std::string, std::string>> readIdentityTokenClaims(
    std::string_view token, const std::vector<std::string>& names) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= token.size()) {
        const std::size_t end = std::min(token.find('.', start), token.size());
        if (end > start) pieces.push_back(token.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() < 2) return std::nullopt;
    QByteArray payload(pieces[1].data(), static_cast<qsizetype>(pieces[1].size()));
    while (payload.size() % 4 != 0) payload += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const nlohmann::json json = nlohmann::json::parse(decoded.decoded.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    std::map<std::string, std::string> claims;
    for (const std::string& name : names) {
        const auto it = json.find(name);
        if (it != json.end() && it->is_string()) claims.emplace(name, it->get<std::string>());
    }
    return claims;
}

}  // namespace zelvo
