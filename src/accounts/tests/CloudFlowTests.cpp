// Every sign-in path, the user record, the version check and analytics uploads, end to end against
// the local cloud test server that scripts/test starts.
#include "accounts/AuthService.h"
#include "accounts/RemoteConfigService.h"
#include "accounts/SessionCredentials.h"
#include "accounts/UpdateService.h"
#include "accounts/UserRecordService.h"
#include "platform/cloud/HttpAnalyticsClient.h"
#include "platform/cloud/testing/CloudTesting.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ManualTimerSource.h"

#include "IntegrationEnvironment.h"
#include "google/firestore/v1/firestore.grpc.pb.h"

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// Addresses of this run only, so that runs against one server never meet each other's accounts.
std::string uniqueEmail(const std::string& name) {
    static const std::string run = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    return name + "+" + run + "@example.com";
}

// Plays the user at the test server's consent page, with the answers a test asks for.
class ScriptedBrowser {
public:
    enum class Answer { allow, deny, forgeState, forgeChallenge, never };

    bool open(const QUrl& url) {
        opened = url;
        if (answer == Answer::never) {
            if (onNever) QTimer::singleShot(0, onNever);
            return true;
        }
        QUrl approve = url;
        approve.setPath("/o/oauth2/v2/approve");
        QUrlQuery query(approve);
        if (answer == Answer::forgeChallenge) {
            query.removeQueryItem("code_challenge");
            query.addQueryItem("code_challenge", "forged-challenge-forged-challenge-forged-cha");
        }
        query.addQueryItem("decision", answer == Answer::deny ? "deny" : "allow");
        approve.setQuery(query);
        QNetworkRequest request(approve);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, [this, reply] {
            QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
            if (answer == Answer::forgeState) {
                QUrlQuery back(location);
                back.removeQueryItem("state");
                back.addQueryItem("state", "forged");
                location.setQuery(back);
            }
            QNetworkReply* callback = network.get(QNetworkRequest(location));
            QObject::connect(callback, &QNetworkReply::finished, callback, &QObject::deleteLater);
            reply->deleteLater();
        });
        return true;
    }

    Answer answer = Answer::allow;
    QUrl opened;
    std::function<void()> onNever;
    QNetworkAccessManager network;
};

class CloudFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("ZELVO_CLOUD_TEST_HTTP") == nullptr) return;
        defaults = std::make_unique<UserDefaults>(dir.filePath("zelvo.conf").toStdString());
        useSettings(testing::testServerSettings());
    }

    void useSettings(const CloudSettings& settings) {
        auth.reset();
        credentials.reset();
        firebase = std::make_unique<FirebaseAuthClient>(http, settings);
        credentials = std::make_unique<SessionCredentials>(*firebase, clock);
        auth = std::make_unique<AuthService>(*firebase, *credentials, *defaults, timers,
                                             [this](const QUrl& url) { return browser.open(url); });
    }

    // The newest e-mail sign-in link the server has sent to `email`.
    static std::string lastLinkFor(const std::string& email) {
        const nlohmann::json codes = testing::testServerGet("/emulator/v1/projects/zelvo-test/oobCodes");
        std::string link;
        for (const auto& code : codes["oobCodes"]) {
            if (code["email"] == email) link = code["oobLink"].get<std::string>();
        }
        return link;
    }

    AuthUser signInByEmail(const std::string& email) {
        const auto sent = runTask(auth->sendEmailLink(email));
        EXPECT_TRUE(sent.done) << sent.errorText();
        const auto user = runTask(auth->completeEmailLinkSignIn(lastLinkFor(email)));
        EXPECT_TRUE(user.value) << user.errorText();
        return user.value.value_or(AuthUser{});
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    QNetworkAccessManager network;
    HttpClient http{network};
    ScriptedBrowser browser;
    std::unique_ptr<FirebaseAuthClient> firebase;
    std::unique_ptr<SessionCredentials> credentials;
    std::unique_ptr<AuthService> auth;
};

