// The Vosk model download against a loopback server that serves a small model archive with ranges:
// a whole download is checked and installed, a cut-short one resumes, a damaged or hostile
// archive installs nothing.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "platform/core/Error.h"
#include "platform/speech/SpeechDigests.h"
#include "platform/speech/SpeechEngines.h"
#include "platform/speech/SpeechModelDownload.h"
#include "platform/speech/ZipArchive.h"

namespace zelvo {
namespace {

class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[6] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};
[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

void put16(std::string& out, std::uint16_t v) { out.append({char(v & 0xFF), char(v >> 8)}); }
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A zip of stored files: (name, content) pairs; a name ending in "/" is a folder.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out, directory;
    for (const auto& [name, content] : files) {
        const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                          static_cast<uInt>(content.size())));
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, static_cast<std::uint32_t>(content.size())),
            put32(out, static_cast<std::uint32_t>(content.size()));
        put16(out, static_cast<std::uint16_t>(name.size())), put16(out, 0);
        out += name + content;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 0), put16(directory, 0),
            put16(directory, 0);
        put32(directory, crc), put32(directory, static_cast<std::uint32_t>(content.size())),
            put32(directory, static_cast<std::uint32_t>(content.size()));
        put16(directory, static_cast<std::uint16_t>(name.size())), put16(directory, 0), put16(directory, 0),
            put16(directory, 0), put16(directory, 0);
        put32(directory, 0), put32(directory, offset);
        directory += name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, static_cast<std::uint16_t>(files.size())),
        put16(out, static_cast<std::uint16_t>(files.size()));
    put32(out, static_cast<std::uint32_t>(directory.size())), put32(out, directoryOffset), put16(out, 0);
    return out;
}

std::string sha256(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

const std::string kModel = zipOf({{"tiny-model/", ""},
                                  {"tiny-model/am/final.mdl", std::string(5000, 'm')},
                                  {"tiny-model/conf/model.conf", "--sample-frequency=16000\n"}});

struct Server {
    httplib::Server http;
    std::string body = kModel;
    std::vector<std::string> ranges;
    int port = 0;
    std::thread thread;

    Server() {
        http.Get("/models/tiny-model.zip", [this](const httplib::Request& req, httplib::Response& res) {
            ranges.push_back(req.get_header_value("Range"));
            res.set_content(body, "application/zip");  // httplib answers a Range with 206 and the part
        });
        // Each answer closes its connection: a connection the client keeps for another request
        // would hold the server's worker, and so stop(), until the keep-alive time runs out.
        http.set_keep_alive_max_count(1);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() { stop(); }
    void stop() {
        if (!thread.joinable()) return;
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/models/tiny-model.zip"; }
};

struct DownloadFixture {
    QTemporaryDir dir;
    std::filesystem::path root = std::filesystem::path(dir.path().toStdString()) / "speech-models";
    QNetworkAccessManager network;
    Server server;

    VoskModelEntry entry(std::string digest = sha256(kModel)) {
        return {"tiny-model", server.url(), kModel.size(), std::move(digest)};
    }
    // The installed folder, or the error's description.
    std::pair<std::filesystem::path, std::string> download(const VoskModelEntry& e, std::vector<std::int64_t>* progress = nullptr) {
        SpeechModelDownload download(network, e, root);
        if (progress) QObject::connect(&download, &SpeechModelDownload::progressChanged, [&](std::int64_t r, std::int64_t) { progress->push_back(r); });
        std::optional<std::pair<std::filesystem::path, std::string>> result;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                result = {co_await download.run(), ""};
            } catch (const Error& err) {
                result = {{}, err.description()};
            }
        };
        auto task = run();
        while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return *result;
    }
};

TEST(SpeechModelDownload, InstallsACheckedModelWithProgress) {
    DownloadFixture f;
    std::vector<std::int64_t> progress;
    const auto [folder, error] = f.download(f.entry(), &progress);
    ASSERT_EQ(error, "");
    EXPECT_EQ(folder, f.root / "tiny-model");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "am" / "final.mdl"));
    EXPECT_FALSE(std::filesystem::exists(f.root / "tiny-model.zip.part"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), static_cast<std::int64_t>(kModel.size()));
}

