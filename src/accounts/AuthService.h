#pragma once
// The program's sign-in service: Google sign-in in the user's browser (authorization code with
// PKCE and a checked state, loopback redirect) and e-mail sign-in links, both through Firebase
// Authentication. Each operation hands back the signed-in user; the caller stores the session and
// updates the program's state. The service publishes its progress and the screens' error text.
// Thread: main thread.

#include "accounts/AuthUser.h"
#include "accounts/SessionCredentials.h"
#include "platform/cloud/BrowserAuthSession.h"
#include "platform/cloud/FirebaseAuthClient.h"
#include "platform/core/Error.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace zelvo {

class TimerSource;
class UserDefaults;

inline constexpr const char* kAuthServiceErrorDomain = "Zelvo.AuthServiceError";

enum class AuthServiceErrorCode : int {
    missingClientID = 1,   // "Firebase client ID not configured."
    missingToken = 2,      // "Authentication token not received."
    invalidEmailLink = 3,  // "The email link is invalid or expired."
    missingEmail = 4,      // "Email address not found. Please try again."
    stateMismatch = 5,     // the browser's answer does not belong to this sign-in
};

Error authServiceError(AuthServiceErrorCode code);

// The screens' error text: "<type>: <description> [<case>]", e.g.
// "AuthServiceError: Authentication token not received. [missingToken]".
QString signInErrorText(const std::exception& error);

class AuthService final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPendingEmailKey = "pendingSignInEmail";

    AuthService(FirebaseAuthClient& auth, SessionCredentials& credentials, UserDefaults& defaults,
                TimerSource& timers, BrowserLauncher browser);
    ~AuthService() override;

    bool isSigningIn() const { return isSigningIn_; }
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error);
    const std::optional<std::string>& pendingEmail() const { return pendingEmail_; }
    void setPendingEmail(std::optional<std::string> email);
    bool emailLinkSent() const { return emailLinkSent_; }
    void setEmailLinkSent(bool sent);

    QCoro::Task<AuthUser> signInWithGoogle();
    QCoro::Task<void> sendEmailLink(std::string email);
    QCoro::Task<AuthUser> completeEmailLinkSignIn(std::string link);
    bool isSignInWithEmailLink(std::string_view link) const;
    // Ends a Google sign-in that waits for the browser, with the cancellation error.
    void cancelSignIn();
    void handleAppleSignInCallback(const QUrl& url);
    // Forgets the cloud session's tokens.
    void signOut();

signals:
    void changed();
    void isSigningInChanged(bool signingIn);
    void errorChanged();
    void pendingEmailChanged();
    void emailLinkSentChanged(bool sent);

private:
    void begin();
    void setSigningIn(bool signingIn);
    QCoro::Task<AuthUser> runGoogleFlow();

    FirebaseAuthClient& auth_;
    SessionCredentials& credentials_;
    UserDefaults& defaults_;
    TimerSource& timers_;
    BrowserLauncher browser_;
    bool isSigningIn_ = false;
    std::optional<QString> error_;
    std::optional<std::string> pendingEmail_;
    bool emailLinkSent_ = false;
    QPointer<BrowserAuthSession> browserSession_;
};

}  // namespace zelvo
