#include "platform/speech/SpeechModelDownload.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/core/MainThread.h"
#include "platform/speech/SpeechDigests.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechRecognizerVosk.h"
#include "platform/speech/ZipArchive.h"

namespace zelvo {
namespace {

Error downloadError(const std::string& text) { return speechError(SpeechErrorCode::modelUnavailable, text); }

bool allowedAddress(const QUrl& url) {
    if (url.scheme() == "https") return true;
    const QString host = url.host();
    return url.scheme() == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1");
}

// Empty on success, else what went wrong; the worker's answers come back as values.
std::string hashAndInstall(const std::filesystem::path& part, const std::string& expectedSha256,
                           const std::filesystem::path& installRoot, const std::string& name) {
    try {
        QFile file(QString::fromStdString(part.string()));
        if (!file.open(QIODevice::ReadOnly)) return "The downloaded speech model cannot be read.";
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file)) return "The downloaded speech model cannot be read.";
        file.close();
        if (hash.result().toHex().toStdString() != expectedSha256) {
            std::filesystem::remove(part);
            return "The downloaded speech model is damaged (its checksum does not match); download it again.";
        }
        const std::filesystem::path unpack = installRoot / ("." + name + ".unpack");
        std::filesystem::remove_all(unpack);
        try {
            extractZip(part, unpack);
        } catch (const Error& e) {
            std::filesystem::remove_all(unpack);
            std::filesystem::remove(part);
            return e.description();
        }
        if (!isVoskModelFolder(unpack / name)) {
            std::filesystem::remove_all(unpack);
            std::filesystem::remove(part);
            return "The downloaded archive holds no speech model named " + name + ".";
        }
        const std::filesystem::path target = installRoot / name;
        const std::filesystem::path manifest = installRoot / (name + ".sha256");
        // What was unpacked from the checked archive is what a later load checks the folder against.
        writeFolderManifest(unpack / name, installRoot / ("." + name + ".sha256.new"));
        const std::filesystem::path old = installRoot / ("." + name + ".old");
        std::filesystem::remove_all(old);
        if (std::filesystem::exists(target)) std::filesystem::rename(target, old);
        std::filesystem::rename(unpack / name, target);
        std::filesystem::rename(installRoot / ("." + name + ".sha256.new"), manifest);
        std::filesystem::remove_all(unpack);
        std::filesystem::remove_all(old);
        std::filesystem::remove(part);
        return {};
    } catch (const std::exception& e) {
        return std::string("The speech model could not be installed: ") + e.what();
    }
}

}  // namespace

SpeechModelDownload::SpeechModelDownload(QNetworkAccessManager& network, VoskModelEntry entry,
                                         std::filesystem::path installRoot, QObject* parent)
    : QObject(parent), network_(network), entry_(std::move(entry)), installRoot_(std::move(installRoot)) {}

SpeechModelDownload::~SpeechModelDownload() {
    if (reply_) reply_->abort();
}

std::filesystem::path SpeechModelDownload::partFile() const { return installRoot_ / (entry_.name + ".zip.part"); }

void SpeechModelDownload::cancel() {
    cancelled_ = true;
    if (reply_) reply_->abort();
}

QCoro::Task<std::filesystem::path> SpeechModelDownload::run() {
    const QUrl url(QString::fromStdString(entry_.url));
    if (!url.isValid() || !allowedAddress(url))
        throw downloadError("Speech models are downloaded only over https.");
    if (entry_.name.empty() || entry_.name.find('/') != std::string::npos || entry_.name.front() == '.')
        throw downloadError("The speech model's name is not a plain folder name.");
    // What is not checked is not installed: without a digest to compare, nothing is fetched.
    if (!isSha256Hex(entry_.sha256))
        throw downloadError("Zelvo knows no SHA-256 checksum for the speech model " + entry_.name +
                            ", so it is not downloaded. Pick a folder holding the model instead.");
    std::error_code error;
    std::filesystem::create_directories(installRoot_, error);
    if (error) throw downloadError("The folder for speech models cannot be made: " + error.message() + ".");

    QFile part(QString::fromStdString(partFile().string()));
    if (!part.open(QIODevice::ReadWrite)) throw downloadError("The speech model cannot be written to " + installRoot_.string() + ".");
    const qint64 have = part.size();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (have > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + "-");
    QPointer<SpeechModelDownload> self(this);
    cancelled_ = false;
    reply_ = network_.get(request);
    QNetworkReply* reply = reply_;
    bool started = false;
    std::optional<std::string> writeFailure;
    auto begin = [&] {
        if (started) return;
        started = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (status == 206) {
            part.seek(have);
            received_ = have;
            total_ = length > 0 ? have + length : 0;
        } else {
            // The server sends the whole archive: start over.
            part.resize(0);
            part.seek(0);
            received_ = 0;
            total_ = length > 0 ? length : 0;
        }
    };
    connect(reply, &QNetworkReply::readyRead, this, [&, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200 && status != 206) return;
        begin();
        const QByteArray bytes = reply->readAll();
        if (part.write(bytes) != bytes.size()) {
            writeFailure = "The disk refused the speech model.";
            reply->abort();
            return;
        }
        received_ += bytes.size();
        emit progressChanged(received_, total_);
    });
    if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
    if (!self) co_return {};
    reply_ = nullptr;
    reply->deleteLater();
    part.close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (writeFailure) throw downloadError(*writeFailure);
    if (cancelled_) throw downloadError("The speech model's download was stopped.");
    if (status == 416) {
        // What we have is more than the archive: it cannot be resumed.
        std::filesystem::remove(partFile(), error);
        throw downloadError("The speech model's download could not be resumed; try again.");
    }
    if (reply->error() != QNetworkReply::NoError || (status != 200 && status != 206))
        throw downloadError("The speech model could not be downloaded (" +
                            (status ? "HTTP " + std::to_string(status) : reply->errorString().toStdString()) + ").");
    if (total_ > 0 && received_ != total_) throw downloadError("The speech model's download ended early; try again.");

    // Hashing and unpacking run on a thread of their own and come back by a post.
    auto failure = std::make_shared<std::optional<std::string>>();
    std::string sha = entry_.sha256;
    std::transform(sha.begin(), sha.end(), sha.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::thread([failure, token = std::weak_ptr<const void>(alive_), self, part = partFile(), sha = std::move(sha),
                 root = installRoot_, name = entry_.name]() mutable {
        std::string result = hashAndInstall(part, sha, root, name);
        postToMainThread(token, [failure, self, result = std::move(result)] {
            *failure = result;
            if (self) emit self->installFinished();
        });
    }).detach();
    while (!*failure) {
        co_await qCoro(this, &SpeechModelDownload::installFinished);
        if (!self) co_return {};
    }
    if (!(*failure)->empty()) throw downloadError(**failure);
    co_return installRoot_ / entry_.name;
}

}  // namespace zelvo
