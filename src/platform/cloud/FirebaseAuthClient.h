#pragma once
// Firebase Authentication over its REST interface (Identity Toolkit and Secure Token): e-mail
// sign-in links, sign-in with a Google credential, and the refresh of a session's ID token.
// Failures of the service throw Error in "Zelvo.FirebaseAuthError" with the SDK's user texts;
// transport failures throw "Zelvo.NetworkError". Tokens are never logged. Thread: main thread.

#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/HttpClient.h"

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

inline constexpr const char* kFirebaseAuthErrorDomain = "Zelvo.FirebaseAuthError";

enum class FirebaseAuthErrorCode : int {
    notConfigured = 1,
    invalidActionCode = 2,
    expiredActionCode = 3,
    invalidEmail = 4,
    invalidCredential = 5,
    userDisabled = 6,
    userTokenExpired = 7,
    quotaExceeded = 8,
    internalError = 9,
};

// What Firebase Authentication returned for a signed-in user.
struct FirebaseUser {
    std::string uid;
    std::optional<std::string> email;
    std::optional<std::string> displayName;
    std::string idToken;
    std::string refreshToken;
    std::chrono::seconds expiresIn{0};
};

struct ActionCodeSettings {
    std::string continueUrl;
    bool handleCodeInApp = true;
};

struct GoogleCredential {
    std::string idToken;
    std::optional<std::string> accessToken;
    // The nonce whose SHA-256 the authorization request carried; Firebase checks it against the token.
    std::string rawNonce;
};

struct RefreshedIdToken {
    std::string idToken;
    std::string refreshToken;
    std::chrono::seconds expiresIn{0};
};

class FirebaseAuthClient {
public:
    FirebaseAuthClient(HttpClient& http, CloudSettings settings);

    const CloudSettings& settings() const { return settings_; }
    HttpClient& http() const { return http_; }

    QCoro::Task<void> sendSignInLinkToEmail(std::string email, ActionCodeSettings actionCode);
    // True when `link`, or the link nested in its "link" or "deep_link_id" item, is an e-mail
    // sign-in link (mode "signIn" with an action code).
    static bool isSignInWithEmailLink(std::string_view link);
    QCoro::Task<FirebaseUser> signInWithEmailLink(std::string email, std::string link);
    QCoro::Task<FirebaseUser> signInWithGoogleCredential(GoogleCredential credential);
    QCoro::Task<RefreshedIdToken> refreshIdToken(std::string refreshToken);

private:
    QCoro::Task<nlohmann::json> call(std::string method, nlohmann::json body);

    HttpClient& http_;
    CloudSettings settings_;
};

// The action code ("oobCode") of a sign-in link, nested or not; empty when it has none.
std::string emailLinkActionCode(std::string_view link);

}  // namespace zelvo
