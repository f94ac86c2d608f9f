#include "platform/cloud/Crypto.h"

#include "platform/core/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace zelvo {

std::vector<std::uint8_t> secureRandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Error(kSecureRandomErrorDomain, errno,
                        std::string("Unable to read secure random bytes: ") + std::to_string(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

std::string sha256Raw(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
    return digest.toStdString();
}

std::string sha256Hex(std::string_view bytes) {
    return QByteArray::fromStdString(sha256Raw(bytes)).toHex().toStdString();
}

std::string base64UrlEncode(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

PkcePair makePkcePair() {
    const std::vector<std::uint8_t> bytes = secureRandomBytes(32);
    PkcePair pair;
    pair.verifier =
        base64UrlEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    pair.challenge = base64UrlEncode(sha256Raw(pair.verifier));
    return pair;
}

std::string randomState() {
    const std::vector<std::uint8_t> bytes = secureRandomBytes(32);
    return base64UrlEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace zelvo
