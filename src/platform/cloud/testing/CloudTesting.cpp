#include "platform/cloud/testing/CloudTesting.h"

#include "platform/core/Error.h"

#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdlib>
#include <memory>

namespace zelvo::testing {
namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "zelvo-cloud";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

nlohmann::json call(const std::string& path, const std::optional<nlohmann::json>& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString(env("ZELVO_CLOUD_TEST_HTTP") + path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply =
        body ? network.post(request, QByteArray::fromStdString(body->dump())) : network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    return nlohmann::json::parse(data.toStdString(), nullptr, false);
}

}  // namespace

std::string describe(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.descriptionWithDomain();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

std::string Outcome<void>::errorText() const { return describe(error); }

CloudSettings testServerSettings() {
    CloudSettings settings;
    const std::string base = env("ZELVO_CLOUD_TEST_HTTP");
    settings.apiKey = env("ZELVO_CLOUD_TEST_API_KEY");
    settings.projectId = env("ZELVO_CLOUD_TEST_PROJECT");
    settings.appId = "test-app";
    settings.oauthClientId = "1234-abcd.apps.example";
    settings.identityToolkitUrl = base;
    settings.secureTokenUrl = base;
    settings.oauthAuthorizationUrl = base;
    settings.oauthTokenUrl = base;
    settings.firestoreTarget = env("ZELVO_CLOUD_TEST_GRPC");
    settings.firestorePlaintext = true;
    settings.remoteConfigUrl = base;
    settings.analyticsToken = "0123456789abcdef0123456789abcdef";
    settings.analyticsUrl = base;
    settings.updateFeedUrl = base + "/appcast.xml";
    settings.emailLinkUrl = base;
    return settings;
}

CloudSettings unreachableSettings() {
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(probe.serverPort());
    probe.close();
    CloudSettings settings = testServerSettings();
    settings.apiKey = "test-api-key";
    settings.projectId = "zelvo-test";
    settings.identityToolkitUrl = settings.secureTokenUrl = settings.oauthAuthorizationUrl = base;
    settings.oauthTokenUrl = settings.remoteConfigUrl = settings.analyticsUrl = settings.emailLinkUrl = base;
    return settings;
}

nlohmann::json testServerGet(const std::string& path) { return call(path, std::nullopt); }
nlohmann::json testServerPost(const std::string& path, const nlohmann::json& body) {
    return call(path, body);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

}  // namespace zelvo::testing