TEST_F(CloudFlowTest, EmailLinkSignInSurvivesARelaunchAndClearsThePendingAddress) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_HTTP");
    const auto sent = runTask(auth->sendEmailLink(uniqueEmail("Ann")));
    ASSERT_TRUE(sent.done) << sent.errorText();
    EXPECT_TRUE(auth->emailLinkSent());
    EXPECT_EQ(auth->pendingEmail(), uniqueEmail("Ann"));
    EXPECT_FALSE(auth->isSigningIn());
    const std::string link = lastLinkFor(uniqueEmail("Ann"));
    ASSERT_TRUE(auth->isSignInWithEmailLink(link)) << link;
    EXPECT_NE(link.find("continueUrl="), std::string::npos);

    useSettings(testing::testServerSettings());  // a new launch: only the user defaults remember
    const auto user = runTask(auth->completeEmailLinkSignIn(link));
    ASSERT_TRUE(user.value) << user.errorText();
    EXPECT_EQ(user.value->email, uniqueEmail("Ann"));
    EXPECT_EQ(user.value->provider, AuthProvider::emailLink);
    EXPECT_FALSE(user.value->uid.empty());
    EXPECT_FALSE(auth->emailLinkSent());
    EXPECT_FALSE(defaults->contains("pendingSignInEmail"));
    EXPECT_FALSE(credentials->refreshToken().empty());

    const auto again = runTask(auth->completeEmailLinkSignIn(link));
    EXPECT_EQ(again.errorText(), "Email address not found. Please try again. [Zelvo.AuthServiceError 4]");
    EXPECT_FALSE(auth->isSigningIn());
}

TEST_F(CloudFlowTest, WrongExpiredAndForeignLinksFailAndKeepThePendingAddress) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_HTTP");
    ASSERT_TRUE(runTask(auth->sendEmailLink(uniqueEmail("bea"))).done);
    const std::string link = lastLinkFor(uniqueEmail("bea"));

    const auto notALink = runTask(auth->completeEmailLinkSignIn("https://example.com/?mode=resetPassword"));
    EXPECT_EQ(notALink.errorText(), "The email link is invalid or expired. [Zelvo.AuthServiceError 3]");

    std::string wrong = link;
    wrong.replace(wrong.find("oobCode=") + 8, 4, "0000");
    const auto refused = runTask(auth->completeEmailLinkSignIn(wrong));
    EXPECT_NE(refused.errorText().find("The action code is invalid."), std::string::npos)
        << refused.errorText();
    EXPECT_EQ(auth->pendingEmail(), uniqueEmail("bea"));

    testing::testServerPost("/__test/expireOobCodes", {{"email", uniqueEmail("bea")}});
    const auto expired = runTask(auth->completeEmailLinkSignIn(link));
    EXPECT_EQ(expired.errorText(), "The action code has expired. [Zelvo.FirebaseAuthError 3]");
    EXPECT_TRUE(auth->emailLinkSent());
    EXPECT_EQ(defaults->stringValue("pendingSignInEmail", ""), uniqueEmail("bea"));
    EXPECT_FALSE(auth->isSigningIn());
}

TEST_F(CloudFlowTest, GoogleSignInSucceedsWithPkceAndState) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_HTTP");
    const auto user = runTask(auth->signInWithGoogle());
    ASSERT_TRUE(user.value) << user.errorText();
    EXPECT_EQ(user.value->provider, AuthProvider::google);
    EXPECT_EQ(user.value->email, "test.user@example.com");
    EXPECT_EQ(user.value->displayName, "Test User");
    EXPECT_FALSE(user.value->uid.empty());
    EXPECT_FALSE(auth->isSigningIn());

    std::vector<QString> names;
    for (const auto& item : QUrlQuery(browser.opened).queryItems()) names.push_back(item.first);
    EXPECT_EQ(names, (std::vector<QString>{"client_id", "response_type", "scope", "redirect_uri", "nonce",
                                           "state", "code_challenge", "code_challenge_method"}));
    EXPECT_TRUE(browser.opened.query(QUrl::FullyEncoded).contains("scope=openid%20email%20profile"));
    EXPECT_TRUE(QUrlQuery(browser.opened).queryItemValue("redirect_uri").startsWith("http://127.0.0.1:"));
    EXPECT_EQ(QUrlQuery(browser.opened).queryItemValue("code_challenge_method"), "S256");
}

