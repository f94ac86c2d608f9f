#pragma once
// The steps that a completed sign-in, the launch and Sign Out take on the program's state, the
// same wherever they are started: the sign-in screen, the shell's handler of e-mail links, the
// launch step and the settings window. Thread: main thread.

#include "accounts/AuthUser.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace zelvo {

class AnalyticsService;
class AuthService;
class SessionCredentials;
class SessionService;
class UserRecordService;

// The part of the application state that sign-in writes (the application state implements it).
class AuthenticationState {
public:
    virtual ~AuthenticationState() = default;
    virtual bool isAuthenticated() const = 0;
    virtual bool needsReAuth() const = 0;
    virtual void setAuthUser(const std::optional<AuthUser>& user) = 0;
    virtual void setIsAuthenticated(bool authenticated) = 0;
    virtual void setNeedsReAuth(bool needsReAuth) = 0;
    virtual void setIsSessionRestored(bool restored) = 0;
};

class AccountSession {
public:
    AccountSession(AuthService& auth, SessionService& sessions, SessionCredentials& credentials,
                   AnalyticsService& analytics, UserRecordService& userRecords);

    AuthService& authService() { return auth_; }

    // Stores the session, marks the program signed in, identifies the user, sends "Sign In
    // Completed" and writes the user record, in that order.
    void completeSignIn(const AuthUser& user, AuthenticationState& state);
    // At launch: a beta build is let in; an expired session is removed and asks for a new sign-in;
    // a valid one signs the user in again. Finally marks the session as judged.
    void restoreSession(AuthenticationState& state);
    // Signs out and removes the stored session.
    void signOut(AuthenticationState& state);

    // The sign-in link an incoming URL carries: its "link" item for host "emailSignIn", else the
    // whole URL; nothing when neither is a sign-in link.
    std::optional<std::string> signInLink(const QUrl& url) const;
    // Completes an e-mail link sign-in; nothing on success, else the text of the error message
    // ("Email sign-in failed: ...").
    QCoro::Task<std::optional<QString>> completeEmailLinkSignIn(std::string link, AuthenticationState& state);

private:
    AuthService& auth_;
    SessionService& sessions_;
    SessionCredentials& credentials_;
    AnalyticsService& analytics_;
    UserRecordService& userRecords_;
};

}  // namespace zelvo
