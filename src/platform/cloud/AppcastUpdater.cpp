#include "platform/cloud/AppcastUpdater.h"

#include "platform/cloud/VersionNumber.h"
#include "platform/core/Error.h"

#include <QtCore/QPointer>
#include <QtCore/QXmlStreamReader>

namespace zelvo {
namespace {

constexpr const char* kUpdaterErrorDomain = "Zelvo.UpdaterError";
constexpr const char* kNotStartedText =
    "Zelvo cannot check for updates: no secure (https) update feed is set up for this copy.";
constexpr auto kSparkle = QLatin1String("http://www.andymatuschak.org/xml-namespaces/sparkle");

}  // namespace

std::vector<AppcastItem> parseAppcast(const QByteArray& xml) {
    std::vector<AppcastItem> items;
    QXmlStreamReader reader(xml);
    std::optional<AppcastItem> current;
    QString version;
    QString shortVersion;
    QString link;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("item")) {
                current = AppcastItem{};
                version.clear();
                shortVersion.clear();
                link.clear();
            } else if (current && name == QLatin1String("title")) {
                current->title = reader.readElementText().toStdString();
            } else if (current && name == QLatin1String("link")) {
                link = reader.readElementText().trimmed();
            } else if (current && reader.namespaceUri() == kSparkle && name == QLatin1String("version")) {
                version = reader.readElementText().trimmed();
            } else if (current && reader.namespaceUri() == kSparkle &&
                       name == QLatin1String("shortVersionString")) {
                shortVersion = reader.readElementText().trimmed();
            } else if (current && name == QLatin1String("enclosure")) {
                const auto attributes = reader.attributes();
                if (attributes.hasAttribute("url"))
                    current->downloadUrl = attributes.value("url").toString().toStdString();
                if (version.isEmpty()) version = attributes.value(kSparkle, "version").toString();
                if (shortVersion.isEmpty())
                    shortVersion = attributes.value(kSparkle, "shortVersionString").toString();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && current) {
            current->version = (shortVersion.isEmpty() ? version : shortVersion).toStdString();
            if (current->downloadUrl.empty()) current->downloadUrl = link.toStdString();
            // Only secure addresses are offered to the browser.
            if (!current->version.empty() && current->downloadUrl.starts_with("https://")) {
                items.push_back(std::move(*current));
            }
            current.reset();
        }
    }
    if (reader.hasError()) return {};
    return items;
}

AppcastUpdater::AppcastUpdater(HttpClient& http, std::string feedUrl, std::string currentVersion,
                               bool startUpdater)
    : http_(http),
      feedUrl_(std::move(feedUrl)),
      currentVersion_(std::move(currentVersion)),
      started_(startUpdater) {}

QCoro::Task<std::optional<AppcastItem>> AppcastUpdater::check() {
    if (!started_) throw Error(kUpdaterErrorDomain, 1, kNotStartedText);
    // Nothing of this object is touched after the wait: it may be gone by then.
    const std::string current = currentVersion_;
    const QUrl feed(QString::fromStdString(feedUrl_));
    const HttpResponse response = co_await http_.get(feed);
    if (!response.ok()) {
        throw Error(kUpdaterErrorDomain, 2,
                    "The update feed could not be read (HTTP " + std::to_string(response.status) + ").");
    }
    std::optional<AppcastItem> newest;
    for (AppcastItem& item : parseAppcast(response.body)) {
        if (!compareSemver(current, item.version)) continue;
        if (!newest || compareSemver(newest->version, item.version)) newest = std::move(item);
    }
    co_return newest;
}

void AppcastUpdater::checkForUpdates() {
    if (checking_) return;
    // Asked by the user: an updater that cannot check says why instead of staying silent.
    if (!started_) {
        emit checkFailed(QString::fromUtf8(kNotStartedText));
        return;
    }
    checking_ = true;
    emit canCheckForUpdatesChanged(false);
    [](QPointer<AppcastUpdater> self) -> QCoro::Task<void> {
        std::optional<AppcastItem> found;
        QString failure;
        try {
            found = co_await self->check();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self) co_return;
        self->checking_ = false;
        emit self->canCheckForUpdatesChanged(true);
        if (!failure.isEmpty()) {
            emit self->checkFailed(failure);
        } else if (found) {
            emit self->updateFound(*found);
        } else {
            emit self->upToDate();
        }
    }(this);
}

}  // namespace zelvo