TEST_F(CloudFlowTest, GoogleSignInRefusesCancelsForgeriesTimeOutsAndAMissingServer) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_HTTP");
    struct Case {
        ScriptedBrowser::Answer answer;
        std::string error;
    };
    for (const Case& c : {Case{ScriptedBrowser::Answer::deny, "The sign-in was cancelled."},
                          Case{ScriptedBrowser::Answer::forgeState, "did not match this sign-in"},
                          Case{ScriptedBrowser::Answer::forgeChallenge, "Authentication token not received."},
                          Case{ScriptedBrowser::Answer::never, "The sign-in was cancelled."}}) {
        browser.answer = c.answer;
        browser.onNever = [this] { timers.advance(BrowserAuthSession::kDefaultTimeout + 1s); };
        const auto outcome = runTask(auth->signInWithGoogle());
        EXPECT_FALSE(outcome.value);
        EXPECT_NE(outcome.errorText().find(c.error), std::string::npos) << outcome.errorText();
        EXPECT_FALSE(auth->isSigningIn());
    }

    browser.answer = ScriptedBrowser::Answer::allow;
    CloudSettings down = testing::testServerSettings();
    down.oauthTokenUrl = testing::unreachableSettings().oauthTokenUrl;
    useSettings(down);
    EXPECT_NE(runTask(auth->signInWithGoogle()).errorText().find("Zelvo.NetworkError"), std::string::npos);

    CloudSettings noClient = testing::testServerSettings();
    noClient.oauthClientId.clear();
    useSettings(noClient);
    EXPECT_EQ(runTask(auth->signInWithGoogle()).errorText(),
              "Firebase client ID not configured. [Zelvo.AuthServiceError 1]");
    EXPECT_FALSE(auth->isSigningIn());

    useSettings(testing::unreachableSettings());
    const auto offline = runTask(auth->sendEmailLink(uniqueEmail("c")));
    EXPECT_NE(offline.errorText().find("Zelvo.NetworkError"), std::string::npos) << offline.errorText();
    EXPECT_FALSE(auth->emailLinkSent());
    EXPECT_FALSE(defaults->contains("pendingSignInEmail"));
}

class UserRecordTest : public CloudFlowTest {
protected:
    // The stored document, read as its owner.
    std::optional<google::firestore::v1::Document> document(const std::string& uid) {
        const auto token = runTask(credentials->freshIdToken());
        auto stub = google::firestore::v1::Firestore::NewStub(
            grpc::CreateChannel(std::getenv("ZELVO_CLOUD_TEST_GRPC"), grpc::InsecureChannelCredentials()));
        grpc::ClientContext context;
        context.AddMetadata("authorization", "Bearer " + token.value->value_or(""));
        google::firestore::v1::GetDocumentRequest request;
        request.set_name("projects/zelvo-test/databases/(default)/documents/users/" + uid);
        google::firestore::v1::Document out;
        if (!stub->GetDocument(&context, request, &out).ok()) return std::nullopt;
        return out;
    }

    static std::string field(const google::firestore::v1::Document& doc, const std::string& name) {
        const auto it = doc.fields().find(name);
        if (it == doc.fields().end()) return "<absent>";
        if (it->second.has_timestamp_value())
            return std::to_string(it->second.timestamp_value().seconds()) + "." +
                   std::to_string(it->second.timestamp_value().nanos());
        return it->second.string_value();
    }
};

