#pragma once
// Downloading a Vosk model on first use: the archive comes from its public address into a
// ".part" file beside the installed models, a later attempt resumes it where it stopped, its
// SHA-256 must match the entry's digest (an entry without one is refused before anything is
// fetched), and it is unpacked and moved into place in one rename, so a model folder is either
// whole or absent. Only https addresses are fetched (and
// http to the loopback, for tests). Thread: main thread (hashing and unpacking run on a worker).

#include <cstdint>
#include <filesystem>
#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "platform/speech/SpeechLanguages.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace zelvo {

class SpeechModelDownload final : public QObject {
    Q_OBJECT
public:
    // `installRoot` is the folder of installed models (SpeechEngineSetup::installedModels).
    SpeechModelDownload(QNetworkAccessManager& network, VoskModelEntry entry, std::filesystem::path installRoot,
                        QObject* parent = nullptr);
    ~SpeechModelDownload() override;

    // The installed model's folder. Throws zelvo::Error (network, damaged archive, disk); what was
    // received stays for the next attempt unless it proved damaged.
    QCoro::Task<std::filesystem::path> run();
    // Stops the transfer; run() then throws. What was received stays.
    void cancel();

    std::int64_t received() const { return received_; }
    std::int64_t total() const { return total_; }  // 0 while unknown
    std::filesystem::path partFile() const;

signals:
    void progressChanged(std::int64_t received, std::int64_t total);
    void installFinished();  // the unpacking has ended, well or not

private:
    QNetworkAccessManager& network_;
    VoskModelEntry entry_;
    std::filesystem::path installRoot_;
    QNetworkReply* reply_ = nullptr;
    bool cancelled_ = false;
    std::int64_t received_ = 0;
    std::int64_t total_ = 0;
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