TEST(SpeechModelDownload, TheServerIsDoneWhenTheDownloadIs) {
    // Stopping waits for the server's open connections; one left open would take seconds to time out.
    DownloadFixture f;
    ASSERT_EQ(f.download(f.entry()).second, "");
    const auto start = std::chrono::steady_clock::now();
    f.server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(SpeechModelDownload, AnInstalledModelIsCheckedAgainstWhatWasUnpacked) {
    namespace fs = std::filesystem;
    const struct {
        const char* change;
        std::function<void(const fs::path& folder, const fs::path& manifest)> make;
        std::string error;  // after the folder's path
    } cases[] = {
        {"none", [](const fs::path&, const fs::path&) {}, ""},
        {"a file rewritten",
         [](const fs::path& folder, const fs::path&) { std::ofstream(folder / "am" / "final.mdl") << "other"; },
         "/am/final.mdl has changed since it was installed (its SHA-256 checksum differs), so it is not used."},
        {"a file added",
         [](const fs::path& folder, const fs::path&) { std::ofstream(folder / "am" / "extra.so") << "code"; },
         "/am/extra.so was not part of the model as installed, so it is not used."},
        {"a file removed", [](const fs::path& folder, const fs::path&) { fs::remove(folder / "conf" / "model.conf"); },
         "/conf/model.conf is missing."},
        {"no record", [](const fs::path&, const fs::path& manifest) { fs::remove(manifest); },
         " has no record of its checksums."},
    };
    for (const auto& c : cases) {
        DownloadFixture f;
        const auto [folder, error] = f.download(f.entry());
        ASSERT_EQ(error, "");
        const fs::path manifest = f.root / "tiny-model.sha256";
        ASSERT_TRUE(fs::is_regular_file(manifest));
        EXPECT_EQ(installedManifest(folder), manifest);
        c.make(folder, manifest);
        const auto mismatch = folderManifestMismatch(folder, manifest);
        if (c.error.empty()) {
            EXPECT_EQ(mismatch, std::nullopt) << c.change;
        } else {
            ASSERT_TRUE(mismatch) << c.change;
            EXPECT_NE(mismatch->find(folder.string() + c.error), std::string::npos) << c.change << ": " << *mismatch;
        }
    }
}

TEST(SpeechModelDownload, ResumesWhereTheLastAttemptStopped) {
    DownloadFixture f;
    std::filesystem::create_directories(f.root);
    std::ofstream(f.root / "tiny-model.zip.part", std::ios::binary) << kModel.substr(0, 1000);
    const auto [folder, error] = f.download(f.entry());
    ASSERT_EQ(error, "");
    EXPECT_EQ(f.server.ranges, (std::vector<std::string>{"bytes=1000-"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "conf" / "model.conf"));
}

TEST(SpeechModelDownload, ADamagedArchiveInstallsNothing) {
    DownloadFixture f;
    const auto [folder, error] = f.download(f.entry(std::string(64, '0')));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(f.root / "tiny-model"));
    EXPECT_FALSE(std::filesystem::exists(f.root / "tiny-model.zip.part"));
}

TEST(SpeechModelDownload, AModelWithoutAKnownChecksumIsNotFetched) {
    DownloadFixture f;
    for (const std::string& digest : std::vector<std::string>{"", "not-a-digest", std::string(63, 'a')}) {
        const auto [folder, error] = f.download(f.entry(digest));
        EXPECT_EQ(error, "Zelvo knows no SHA-256 checksum for the speech model tiny-model, so it is not "
                         "downloaded. Pick a folder holding the model instead.")
            << digest;
    }
    EXPECT_TRUE(f.server.ranges.empty());
    EXPECT_FALSE(std::filesystem::exists(f.root / "tiny-model"));
}

TEST(SpeechModelDownload, AnUpperCaseDigestIsTheSameDigest) {
    DownloadFixture f;
    std::string digest = sha256(kModel);
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto [folder, error] = f.download(f.entry(digest));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "am" / "final.mdl"));
}

TEST(SpeechModelDownload, RefusesPlainHttpToOtherHosts) {
    DownloadFixture f;
    auto e = f.entry();
    e.url = "http://example.com/tiny-model.zip";
    EXPECT_EQ(f.download(e).second, "Speech models are downloaded only over https.");
}

TEST(ZipArchive, RefusesEntriesThatLeaveTheFolder) {
    QTemporaryDir dir;
    const std::filesystem::path root(dir.path().toStdString());
    for (const std::string name : {"../evil", "/etc/evil", "a/../../evil"}) {
        std::ofstream(root / "bad.zip", std::ios::binary | std::ios::trunc) << zipOf({{name, "x"}});
        EXPECT_THROW(extractZip(root / "bad.zip", root / "out"), Error) << name;
        EXPECT_FALSE(std::filesystem::exists(root / "evil"));
    }
    std::ofstream(root / "good.zip", std::ios::binary | std::ios::trunc) << zipOf({{"a/./b.txt", "hello"}});
    extractZip(root / "good.zip", root / "out");
    std::ifstream in(root / "out" / "a" / "b.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
}

}  // namespace
}  // namespace zelvo
