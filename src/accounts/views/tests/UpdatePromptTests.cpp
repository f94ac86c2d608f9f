// "Check for Updates…" as the user meets it: the feed on a loopback server, the updater's check
// and the box that tells the outcome.
#include "accounts/views/UpdatePrompt.h"
#include "platform/cloud/testing/CloudTesting.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <atomic>
#include <chrono>
#include <thread>

namespace zelvo {
namespace {

constexpr const char* kFeed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>Zelvo 1.10</title><enclosure url="https://downloads.example/zelvo-1.10.deb" sparkle:version="1.10"/></item>
<item><title>Zelvo 1.9</title><enclosure url="https://downloads.example/zelvo-1.9.deb" sparkle:version="1.9"/></item>
</channel></rss>)";

struct FeedServer {
    httplib::Server http;
    std::atomic<int> status{200};
    int port = 0;
    std::thread thread;

    FeedServer() {
        http.Get("/appcast.xml", [this](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(kFeed, "application/rss+xml");
        });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        http.stop();
        thread.join();
    }
    std::string feed() const { return "http://127.0.0.1:" + std::to_string(port) + "/appcast.xml"; }
};

QAbstractButton* buttonTitled(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) return button;
    return nullptr;
}

TEST(UpdatePrompt, EachOutcomeOfACheckIsShownUpToDateTheNewVersionOrTheError) {
    FeedServer server;
    QNetworkAccessManager network;
    HttpClient http{network};
    QWidget window;
    struct Case {
        const char* running;
        int status;
        bool started;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {"1.2", 200, true, "A new version of Zelvo is available", "Zelvo 1.10 is available. Download it now?"},
        {"1.10", 200, true, "You're up to date!", "Zelvo is currently the newest version available."},
        {"1.2", 500, true, "Update Error!", "The update feed could not be read (HTTP 500)."},
        {"1.2", 200, false, "Update Error!",
         "Zelvo cannot check for updates: no secure (https) update feed is set up for this copy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + c.running);
        server.status = c.status;
        AppcastUpdater updater(http, server.feed(), c.running, c.started);
        std::vector<QUrl> opened;
        auto* prompt = new UpdatePrompt(updater, &window, {}, [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        updater.checkForUpdates();
        ASSERT_TRUE(testing::waitUntil([&] { return prompt->message() != nullptr && prompt->message()->isVisible(); }));
        QMessageBox& box = *prompt->message();
        EXPECT_EQ(box.windowTitle(), c.title);
        EXPECT_TRUE(box.text().contains(c.text)) << box.text().toStdString();
        EXPECT_TRUE(updater.canCheckForUpdates() || !c.started);
        if (QAbstractButton* download = buttonTitled(box, "Download")) {
            download->click();
            EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://downloads.example/zelvo-1.10.deb")});
        } else {
            ASSERT_FALSE(box.buttons().isEmpty());
            box.buttons().front()->click();
            EXPECT_TRUE(opened.empty());
        }
        EXPECT_TRUE(testing::waitUntil([&] { return !prompt->message() || !prompt->message()->isVisible(); }));
        delete prompt;
    }
}

}  // namespace
}  // namespace zelvo
