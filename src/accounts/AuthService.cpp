#include "accounts/AuthService.h"

#include "accounts/IdentityToken.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/HttpClient.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrlQuery>

#include <array>
#include <memory>

namespace zelvo {
namespace {

struct ErrorCase {
    AuthServiceErrorCode code;
    const char* name;
    const char* text;
};

constexpr std::array kErrorCases{
    ErrorCase{AuthServiceErrorCode::missingClientID, "missingClientID", "Firebase client ID not configured."},
    ErrorCase{AuthServiceErrorCode::missingToken, "missingToken", "Authentication token not received."},
    ErrorCase{AuthServiceErrorCode::invalidEmailLink, "invalidEmailLink",
              "The email link is invalid or expired."},
    ErrorCase{AuthServiceErrorCode::missingEmail, "missingEmail",
              "Email address not found. Please try again."},
    ErrorCase{AuthServiceErrorCode::stateMismatch, "stateMismatch",
              "The sign-in answer did not match this sign-in. Please try again."},
};

// The type names the error texts use for each error domain.
constexpr std::array<std::pair<std::string_view, const char*>, 6> kTypeNames{{
    {kAuthServiceErrorDomain, "AuthServiceError"},
    {kWebAuthSessionErrorDomain, "WebAuthenticationSessionError"},
    {kFirebaseAuthErrorDomain, "FirebaseAuthError"},
    {kNetworkErrorDomain, "NetworkError"},
    {kSecureRandomErrorDomain, "SecureRandomError"},
    {"Zelvo.JSONError", "JSONError"},
}};

constexpr const char* kScope = "openid email profile";
constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr auto kTokenTimeout = std::chrono::seconds(60);

Error jsonReadingError() {
    return Error("Zelvo.JSONError", 1, "The data couldn't be read because it isn't in the correct format.");
}

Error notConfigured() {
    return Error(kFirebaseAuthErrorDomain, static_cast<int>(FirebaseAuthErrorCode::notConfigured),
                 "Cloud sign-in is not configured.");
}

// Clears the flag on every way out of an operation.
struct SigningInScope {
    std::function<void()> end;
    ~SigningInScope() { end(); }
};

}  // namespace

Error authServiceError(AuthServiceErrorCode code) {
    for (const ErrorCase& entry : kErrorCases) {
        if (entry.code == code) return Error(kAuthServiceErrorDomain, static_cast<int>(code), entry.text);
    }
    return Error(kAuthServiceErrorDomain, static_cast<int>(code), "Sign-in failed.");
}

QString signInErrorText(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    if (own == nullptr) return QStringLiteral("Error: %1 [unknown]").arg(QString::fromUtf8(error.what()));
    std::string type = "Error";
    for (const auto& [domain, name] : kTypeNames) {
        if (own->domain() == domain) type = name;
    }
    std::string printed = std::to_string(own->code());
    if (own->domain() == kAuthServiceErrorDomain) {
        for (const ErrorCase& entry : kErrorCases) {
            if (static_cast<int>(entry.code) == own->code()) printed = entry.name;
        }
    } else {
        printed = own->domain() + " " + printed;
    }
    return QString::fromStdString(type + ": " + own->description() + " [" + printed + "]");
}

AuthService::AuthService(FirebaseAuthClient& auth, SessionCredentials& credentials, UserDefaults& defaults,
                         TimerSource& timers, BrowserLauncher browser)
    : auth_(auth),
      credentials_(credentials),
      defaults_(defaults),
      timers_(timers),
      browser_(std::move(browser)) {}

AuthService::~AuthService() = default;

void AuthService::setError(std::optional<QString> error) {
    if (error_ == error) return;
    error_ = std::move(error);
    emit errorChanged();
    emit changed();
}

void AuthService::setPendingEmail(std::optional<std::string> email) {
    pendingEmail_ = std::move(email);
    emit pendingEmailChanged();
    emit changed();
}

void AuthService::setEmailLinkSent(bool sent) {
    emailLinkSent_ = sent;
    emit emailLinkSentChanged(sent);
    emit changed();
}

void AuthService::setSigningIn(bool signingIn) {
    if (isSigningIn_ == signingIn) return;
    isSigningIn_ = signingIn;
    emit isSigningInChanged(signingIn);
    emit changed();
}

void AuthService::begin() {
    setSigningIn(true);
    setError(std::nullopt);
}

QCoro::Task<AuthUser> AuthService::signInWithGoogle() {
    begin();
    const QPointer<AuthService> self(this);
    const SigningInScope scope{[self] {
        if (self) self->setSigningIn(false);
    }};
    co_return co_await runGoogleFlow();
}

QCoro::Task<AuthUser> AuthService::runGoogleFlow() {
    const CloudSettings& settings = auth_.settings();
    if (settings.oauthClientId.empty()) throw authServiceError(AuthServiceErrorCode::missingClientID);
    if (settings.oauthAuthorizationUrl.empty() || settings.oauthTokenUrl.empty()) throw notConfigured();

    const std::string rawNonce = randomNonceString(32);
    const std::string hashedNonce = sha256(rawNonce);
    const PkcePair pkce = makePkcePair();
    const std::string state = randomState();

    auto session = std::make_unique<BrowserAuthSession>(browser_, timers_);
    browserSession_ = session.get();
    const QUrl redirectUri = session->listen();

    QUrl authorization = joinUrl(settings.oauthAuthorizationUrl, "/o/oauth2/v2/auth");
    QUrlQuery query;
    query.addQueryItem("client_id", QString::fromStdString(settings.oauthClientId));
    query.addQueryItem("response_type", "code");
    query.addQueryItem("scope", kScope);
    query.addQueryItem("redirect_uri", redirectUri.toString());
    query.addQueryItem("nonce", QString::fromStdString(hashedNonce));
    query.addQueryItem("state", QString::fromStdString(state));
    query.addQueryItem("code_challenge", QString::fromStdString(pkce.challenge));
    query.addQueryItem("code_challenge_method", "S256");
    authorization.setQuery(query);

    const QUrl callback = co_await session->authenticate(authorization);
    session.reset();

    const QUrlQuery answer(callback);
    // Google reports a refusal on the consent page ("access_denied") as an error item.
    if (answer.hasQueryItem("error")) {
        throw Error(kWebAuthSessionErrorDomain, static_cast<int>(WebAuthSessionErrorCode::canceledLogin),
                    "The sign-in was cancelled.");
    }
    if (answer.queryItemValue("state", QUrl::FullyDecoded).toStdString() != state) {
        throw authServiceError(AuthServiceErrorCode::stateMismatch);
    }
    const std::string code = answer.queryItemValue("code", QUrl::FullyDecoded).toStdString();
    if (code.empty()) throw authServiceError(AuthServiceErrorCode::missingToken);

    std::vector<std::pair<std::string, std::string>> form{
        {"code", code},
        {"client_id", settings.oauthClientId},
        {"redirect_uri", redirectUri.toString().toStdString()},
        {"grant_type", "authorization_code"},
        {"code_verifier", pkce.verifier}};
    if (!settings.oauthClientSecret.empty()) form.emplace_back("client_secret", settings.oauthClientSecret);
    const QUrl tokenUrl = joinUrl(settings.oauthTokenUrl, "/token");
    const QByteArray body = formEncode(form);
    const QByteArray type(kFormType);
    const HttpHeaders noHeaders;
    const HttpResponse response = co_await auth_.http().post(tokenUrl, type, body, noHeaders, kTokenTimeout);

    // The status is not looked at: an OAuth error object has no "id_token" and ends as missingToken.
    const nlohmann::json tokens = nlohmann::json::parse(response.body.toStdString(), nullptr, false);
    if (tokens.is_discarded()) throw jsonReadingError();
    if (!tokens.is_object() || !tokens.contains("id_token") || !tokens["id_token"].is_string()) {
        throw authServiceError(AuthServiceErrorCode::missingToken);
    }
    GoogleCredential credential;
    credential.idToken = tokens["id_token"].get<std::string>();
    if (tokens.contains("access_token") && tokens["access_token"].is_string()) {
        credential.accessToken = tokens["access_token"].get<std::string>();
    }
    credential.rawNonce = rawNonce;
    const auto claims = readIdentityTokenClaims(credential.idToken, {"name"});

    // Only what Firebase Authentication returns is an identity; its failure is the sign-in's failure.
    const FirebaseUser user = co_await auth_.signInWithGoogleCredential(std::move(credential));
    credentials_.setSignedIn(user);
    AuthUser signedIn{user.uid, user.email, user.displayName, AuthProvider::google};
    if (!signedIn.displayName && claims && claims->contains("name"))
        signedIn.displayName = claims->at("name");
    co_return signedIn;
}

void AuthService::cancelSignIn() {
    if (browserSession_) browserSession_->cancel();
}

QCoro::Task<void> AuthService::sendEmailLink(std::string email) {
    begin();
    const QPointer<AuthService> self(this);
    const SigningInScope scope{[self] {
        if (self) self->setSigningIn(false);
    }};
    const std::string& host = auth_.settings().emailLinkUrl;
    if (host.empty()) throw notConfigured();
    ActionCodeSettings actionCode{joinUrl(host, "/finishSignIn?app=orvana").toString().toStdString(), true};
    co_await auth_.sendSignInLinkToEmail(email, std::move(actionCode));
    if (!self) co_return;
    setPendingEmail(email);
    setEmailLinkSent(true);
    defaults_.setString(kPendingEmailKey, email);
}

bool AuthService::isSignInWithEmailLink(std::string_view link) const {
    return FirebaseAuthClient::isSignInWithEmailLink(link);
}

QCoro::Task<AuthUser> AuthService::completeEmailLinkSignIn(std::string link) {
    begin();
    const QPointer<AuthService> self(this);
    const SigningInScope scope{[self] {
        if (self) self->setSigningIn(false);
    }};
    if (!isSignInWithEmailLink(link)) throw authServiceError(AuthServiceErrorCode::invalidEmailLink);
    std::optional<std::string> address = pendingEmail_;
    if (!address && defaults_.contains(kPendingEmailKey))
        address = defaults_.stringValue(kPendingEmailKey, "");
    if (!address || address->empty()) throw authServiceError(AuthServiceErrorCode::missingEmail);

    const FirebaseUser user = co_await auth_.signInWithEmailLink(*address, link);
    if (!self) co_return AuthUser{user.uid, user.email, user.displayName, AuthProvider::emailLink};
    defaults_.remove(kPendingEmailKey);
    setPendingEmail(std::nullopt);
    setEmailLinkSent(false);
    credentials_.setSignedIn(user);
    co_return AuthUser{user.uid, user.email, user.displayName, AuthProvider::emailLink};
}

void AuthService::handleAppleSignInCallback(const QUrl& url) {
    const QUrl bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    log("⚠️ Apple callback missing id_token. URL: ", bare.toString().toStdString());
}

void AuthService::signOut() { credentials_.clear(); }

}  // namespace zelvo