TEST_F(UserRecordTest, SignInsMergeTheRecordAndKeepTheFirstSeenTime) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_GRPC");
    const AuthUser user = signInByEmail(uniqueEmail("dora"));
    FirestoreClient db(testing::testServerSettings(), *credentials);
    UserRecordService records(db, "", "Debian GNU/Linux 12 (bookworm)");

    records.createOrUpdateUser(AuthUser{user.uid, user.email, "Dora", AuthProvider::emailLink});
    ASSERT_TRUE(testing::waitUntil([&] {
        const auto doc = document(user.uid);
        return doc && field(*doc, "authProvider") == "emailLink";
    }));
    const auto first = *document(user.uid);
    EXPECT_EQ(field(first, "email"), uniqueEmail("dora"));
    EXPECT_EQ(field(first, "displayName"), "Dora");
    EXPECT_EQ(field(first, "appVersion"), "unknown");
    EXPECT_EQ(field(first, "macOSVersion"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(field(first, "target"), "Orvana");
    EXPECT_NE(field(first, "firstSeenAt"), "<absent>");
    EXPECT_NE(field(first, "lastSeenAt"), "<absent>");

    records.createOrUpdateUser(AuthUser{user.uid, std::nullopt, std::nullopt, AuthProvider::passkey});
    ASSERT_TRUE(testing::waitUntil([&] {
        const auto doc = document(user.uid);
        return doc && field(*doc, "authProvider") == "passkey";
    }));
    const auto second = *document(user.uid);
    EXPECT_EQ(field(second, "email"), uniqueEmail("dora"));
    EXPECT_EQ(field(second, "displayName"), "Dora");
    EXPECT_EQ(field(second, "firstSeenAt"), field(first, "firstSeenAt"));

    // A restored session whose record was never created creates none.
    const AuthUser other = signInByEmail(uniqueEmail("eve"));
    records.updateLastSeen(other.uid);
    bool marked = false;
    db.setData(UserRecordService::documentPath(other.uid), {{"marker", FirestoreValue::string("x")}},
               SetOptions::merge, [&](const std::optional<Error>& error) { marked = !error; });
    ASSERT_TRUE(testing::waitUntil([&] { return marked; }));
    const auto third = document(other.uid);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->fields().size(), 1u);
}

TEST_F(CloudFlowTest, RemoteMinimumVersionForcesAnUpdateOnce) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_HTTP");
    testing::testServerPost("/__test/remoteConfig",
                            {{"minimum_version_orvana", "1.10"}, {"update_message", "Please update Zelvo."}});
    RemoteConfigClient client(http, testing::testServerSettings(), *defaults, clock);
    RemoteConfigService service(client, "1.9");
    runTask(service.checkVersionRequirement());
    EXPECT_TRUE(service.isUpdateRequired());
    EXPECT_EQ(service.updateMessage(), "Please update Zelvo.");

    // Within the fetch interval the fetch is throttled and the active values still count; later, a
    // lowered minimum and an empty message change nothing found before.
    testing::testServerPost("/__test/remoteConfig",
                            {{"minimum_version_orvana", "0.1"}, {"update_message", ""}});
    RemoteConfigService again(client, "1.9");
    runTask(again.checkVersionRequirement());
    EXPECT_TRUE(again.isUpdateRequired());
    clock.advance(3601s);
    runTask(service.checkVersionRequirement());
    EXPECT_TRUE(service.isUpdateRequired());
    EXPECT_EQ(service.updateMessage(), "Please update Zelvo.");
    EXPECT_EQ(client.stringValue("minimum_version_orvana"), "0.1");

    // A fetch that fails evaluates nothing.
    UserDefaults fresh(dir.filePath("fresh.conf").toStdString());
    RemoteConfigClient offline(http, testing::unreachableSettings(), fresh, clock);
    RemoteConfigService unreachable(offline, "0.0.1");
    runTask(unreachable.checkVersionRequirement());
    EXPECT_FALSE(unreachable.isUpdateRequired());
    EXPECT_EQ(unreachable.updateMessage(), RemoteConfigService::kDefaultMessage);
}

