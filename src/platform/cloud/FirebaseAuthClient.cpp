#include "platform/cloud/FirebaseAuthClient.h"

#include "platform/core/Error.h"

#include <QtCore/QUrlQuery>

#include <array>

namespace zelvo {
namespace {

// Literals stay out of co_await expressions: GCC 12 miscompiles them there.
constexpr const char* kJsonType = "application/json";
constexpr const char* kFormType = "application/x-www-form-urlencoded";

struct ServiceError {
    std::string_view message;
    FirebaseAuthErrorCode code;
    const char* text;
};

// The service's error names and the texts the Firebase SDKs show for them.
constexpr std::array kServiceErrors{
    ServiceError{
        "INVALID_OOB_CODE", FirebaseAuthErrorCode::invalidActionCode,
        "The action code is invalid. This can happen if the code is malformed, expired, or has already "
        "been used."},
    ServiceError{"EXPIRED_OOB_CODE", FirebaseAuthErrorCode::expiredActionCode,
                 "The action code has expired."},
    ServiceError{"INVALID_EMAIL", FirebaseAuthErrorCode::invalidEmail,
                 "The email address is badly formatted."},
    ServiceError{"INVALID_IDP_RESPONSE", FirebaseAuthErrorCode::invalidCredential,
                 "The supplied auth credential is malformed or has expired."},
    ServiceError{"INVALID_ID_TOKEN", FirebaseAuthErrorCode::invalidCredential,
                 "The supplied auth credential is malformed or has expired."},
    ServiceError{"USER_DISABLED", FirebaseAuthErrorCode::userDisabled,
                 "The user account has been disabled by an administrator."},
    ServiceError{"TOKEN_EXPIRED", FirebaseAuthErrorCode::userTokenExpired,
                 "The user's credential is no longer valid. The user must sign in again."},
    ServiceError{"INVALID_REFRESH_TOKEN", FirebaseAuthErrorCode::userTokenExpired,
                 "The user's credential is no longer valid. The user must sign in again."},
    ServiceError{"QUOTA_EXCEEDED", FirebaseAuthErrorCode::quotaExceeded,
                 "The quota for this operation has been exceeded."},
};

Error serviceError(const nlohmann::json& body, int status) {
    std::string message;
    if (body.is_object()) {
        const auto error = body.find("error");
        if (error != body.end() && error->is_object()) {
            const auto text = error->find("message");
            if (text != error->end() && text->is_string()) message = text->get<std::string>();
        }
    }
    // "INVALID_OOB_CODE : detail" carries a detail after the name.
    const std::string name = message.substr(0, message.find_first_of(" :"));
    for (const ServiceError& known : kServiceErrors) {
        if (name == known.message)
            return Error(kFirebaseAuthErrorDomain, static_cast<int>(known.code), known.text);
    }
    return Error(kFirebaseAuthErrorDomain, static_cast<int>(FirebaseAuthErrorCode::internalError),
                 "An internal error has occurred (HTTP " + std::to_string(status) + ").");
}

Error notConfigured() {
    return Error(kFirebaseAuthErrorDomain, static_cast<int>(FirebaseAuthErrorCode::notConfigured),
                 "Cloud sign-in is not configured.");
}

std::optional<std::string> optionalText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return std::nullopt;
    return it->get<std::string>();
}

std::string requiredText(const nlohmann::json& object, const char* key) {
    if (auto text = optionalText(object, key)) return *text;
    throw Error(kFirebaseAuthErrorDomain, static_cast<int>(FirebaseAuthErrorCode::internalError),
                "An internal error has occurred (incomplete answer).");
}

std::chrono::seconds expiresIn(const nlohmann::json& object, const char* key) {
    const auto text = optionalText(object, key);
    if (!text) return std::chrono::seconds(0);
    try {
        return std::chrono::seconds(std::stoll(*text));
    } catch (const std::exception&) {
        return std::chrono::seconds(0);
    }
}

FirebaseUser userFrom(const nlohmann::json& body) {
    FirebaseUser user;
    user.uid = requiredText(body, "localId");
    user.email = optionalText(body, "email");
    user.displayName = optionalText(body, "displayName");
    user.idToken = requiredText(body, "idToken");
    user.refreshToken = requiredText(body, "refreshToken");
    user.expiresIn = expiresIn(body, "expiresIn");
    return user;
}

// The link itself and the links nested in its "link" and "deep_link_id" items, outermost first.
std::vector<QUrl> linkCandidates(std::string_view link) {
    std::vector<QUrl> out;
    QUrl url(QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())), QUrl::StrictMode);
    for (int depth = 0; depth < 3 && url.isValid() && !url.scheme().isEmpty(); ++depth) {
        out.push_back(url);
        const QUrlQuery query(url);
        QString nested = query.queryItemValue("link", QUrl::FullyDecoded);
        if (nested.isEmpty()) nested = query.queryItemValue("deep_link_id", QUrl::FullyDecoded);
        if (nested.isEmpty()) break;
        url = QUrl(nested, QUrl::StrictMode);
    }
    return out;
}

}  // namespace

