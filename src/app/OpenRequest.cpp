#include "app/OpenRequest.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace zelvo {
namespace {

// The last path component's extension, as written (a package folder may end in "/").
QString pathExtension(const QUrl& url) {
    QString path = url.path();
    while (path.endsWith(u'/')) path.chop(1);
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

}  // namespace

OpenRoute documentRoute(const QUrl& url) {
    const QString extension = pathExtension(url);
    if (extension == QLatin1String(kStylePresetExtension)) return OpenRoute::stylePreset;
    if (extension == QLatin1String(kProjectExtension)) return OpenRoute::project;
    return OpenRoute::ignored;
}

OpenRequest routeOpenUrl(const QUrl& url, const SignInLinkFinder& signInLink) {
    // Hosts are case-insensitive; QUrl hands them over in lower case.
    if (url.host().compare(QLatin1String("apple-callback"), Qt::CaseInsensitive) == 0)
        return {OpenRoute::appleCallback, url, {}};
    if (signInLink) {
        if (std::optional<std::string> link = signInLink(url))
            return {OpenRoute::emailSignInLink, url, *link};
    }
    return {documentRoute(url), url, {}};
}

QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingFolder) {
    QList<QUrl> urls;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) continue;
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-')) continue;
        const QString absolute = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
        // "scheme:..." with a scheme of two letters or more; a file of that name wins.
        const QUrl asUrl(argument, QUrl::StrictMode);
        const bool looksLikeUrl = !argument.startsWith(u'/') && asUrl.isValid() && asUrl.scheme().size() > 1;
        if (looksLikeUrl && !QFileInfo::exists(absolute))
            urls.push_back(asUrl);
        else
            urls.push_back(QUrl::fromLocalFile(absolute));
    }
    return urls;
}

}  // namespace zelvo