TEST_F(CloudFlowTest, AnalyticsUploadsBatchesOnTheFlushIntervalAndNothingAfterAnOptOut) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_HTTP");
    testing::testServerPost("/__test/analytics/clear");
    HttpAnalyticsClient client(http, timers);
    client.initialize({"0123456789abcdef0123456789abcdef", 60s, false});
    client.setServerUrl(std::getenv("ZELVO_CLOUD_TEST_HTTP"));
    client.registerSuperProperties({{"target", std::string("Orvana")}});
    client.identify("uid-9");
    client.setPeopleProperties({{"auth_provider", std::string("emailLink")}});
    for (int i = 0; i < 3; ++i) client.track("Playhead Seeked", {{"index", std::int64_t{i}}});
    timers.advance(59s);
    EXPECT_EQ(client.queuedEvents(), 3u);
    timers.advance(1s);
    // Events go first, then the people updates.
    ASSERT_TRUE(testing::waitUntil([] {
        const nlohmann::json received = testing::testServerGet("/__test/analytics");
        return received["track"].size() == 3 && received["engage"].size() == 1;
    }));
    const nlohmann::json received = testing::testServerGet("/__test/analytics");
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json& properties = received["track"][i]["properties"];
        EXPECT_EQ(properties["target"], "Orvana");
        EXPECT_EQ(properties["index"], i);
        EXPECT_EQ(properties["distinct_id"], "uid-9");
        EXPECT_EQ(properties["token"], "0123456789abcdef0123456789abcdef");
    }
    EXPECT_EQ(received["engage"][0]["$set"]["auth_provider"], "emailLink");
    ASSERT_TRUE(testing::waitUntil([&] { return client.queuedEvents() == 0; }));

    client.track("Playback Started", {});
    client.optOutTracking();
    client.track("Playback Paused", {});
    EXPECT_EQ(client.queuedEvents(), 0u);
}

TEST_F(CloudFlowTest, TheUpdaterOffersTheNewestVersionAboveTheRunningOne) {
    ZELVO_REQUIRE_ENV("ZELVO_CLOUD_TEST_HTTP");
    const std::string feed = std::string(std::getenv("ZELVO_CLOUD_TEST_HTTP")) + "/appcast.xml";
    QNetworkAccessManager poster;
    QNetworkRequest request(
        QUrl(QString::fromStdString(std::string(std::getenv("ZELVO_CLOUD_TEST_HTTP")) + "/__test/appcast")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/rss+xml");
    QNetworkReply* reply = poster.post(request, QByteArray(R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>Zelvo 1.10</title><enclosure url="https://downloads.example/zelvo-1.10.deb" sparkle:version="1.10"/></item>
<item><title>Zelvo 1.9</title><enclosure url="https://downloads.example/zelvo-1.9.deb" sparkle:version="1.9"/></item>
</channel></rss>)"));
    ASSERT_TRUE(testing::waitUntil([reply] { return reply->isFinished(); }));
    reply->deleteLater();

    AppcastUpdater updater(http, feed, "1.2", true);
    const auto newer = runTask(updater.check());
    ASSERT_TRUE(newer.value) << newer.errorText();
    ASSERT_TRUE(*newer.value);
    EXPECT_EQ((*newer.value)->version, "1.10");
    EXPECT_EQ((*newer.value)->downloadUrl, "https://downloads.example/zelvo-1.10.deb");
    AppcastUpdater current(http, feed, "1.10", true);
    const auto none = runTask(current.check());
    ASSERT_TRUE(none.value);
    EXPECT_FALSE(*none.value);

    // A feed that is not https never starts the updater.
    UpdateService service(http, feed, "1.2");
    EXPECT_FALSE(service.updaterController().canCheckForUpdates());
}

}  // namespace
}  // namespace zelvo
