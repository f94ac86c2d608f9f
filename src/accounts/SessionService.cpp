#include "accounts/SessionService.h"

#include <QtCore/QTimeZone>

#include <regex>

namespace zelvo {

SessionService::SessionService(KeychainService& keychain, Now now)
    : keychain_(keychain), now_(std::move(now)) {
    if (!now_) now_ = [] { return QDateTime::currentDateTimeUtc(); };
}

void SessionService::storeSession(const AuthUser& user, const std::string& refreshToken) {
    // Items of an earlier user (an e-mail the new one lacks) must not survive into this session.
    keychain_.deleteAll();
    auto write = [this](const std::string& value, const char* key) {
        try {
            keychain_.set(value, key);
        } catch (const Error&) {
            // One failed item never keeps the others from being written.
        }
    };
    write(user.uid, kUidKey);
    if (user.email) write(*user.email, kEmailKey);
    if (user.displayName) write(*user.displayName, kDisplayNameKey);
    write(std::string(rawValue(user.provider)), kProviderKey);
    write(formatTimestamp(now_()), kTimestampKey);
    if (!refreshToken.empty()) write(refreshToken, kRefreshTokenKey);
}

SessionStatus SessionService::checkSession() const {
    const std::optional<std::string> uid = keychain_.get(kUidKey);
    if (!uid) return SessionStatus::none();
    const std::optional<std::string> stamp = keychain_.get(kTimestampKey);
    if (!stamp) return SessionStatus::none();
    const QDateTime signedInAt = parseTimestamp(*stamp);
    if (!signedInAt.isValid()) return SessionStatus::none();

    const QDateTime now = now_();
    if (now.secsTo(signedInAt) > kFutureSkewSeconds) return SessionStatus::expired();
    if (wholeDaysBetween(signedInAt, now) > kSessionDurationDays) return SessionStatus::expired();

    AuthUser user;
    user.uid = *uid;
    user.email = keychain_.get(kEmailKey);
    user.displayName = keychain_.get(kDisplayNameKey);
    user.provider =
        authProviderFromRaw(keychain_.get(kProviderKey).value_or("")).value_or(AuthProvider::emailLink);
    return SessionStatus::valid(std::move(user));
}

std::string SessionService::storedRefreshToken() const {
    return keychain_.get(kRefreshTokenKey).value_or("");
}

std::string SessionService::formatTimestamp(const QDateTime& moment) {
    return moment.toUTC().toString("yyyy-MM-ddTHH:mm:ssZ").toStdString();
}

QDateTime SessionService::parseTimestamp(const std::string& text) {
    static const std::regex kForm("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z");
    if (!std::regex_match(text, kForm)) return {};
    QDateTime moment =
        QDateTime::fromString(QString::fromStdString(text.substr(0, 19)), "yyyy-MM-ddTHH:mm:ss");
    if (!moment.isValid()) return {};
    moment.setTimeZone(QTimeZone::utc());
    return moment;
}

qint64 SessionService::wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    const QDateTime a = from.toLocalTime();
    const QDateTime b = to.toLocalTime();
    qint64 days = a.date().daysTo(b.date());
    if (days > 0 && b.time() < a.time()) --days;
    if (days < 0 && b.time() > a.time()) ++days;
    return days;
}

}  // namespace zelvo
