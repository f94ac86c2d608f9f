#pragma once
// Small HTTP calls of the cloud clients over one QNetworkAccessManager, as main-thread coroutines.
// A transport failure (no connection, time-out, TLS) throws Error in the domain
// "Zelvo.NetworkError"; any HTTP answer, whatever its status, is returned. Bodies are never logged.
// Thread: main thread.

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace zelvo {

inline constexpr const char* kNetworkErrorDomain = "Zelvo.NetworkError";

struct HttpResponse {
    int status = 0;
    QByteArray body;

    bool ok() const { return status >= 200 && status < 300; }
};

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

class HttpClient {
public:
    explicit HttpClient(QNetworkAccessManager& network) : network_(network) {}

    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {},
                                  std::chrono::milliseconds timeout = std::chrono::seconds(60));
    QCoro::Task<HttpResponse> post(QUrl url, QByteArray contentType, QByteArray body,
                                   HttpHeaders headers = {},
                                   std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    QNetworkAccessManager& network_;
};

// "application/x-www-form-urlencoded" of the pairs, each name and value percent-encoded so that
// only RFC 3986's unreserved characters stay as they are ("+" and "/" become %2B and %2F).
QByteArray formEncode(const std::vector<std::pair<std::string, std::string>>& pairs);

// `base` (a scheme and host, perhaps with a path prefix) joined with `path`.
QUrl joinUrl(const std::string& base, const std::string& path);

}  // namespace zelvo
