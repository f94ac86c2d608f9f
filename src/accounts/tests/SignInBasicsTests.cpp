#include "RecordingAnalyticsClient.h"
#include "accounts/AccountSession.h"
#include "accounts/AnalyticsService.h"
#include "accounts/AuthService.h"
#include "accounts/IdentityToken.h"
#include "accounts/SessionService.h"
#include "accounts/UpdateService.h"
#include "accounts/UserRecordService.h"
#include "platform/cloud/testing/CloudTesting.h"
#include "platform/cloud/testing/MemorySecretStore.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>

#include <set>

namespace zelvo {
namespace {

std::string jwtWithPayload(const std::string& payload) {
    return "header." +
           QByteArray::fromStdString(payload)
               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
               .toStdString() +
           ".signature";
}

TEST(SignInRoutines, NonceIsDrawnFromItsAlphabet) {
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string nonce = randomNonceString(32);
        ASSERT_EQ(nonce.size(), 32u);
        for (const char c : nonce) {
            ASSERT_NE(alphabet.find(c), std::string::npos) << c;
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.count('W'), 0u);
    EXPECT_GT(seen.size(), 60u);
    EXPECT_EQ(sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(SignInRoutines, ReadsTheClaimsOfATokenPayload) {
    // Payloads of lengths that need one and two "=", and bytes that encode to "-" and "_".
    const auto one = readIdentityTokenClaims(jwtWithPayload(R"({"sub":"12","name":"Al"})"), {"sub", "name"});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->at("sub"), "12");
    const auto two = readIdentityTokenClaims(jwtWithPayload(R"({"sub":"1"})"), {"sub"});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->at("sub"), "1");
    const std::string odd = jwtWithPayload(R"({"name":"~~~???"})");
    EXPECT_NE(odd.find_first_of("-_"), std::string::npos);
    EXPECT_EQ(readIdentityTokenClaims(odd, {"name"})->at("name"), "~~~???");
    EXPECT_TRUE(readIdentityTokenClaims(jwtWithPayload(R"({"sub":7})"), {"sub"})->empty());
    EXPECT_FALSE(readIdentityTokenClaims(jwtWithPayload("not json"), {"sub"}));
    EXPECT_FALSE(readIdentityTokenClaims(jwtWithPayload("[1]"), {"sub"}));
    EXPECT_FALSE(readIdentityTokenClaims("single-piece", {"sub"}));
}

TEST(SignInRoutines, ErrorTextsNameTheTypeTheTextAndTheCase) {
    EXPECT_EQ(signInErrorText(authServiceError(AuthServiceErrorCode::missingToken)).toStdString(),
              "AuthServiceError: Authentication token not received. [missingToken]");
    EXPECT_EQ(signInErrorText(Error(kNetworkErrorDomain, 1, "Connection refused")).toStdString(),
              "NetworkError: Connection refused [Zelvo.NetworkError 1]");
    EXPECT_TRUE(UpdateService::shouldStartUpdater("https://x.example/feed"));
    for (const char* feed : {"http://x.example/feed", "HTTPS://x.example/feed", "https://YOUR_HOSTING/feed",
                             "https://x.example/YOUR_HOSTING", ""}) {
        EXPECT_FALSE(UpdateService::shouldStartUpdater(feed)) << feed;
    }
}

// The application state's sign-in part, recording each write with what the keychain held then.
class RecordingState final : public AuthenticationState {
public:
    explicit RecordingState(const KeychainService& keychain) : keychain_(keychain) {}
    bool isAuthenticated() const override { return authenticated; }
    bool needsReAuth() const override { return reAuth; }
    void setAuthUser(const std::optional<AuthUser>& u) override {
        user = u;
        log.push_back(std::string("authUser stored=") + (keychain_.get("auth_user_uid") ? "yes" : "no"));
    }
    void setIsAuthenticated(bool value) override {
        authenticated = value;
        log.push_back(std::string("isAuthenticated=") + (value ? "true" : "false"));
    }
    void setNeedsReAuth(bool value) override {
        reAuth = value;
        log.push_back(std::string("needsReAuth=") + (value ? "true" : "false"));
    }
    void setIsSessionRestored(bool value) override {
        log.push_back(std::string("restored=") + (value ? "true" : "false"));
    }

