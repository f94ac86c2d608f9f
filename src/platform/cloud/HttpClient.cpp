#include "platform/cloud/HttpClient.h"

#include "platform/core/Error.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace zelvo {
namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QNetworkRequest makeRequest(const QUrl& url, const HttpHeaders& headers, std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    return request;
}

QCoro::Task<HttpResponse> finish(QNetworkReply* raw) {
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw Error(kNetworkErrorDomain, static_cast<int>(reply->error()),
                    reply->errorString().toStdString());
    }
    co_return HttpResponse{status.toInt(), reply->readAll()};
}

}  // namespace

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout) {
    co_return co_await finish(network_.get(makeRequest(url, headers, timeout)));
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, QByteArray contentType, QByteArray body,
                                           HttpHeaders headers, std::chrono::milliseconds timeout) {
    QNetworkRequest request = makeRequest(url, headers, timeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    co_return co_await finish(network_.post(request, body));
}

QByteArray formEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    QByteArray out;
    for (const auto& [name, value] : pairs) {
        if (!out.isEmpty()) out += '&';
        out += QByteArray::fromStdString(name).toPercentEncoding();
        out += '=';
        out += QByteArray::fromStdString(value).toPercentEncoding();
    }
    return out;
}

QUrl joinUrl(const std::string& base, const std::string& path) {
    std::string text = base;
    while (!text.empty() && text.back() == '/') text.pop_back();
    return QUrl(QString::fromStdString(text + path));
}

}  // namespace zelvo
