#pragma once
// The stored session: the signed-in user, the time of sign-in and the refresh token of the cloud
// session as keychain items, and the verdict at launch (valid for 90 days from the sign-in; using
// the program does not extend it). Thread: main thread.

#include "accounts/AuthUser.h"
#include "accounts/KeychainService.h"

#include <QtCore/QDateTime>

#include <functional>
#include <string>

namespace zelvo {

class SessionService {
public:
    static constexpr int kSessionDurationDays = 90;
    // A stamp further ahead of the clock than this is not believed.
    static constexpr qint64 kFutureSkewSeconds = 5 * 60;

    static constexpr const char* kUidKey = "auth_user_uid";
    static constexpr const char* kEmailKey = "auth_user_email";
    static constexpr const char* kDisplayNameKey = "auth_user_display_name";
    static constexpr const char* kProviderKey = "auth_provider";
    static constexpr const char* kTimestampKey = "auth_timestamp";
    static constexpr const char* kRefreshTokenKey = "auth_refresh_token";

    using Now = std::function<QDateTime()>;

    // `now` gives the current moment (the system clock unless a test supplies one).
    explicit SessionService(KeychainService& keychain, Now now = {});

    // Replaces the stored session with `user`; a failing item is skipped, never reported.
    void storeSession(const AuthUser& user, const std::string& refreshToken = {});
    SessionStatus checkSession() const;
    // Removes the stored session (every item of the keychain service).
    void deleteAll() { keychain_.deleteAll(); }
    // The refresh token of the stored session, empty when there is none.
    std::string storedRefreshToken() const;

    // "2026-12-15T19:48:21Z": UTC, whole seconds.
    static std::string formatTimestamp(const QDateTime& moment);
    // Only that form reads; anything else (fractional seconds included) gives an invalid moment.
    static QDateTime parseTimestamp(const std::string& text);
    // Whole days from `from` to `to` in the local time zone (a partial day does not count).
    static qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to);

private:
    KeychainService& keychain_;
    Now now_;
};

}  // namespace zelvo