FirebaseAuthClient::FirebaseAuthClient(HttpClient& http, CloudSettings settings)
    : http_(http), settings_(std::move(settings)) {}

QCoro::Task<nlohmann::json> FirebaseAuthClient::call(std::string method, nlohmann::json body) {
    if (!settings_.isConfigured() || settings_.identityToolkitUrl.empty()) throw notConfigured();
    QUrl url = joinUrl(settings_.identityToolkitUrl, "/v1/accounts:" + method);
    QUrlQuery query;
    query.addQueryItem("key", QString::fromStdString(settings_.apiKey));
    url.setQuery(query);
    const HttpResponse response =
        co_await http_.post(url, QByteArray(kJsonType), QByteArray::fromStdString(body.dump()));
    nlohmann::json answer = nlohmann::json::parse(response.body.toStdString(), nullptr, false);
    if (!response.ok()) throw serviceError(answer, response.status);
    if (!answer.is_object()) throw serviceError(nlohmann::json(), response.status);
    co_return answer;
}

QCoro::Task<void> FirebaseAuthClient::sendSignInLinkToEmail(std::string email,
                                                            ActionCodeSettings actionCode) {
    nlohmann::json body = nlohmann::json::object();
    body["requestType"] = std::string("EMAIL_SIGNIN");
    body["email"] = email;
    body["continueUrl"] = actionCode.continueUrl;
    body["canHandleCodeInApp"] = actionCode.handleCodeInApp;
    co_await call(std::string("sendOobCode"), std::move(body));
}

bool FirebaseAuthClient::isSignInWithEmailLink(std::string_view link) {
    return !emailLinkActionCode(link).empty();
}

std::string emailLinkActionCode(std::string_view link) {
    for (const QUrl& candidate : linkCandidates(link)) {
        const QUrlQuery query(candidate);
        const QString code = query.queryItemValue("oobCode", QUrl::FullyDecoded);
        if (query.queryItemValue("mode") == "signIn" && !code.isEmpty()) return code.toStdString();
    }
    return {};
}

QCoro::Task<FirebaseUser> FirebaseAuthClient::signInWithEmailLink(std::string email, std::string link) {
    const std::string code = emailLinkActionCode(link);
    if (code.empty()) {
        throw Error(kFirebaseAuthErrorDomain, static_cast<int>(FirebaseAuthErrorCode::invalidActionCode),
                    kServiceErrors[0].text);
    }
    nlohmann::json request = nlohmann::json::object();
    request["email"] = email;
    request["oobCode"] = code;
    const nlohmann::json body = co_await call(std::string("signInWithEmailLink"), std::move(request));
    co_return userFrom(body);
}

QCoro::Task<FirebaseUser> FirebaseAuthClient::signInWithGoogleCredential(GoogleCredential credential) {
    std::vector<std::pair<std::string, std::string>> post{{"id_token", credential.idToken},
                                                          {"providerId", "google.com"}};
    if (credential.accessToken) post.emplace_back("access_token", *credential.accessToken);
    if (!credential.rawNonce.empty()) post.emplace_back("nonce", credential.rawNonce);
    nlohmann::json request = nlohmann::json::object();
    request["postBody"] = formEncode(post).toStdString();
    request["requestUri"] = std::string("http://localhost");
    request["returnIdpCredential"] = true;
    request["returnSecureToken"] = true;
    const nlohmann::json body = co_await call(std::string("signInWithIdp"), std::move(request));
    co_return userFrom(body);
}

QCoro::Task<RefreshedIdToken> FirebaseAuthClient::refreshIdToken(std::string refreshToken) {
    if (!settings_.isConfigured() || settings_.secureTokenUrl.empty()) throw notConfigured();
    QUrl url = joinUrl(settings_.secureTokenUrl, "/v1/token");
    QUrlQuery query;
    query.addQueryItem("key", QString::fromStdString(settings_.apiKey));
    url.setQuery(query);
    const QByteArray form = formEncode({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}});
    const HttpResponse response = co_await http_.post(url, QByteArray(kFormType), form);
    const nlohmann::json answer = nlohmann::json::parse(response.body.toStdString(), nullptr, false);
    if (!response.ok() || !answer.is_object()) throw serviceError(answer, response.status);
    co_return RefreshedIdToken{requiredText(answer, "id_token"), requiredText(answer, "refresh_token"),
                               expiresIn(answer, "expires_in")};
}

}  // namespace zelvo
