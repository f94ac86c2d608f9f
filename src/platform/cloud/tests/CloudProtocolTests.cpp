#include "platform/cloud/AppcastUpdater.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/FirebaseAuthClient.h"
#include "platform/cloud/FirestoreClient.h"
#include "platform/cloud/HttpClient.h"
#include "platform/cloud/VersionNumber.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <fstream>

namespace zelvo {
namespace {

TEST(CloudSettings, EnvironmentOverridesTheFileAndDamagedFilesAreIgnored) {
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("cloud.json").toStdString();
    std::ofstream(file)
        << R"({"apiKey": "from-file", "projectId": "p", "firestorePlaintext": true, "appId": 7})";
    const CloudSettings settings = CloudSettings::load(
        file, {{"ZELVO_FIREBASE_API_KEY", "from-env"}, {"ZELVO_FIRESTORE_PLAINTEXT", "0"}});
    EXPECT_EQ(settings.apiKey, "from-env");
    EXPECT_EQ(settings.projectId, "p");
    EXPECT_TRUE(settings.appId.empty());  // not a string
    EXPECT_FALSE(settings.firestorePlaintext);
    EXPECT_TRUE(settings.isConfigured());

    std::ofstream(file, std::ios::trunc) << "{ not json";
    EXPECT_FALSE(CloudSettings::load(file, {}).isConfigured());
    EXPECT_FALSE(CloudSettings::load(dir.filePath("missing.json").toStdString(), {}).isConfigured());
}

TEST(FormEncoding, KeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(formEncode({{"code", "4/a b+c"}, {"redirect_uri", "http://127.0.0.1:5/cb"}}).toStdString(),
              "code=4%2Fa%20b%2Bc&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcb");
}

TEST(Pkce, ChallengeIsTheS256OfTheVerifier) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(base64UrlEncode(sha256Raw("abc")), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
    const PkcePair pair = makePkcePair();
    EXPECT_EQ(pair.verifier.size(), 43u);
    EXPECT_EQ(pair.challenge, base64UrlEncode(sha256Raw(pair.verifier)));
    EXPECT_NE(makePkcePair().verifier, pair.verifier);
    EXPECT_NE(randomState(), randomState());
}

TEST(VersionNumber, ComparesPieceByPiece) {
    struct Case {
        const char* current;
        const char* minimum;
        bool lower;
    };
    for (const Case& c :
         {Case{"1.2", "1.2.0", false}, Case{"1.9", "1.10", true}, Case{"1.10.1", "1.9.9", false},
          Case{"2.0-beta", "2", false}, Case{"2.0-beta", "2.0", false}, Case{"1.0", "letters", false},
          Case{"1.10-beta", "1.9", false}, Case{"1.x.3", "1.0.3", false}, Case{"1..2", "1.2", false},
          Case{"", "0.0.1", true}, Case{"0.9", "", false}}) {
        EXPECT_EQ(compareSemver(c.current, c.minimum), c.lower) << c.current << " < " << c.minimum;
    }
    EXPECT_EQ(versionNumbers("1.10-beta.x"), (std::vector<std::int64_t>{1, 10, 0}));
}

TEST(EmailLink, RecognisesDirectAndNestedSignInLinks) {
    const std::string direct = "https://p.example/__/auth/action?apiKey=k&mode=signIn&oobCode=ABC&lang=en";
    EXPECT_TRUE(FirebaseAuthClient::isSignInWithEmailLink(direct));
    EXPECT_EQ(emailLinkActionCode(direct), "ABC");
    const std::string nested = "https://host/finishSignIn?app=orvana&link=" +
                               QUrl::toPercentEncoding(QString::fromStdString(direct)).toStdString();
    EXPECT_EQ(emailLinkActionCode(nested), "ABC");
    EXPECT_FALSE(FirebaseAuthClient::isSignInWithEmailLink(
        "https://p.example/__/auth/action?mode=resetPassword&oobCode=A"));
    EXPECT_FALSE(FirebaseAuthClient::isSignInWithEmailLink("https://p.example/?mode=signIn"));
    EXPECT_FALSE(FirebaseAuthClient::isSignInWithEmailLink("not a url"));
}

TEST(Firestore, QuotesFieldPathsThatAreNotPlainNames) {
    EXPECT_EQ(firestoreFieldPath("lastSeenAt"), "lastSeenAt");
    EXPECT_EQ(firestoreFieldPath("a.b"), "`a.b`");
    EXPECT_EQ(firestoreFieldPath("we`ird"), "`we\\`ird`");
}

TEST(Appcast, ReadsItemsWithVersionsAndSecureDownloads) {
    const QByteArray feed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
 <channel>
  <item><title>Zelvo 1.2</title><sparkle:shortVersionString>1.2</sparkle:shortVersionString>
   <enclosure url="https://downloads.example/zelvo-1.2.deb" sparkle:version="120"/></item>
  <item><title>Zelvo 1.3</title>
   <enclosure url="https://downloads.example/zelvo-1.3.deb" sparkle:version="130" sparkle:shortVersionString="1.3"/></item>
  <item><title>Insecure</title><enclosure url="http://downloads.example/x.deb" sparkle:version="9"/></item>
  <item><title>No version</title><enclosure url="https://downloads.example/y.deb"/></item>
 </channel>
</rss>)";
    const std::vector<AppcastItem> items = parseAppcast(feed);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].version, "1.2");
    EXPECT_EQ(items[1].version, "1.3");
    EXPECT_EQ(items[1].downloadUrl, "https://downloads.example/zelvo-1.3.deb");
    EXPECT_TRUE(parseAppcast("<rss><channel><item>").empty());
}

}  // namespace
}  // namespace zelvo
