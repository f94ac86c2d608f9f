#pragma once
// Where the cloud services are and how the program names itself to them. Every endpoint, key and
// identifier comes from the settings file $XDG_CONFIG_HOME/zelvo/cloud.json, each overridden by its
// environment variable (ZELVO_...); nothing is built in. Without an API key and a project id the
// cloud counts as not configured. Usable on any thread (a plain value).

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zelvo {

struct CloudSettings {
    std::string apiKey;         // "apiKey", ZELVO_FIREBASE_API_KEY
    std::string projectId;      // "projectId", ZELVO_FIREBASE_PROJECT_ID
    std::string appId;          // "appId", ZELVO_FIREBASE_APP_ID
    std::string oauthClientId;  // "oauthClientId", ZELVO_OAUTH_CLIENT_ID
    std::string
        oauthClientSecret;  // "oauthClientSecret", ZELVO_OAUTH_CLIENT_SECRET (desktop clients: not secret)
    std::string identityToolkitUrl;     // "identityToolkitUrl", ZELVO_IDENTITY_TOOLKIT_URL
    std::string secureTokenUrl;         // "secureTokenUrl", ZELVO_SECURE_TOKEN_URL
    std::string oauthAuthorizationUrl;  // "oauthAuthorizationUrl", ZELVO_OAUTH_AUTHORIZATION_URL (host only)
    std::string oauthTokenUrl;          // "oauthTokenUrl", ZELVO_OAUTH_TOKEN_URL (host only)
    std::string firestoreTarget;        // "firestoreTarget", ZELVO_FIRESTORE_TARGET ("host:port")
    bool firestorePlaintext = false;    // "firestorePlaintext", ZELVO_FIRESTORE_PLAINTEXT (loopback only)
    std::string remoteConfigUrl;        // "remoteConfigUrl", ZELVO_REMOTE_CONFIG_URL
    std::string analyticsToken;         // "analyticsToken", ZELVO_ANALYTICS_TOKEN
    std::string analyticsUrl;           // "analyticsUrl", ZELVO_ANALYTICS_URL
    std::string updateFeedUrl;          // "updateFeedUrl", ZELVO_UPDATE_FEED_URL
    std::string emailLinkUrl;           // "emailLinkUrl", ZELVO_EMAIL_LINK_URL (the hosted web application)
    std::string downloadPageUrl;        // "downloadPageUrl", ZELVO_DOWNLOAD_PAGE_URL
    std::string keychainService;        // "keychainService", ZELVO_KEYCHAIN_SERVICE

    bool isConfigured() const { return !apiKey.empty() && !projectId.empty(); }

    // $XDG_CONFIG_HOME/zelvo/cloud.json.
    static std::filesystem::path standardFile();
    // The file (when it exists and is a JSON object) under the environment. A damaged file is
    // logged by name and ignored, never half read.
    static CloudSettings load(const std::filesystem::path& file,
                              const std::map<std::string, std::string>& environment);
    // load(standardFile(), the process environment).
    static CloudSettings fromEnvironment();
};

}  // namespace zelvo
