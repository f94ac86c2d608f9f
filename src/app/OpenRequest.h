#pragma once
// What an incoming URL or document asks for: a Sign in with Apple result, an e-mail sign-in link,
// a style-preset or project package to open, or nothing we handle. Also the URLs a command line
// hands over. Thread: main thread (plain functions over values).

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>
#include <string>

namespace zelvo {

enum class OpenRoute { appleCallback, emailSignInLink, stylePreset, project, ignored };

struct OpenRequest {
    OpenRoute route = OpenRoute::ignored;
    QUrl url;
    std::string link;  // emailSignInLink: the sign-in link to complete
};

// The document kinds by exact, case-sensitive extension.
inline constexpr const char* kProjectExtension = "orvana";
inline constexpr const char* kStylePresetExtension = "zelvostyle";

// The sign-in link a URL carries, if any (the accounts' own reading of "emailSignIn" URLs).
using SignInLinkFinder = std::function<std::optional<std::string>(const QUrl&)>;

// The URL handler's routing: the "apple-callback" host, then the e-mail sign-in link, then the
// document kinds by extension.
OpenRequest routeOpenUrl(const QUrl& url, const SignInLinkFinder& signInLink);
// Documents handed over by the file manager: only the two package kinds, by extension.
OpenRoute documentRoute(const QUrl& url);

// The URLs and files of a command line (without the program name): options are skipped, URLs with
// a scheme are kept as they are, anything else is a file path made absolute against `workingFolder`.
QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingFolder);

}  // namespace zelvo
