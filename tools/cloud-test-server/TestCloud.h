#pragma once
// The shared state of the local cloud stand-in: accounts, sign-in codes, issued tokens, documents,
// Remote Config values and received analytics. Thread: any (one lock).

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace zelvo::testcloud {

struct Account {
    std::string uid;
    std::string email;
    std::string displayName;
    std::string provider;
};

struct OobCode {
    std::uint64_t sequence;  // the order of sending
    std::string email;
    std::string link;
    bool used = false;
    bool expired = false;
};

struct OAuthCode {
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::string nonce;
    bool used = false;
};

std::string randomHex(std::size_t bytes);
std::string sha256Hex(const std::string& text);
std::string base64Url(const std::string& bytes);
std::string sha256Raw(const std::string& text);

class TestCloud {
public:
    TestCloud(std::string apiKey, std::string projectId, std::filesystem::path dataDir);

    std::mutex mutex;
    const std::string apiKey;
    const std::string projectId;
    const std::filesystem::path dataDir;

    std::map<std::string, OobCode> oobCodes;  // by code
    std::uint64_t nextSequence = 0;
    std::map<std::string, Account> accountsByKey;          // "<provider>:<email or sub>"
    std::map<std::string, OAuthCode> oauthCodes;           // by code
    std::map<std::string, nlohmann::json> googleIdTokens;  // issued token -> claims
    std::map<std::string, std::string> idTokens;           // Firebase ID token -> uid
    std::map<std::string, std::string> refreshTokens;      // refresh token -> uid
    nlohmann::json remoteConfig = nlohmann::json::object();
    nlohmann::json analyticsTrack = nlohmann::json::array();
    nlohmann::json analyticsEngage = nlohmann::json::array();
    std::string appcast;

    // Makes or finds the account and issues a Firebase session for it: {idToken, refreshToken}.
    Account& account(const std::string& provider, const std::string& key, const std::string& email,
                     const std::string& displayName);
    nlohmann::json issueSession(const Account& account);
    std::optional<std::string> uidForIdToken(const std::string& token);
};

}  // namespace zelvo::testcloud