    std::optional<AuthUser> user;
    bool authenticated = false;
    bool reAuth = false;
    std::vector<std::string> log;

private:
    const KeychainService& keychain_;
};

class AccountSessionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("zelvo.conf").toStdString()};
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    testing::MemorySecretStore store;
    KeychainService keychain{store, "org.zelvo.test"};
    SessionService sessions{keychain};
    QNetworkAccessManager network;
    HttpClient http{network};
    FirebaseAuthClient firebase{http, CloudSettings{}};
    SessionCredentials credentials{firebase, clock};
    AuthService auth{firebase, credentials, defaults, timers, {}};
    testing::RecordingAnalyticsClient client;
    AnalyticsService analytics{client, defaults, timers, "t", "https://eu.example"};
    FirestoreClient firestore{CloudSettings{}, credentials};
    UserRecordService records{firestore, "0.1.0", "Debian GNU/Linux 12"};
    AccountSession account{auth, sessions, credentials, analytics, records};
    RecordingState state{keychain};
    const AuthUser bob{"uid-b", "b@example.com", std::nullopt, AuthProvider::google};
};

TEST_F(AccountSessionTest, ACompletedSignInRunsItsStepsInOrder) {
    state.setNeedsReAuth(true);
    state.log.clear();
    account.completeSignIn(bob, state);
    EXPECT_EQ(state.log,
              (std::vector<std::string>{"authUser stored=yes", "isAuthenticated=true", "needsReAuth=false"}));
    EXPECT_EQ(state.user, bob);
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{
                  "identify uid-b",
                  R"(people {"$email":"b@example.com","auth_provider":"google.com","target":"Orvana"})",
                  R"(track Sign In Completed {"provider":"google.com"})"}));

    // Opted out: no event, but the session, the flags and the rest still happen.
    defaults.setBool("analyticsOptOut", true);
    client.calls.clear();
    account.completeSignIn(bob, state);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_EQ(sessions.checkSession().user, bob);
}

TEST_F(AccountSessionTest, LaunchJudgesTheStoredSession) {
    account.restoreSession(state);
    EXPECT_EQ(state.log, (std::vector<std::string>{"isAuthenticated=false", "restored=true"}));

    sessions.storeSession(bob, "refresh-b");
    state.log.clear();
    account.restoreSession(state);
    EXPECT_EQ(state.log, (std::vector<std::string>{"authUser stored=yes", "isAuthenticated=true",
                                                   "needsReAuth=false", "restored=true"}));
    EXPECT_EQ(credentials.refreshToken(), "refresh-b");
    EXPECT_EQ(client.calls.front(), "identify uid-b");

    keychain.set("2020-01-01T00:00:00Z", "auth_timestamp");
    RecordingState fresh(keychain);
    account.restoreSession(fresh);
    EXPECT_EQ(fresh.log,
              (std::vector<std::string>{"isAuthenticated=false", "needsReAuth=true", "restored=true"}));
    EXPECT_TRUE(store.items.empty());
    EXPECT_TRUE(credentials.refreshToken().empty());

    account.signOut(state);
    EXPECT_FALSE(state.authenticated);
    EXPECT_EQ(state.user, std::nullopt);
}

TEST_F(AccountSessionTest, FindsTheSignInLinkOfAnIncomingUrl) {
    const std::string link = "https://p.example/__/auth/action?apiKey=k&mode=signIn&oobCode=XYZ";
    const QString encoded = QUrl::toPercentEncoding(QString::fromStdString(link));
    EXPECT_EQ(account.signInLink(QUrl("zelvo://emailSignIn?link=" + encoded)), link);
    // A "link" item that is no sign-in link, on a URL that is one itself.
    const QUrl whole("zelvo://emailSignIn?link=nothing&mode=signIn&oobCode=Q");
    EXPECT_EQ(account.signInLink(whole), whole.toString().toStdString());
    EXPECT_EQ(account.signInLink(QUrl("file:///home/u/project.orvana")), std::nullopt);

    testing::LogCapture logs;
    auth.handleAppleSignInCallback(QUrl("zelvo://apple-callback/done?id_token=SECRET#frag"));
    EXPECT_TRUE(logs.contains("⚠️ Apple callback missing id_token. URL: zelvo://apple-callback/done"));
    EXPECT_FALSE(logs.contains("SECRET"));
    EXPECT_FALSE(auth.isSigningIn());
}

}  // namespace
}  // namespace zelvo
