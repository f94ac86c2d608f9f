// cloud-test-server: a local stand-in for the cloud interfaces Zelvo uses, for tests and for a
// local run without a cloud project. It listens on 127.0.0.1 only, at ports the system picks, and
// writes them to --port-file. E-mail sign-in links are printed on standard output.
//
//   cloud-test-server --port-file FILE --data-dir DIR [--api-key KEY] [--project ID]
//                     [--remote-config FILE.json] [--appcast FILE.xml]

#include "FirestoreService.h"
#include "TestCloud.h"

#include <grpcpp/grpcpp.h>
#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

using zelvo::testcloud::TestCloud;
using json = nlohmann::json;

std::string percentEncode(const std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

std::string htmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::map<std::string, std::string> parseForm(const std::string& body) {
    std::map<std::string, std::string> out;
    httplib::Params params;
    httplib::detail::parse_query_text(body, params);
    for (const auto& [key, value] : params) out.emplace(key, value);
    return out;
}

void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void firebaseError(httplib::Response& res, const std::string& message) {
    sendJson(res, 400, {{"error", {{"code", 400}, {"message", message}, {"errors", json::array()}}}});
}

bool checkKey(TestCloud& cloud, const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("key") == cloud.apiKey) return true;
    sendJson(res, 400,
             {{"error", {{"code", 400}, {"message", "API key not valid. Please pass a valid API key."}}}});
    return false;
}

json parseBody(const httplib::Request& req) {
    json body = json::parse(req.body, nullptr, false);
    return body.is_object() ? body : json::object();
}

std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string fakeJwt(const json& claims) {
    return zelvo::testcloud::base64Url(R"({"alg":"none","typ":"JWT"})") + "." +
           zelvo::testcloud::base64Url(claims.dump()) + ".test-signature";
}

void routeIdentityToolkit(httplib::Server& http, TestCloud& cloud, const std::string& base) {
    http.Post("/v1/accounts:sendOobCode", [&cloud, base](const httplib::Request& req,
                                                         httplib::Response& res) {
        if (!checkKey(cloud, req, res)) return;
        const json body = parseBody(req);
        const std::string email = text(body, "email");
        if (text(body, "requestType") != "EMAIL_SIGNIN") return firebaseError(res, "INVALID_REQ_TYPE");
        if (email.find('@') == std::string::npos || email.find(' ') != std::string::npos) {
            return firebaseError(res, "INVALID_EMAIL");
        }
        const std::lock_guard lock(cloud.mutex);
        const std::string code = zelvo::testcloud::randomHex(16);
        const std::string link = base + "/__/auth/action?apiKey=" + percentEncode(cloud.apiKey) +
                                 "&mode=signIn&oobCode=" + code +
                                 "&continueUrl=" + percentEncode(text(body, "continueUrl")) + "&lang=en";
        cloud.oobCodes[code] = {cloud.nextSequence++, email, link, false, false};
        std::cout << "[cloud-test-server] Sign-in link for " << email << ": " << link << std::endl;
        sendJson(res, 200, {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", email}});
    });

    http.Post("/v1/accounts:signInWithEmailLink",
              [&cloud](const httplib::Request& req, httplib::Response& res) {
                  if (!checkKey(cloud, req, res)) return;
                  const json body = parseBody(req);
                  const std::lock_guard lock(cloud.mutex);
                  const auto it = cloud.oobCodes.find(text(body, "oobCode"));
                  if (it == cloud.oobCodes.end() || it->second.used)
                      return firebaseError(res, "INVALID_OOB_CODE");
                  if (it->second.expired) return firebaseError(res, "EXPIRED_OOB_CODE");
                  if (it->second.email != text(body, "email")) return firebaseError(res, "INVALID_EMAIL");
                  it->second.used = true;
                  const auto& account = cloud.account("emailLink", it->second.email, it->second.email, "");
                  json answer = cloud.issueSession(account);
                  answer["kind"] = "identitytoolkit#EmailLinkSigninResponse";
                  answer["email"] = account.email;
                  answer["localId"] = account.uid;
                  sendJson(res, 200, answer);
              });

    http.Post("/v1/accounts:signInWithIdp", [&cloud](const httplib::Request& req, httplib::Response& res) {
        if (!checkKey(cloud, req, res)) return;
        const json body = parseBody(req);
        const auto post = parseForm(text(body, "postBody"));
        const std::lock_guard lock(cloud.mutex);
        const auto token = post.find("id_token");
        if (token == post.end() || post.count("providerId") == 0 || post.at("providerId") != "google.com") {
            return firebaseError(res, "INVALID_IDP_RESPONSE : missing id_token");
        }
        const auto issued = cloud.googleIdTokens.find(token->second);
        if (issued == cloud.googleIdTokens.end())
            return firebaseError(res, "INVALID_IDP_RESPONSE : unknown token");
        const json& claims = issued->second;
        const auto nonce = post.find("nonce");
        if (claims.contains("nonce") &&
            (nonce == post.end() || zelvo::testcloud::sha256Hex(nonce->second) != claims["nonce"])) {
            return firebaseError(res, "MISSING_OR_INVALID_NONCE : Duplicate credential received.");
        }
        const auto& account =
            cloud.account("google.com", text(claims, "sub"), text(claims, "email"), text(claims, "name"));
        json answer = cloud.issueSession(account);
        answer["kind"] = "identitytoolkit#VerifyAssertionResponse";
        answer["providerId"] = "google.com";
        answer["localId"] = account.uid;
        answer["email"] = account.email;
        answer["displayName"] = account.displayName;
        sendJson(res, 200, answer);
    });

    http.Post("/v1/token", [&cloud](const httplib::Request& req, httplib::Response& res) {
        if (!checkKey(cloud, req, res)) return;
        const auto form = parseForm(req.body);
        const std::lock_guard lock(cloud.mutex);
        const auto token = form.count("refresh_token") ? cloud.refreshTokens.find(form.at("refresh_token"))
                                                       : cloud.refreshTokens.end();
        if (token == cloud.refreshTokens.end()) return firebaseError(res, "INVALID_REFRESH_TOKEN");
        const std::string idToken = "idt-" + zelvo::testcloud::randomHex(24);
        cloud.idTokens[idToken] = token->second;
        sendJson(res, 200,
                 {{"id_token", idToken},
                  {"refresh_token", token->first},
                  {"expires_in", "3600"},
                  {"user_id", token->second},
                  {"token_type", "Bearer"}});
    });

    // The e-mail link's landing page hands the link on to the hosted page, as Firebase's does.
    http.Get("/__/auth/action", [&cloud](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard lock(cloud.mutex);
        const auto it = cloud.oobCodes.find(req.get_param_value("oobCode"));
        const std::string continueUrl = req.get_param_value("continueUrl");
        if (it == cloud.oobCodes.end() || continueUrl.empty()) {
            res.status = 400;
            res.set_content("Unknown sign-in link", "text/plain");
            return;
        }
        res.set_redirect(continueUrl + (continueUrl.find('?') == std::string::npos ? "?" : "&") +
                         "link=" + percentEncode(it->second.link));
    });

    http.Get("/finishSignIn", [](const httplib::Request& req, httplib::Response& res) {
        const std::string app = "zelvo://emailSignIn?link=" + percentEncode(req.get_param_value("link"));
        res.set_content("<!doctype html><html><body><p><a href=\"" + htmlEscape(app) +
                            "\">Open Zelvo to finish signing in</a></p></body></html>",
                        "text/html; charset=utf-8");
    });

    http.Get(R"(/emulator/v1/projects/([^/]+)/oobCodes)",
             [&cloud](const httplib::Request&, httplib::Response& res) {
                 const std::lock_guard lock(cloud.mutex);
                 // In the order they were sent.
                 std::vector<std::pair<std::string, zelvo::testcloud::OobCode>> sent(cloud.oobCodes.begin(),
                                                                                     cloud.oobCodes.end());
                 std::sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) {
                     return a.second.sequence < b.second.sequence;
                 });
                 json codes = json::array();
                 for (const auto& [code, entry] : sent) {
                     codes.push_back({{"email", entry.email},
                                      {"oobCode", code},
                                      {"oobLink", entry.link},
                                      {"requestType", "EMAIL_SIGNIN"}});
                 }
                 sendJson(res, 200, {{"oobCodes", codes}});
             });

    // Expires the links sent to one address (every link without one), so parallel tests keep theirs.
    http.Post("/__test/expireOobCodes", [&cloud](const httplib::Request& req, httplib::Response& res) {
        const std::string email = text(parseBody(req), "email");
        const std::lock_guard lock(cloud.mutex);
        for (auto& [code, entry] : cloud.oobCodes) {
            if (email.empty() || entry.email == email) entry.expired = true;
        }
        sendJson(res, 200, json::object());
    });
}

bool isLoopbackRedirect(const std::string& uri) {
    return uri.starts_with("http://127.0.0.1:") || uri.starts_with("http://localhost:") ||
           uri.starts_with("http://[::1]:");
}

void routeGoogle(httplib::Server& http, TestCloud& cloud) {
    http.Get("/o/oauth2/v2/auth", [](const httplib::Request& req, httplib::Response& res) {
        const std::string redirect = req.get_param_value("redirect_uri");
        if (req.get_param_value("client_id").empty() || !isLoopbackRedirect(redirect) ||
            req.get_param_value("response_type") != "code" ||
            req.get_param_value("code_challenge_method") != "S256" ||
            req.get_param_value("code_challenge").empty()) {
            res.status = 400;
            res.set_content("Error 400: invalid_request", "text/plain");
            return;
        }
        std::string query;
        for (const auto& [key, value] : req.params)
            query += (query.empty() ? "" : "&") + key + "=" + percentEncode(value);
        const std::string approve = "/o/oauth2/v2/approve?" + query;
        res.set_content(
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Sign in - Test Google</title></head>"
            "<body><h1>Choose an account</h1><p>to continue to Zelvo</p>"
            "<p><a id=\"allow\" href=\"" +
                htmlEscape(approve + "&decision=allow") +
                "\">Test User (test.user@example.com)</a></p><p><a id=\"deny\" href=\"" +
                htmlEscape(approve + "&decision=deny") + "\">Cancel</a></p></body></html>",
            "text/html; charset=utf-8");
    });

    http.Get("/o/oauth2/v2/approve", [&cloud](const httplib::Request& req, httplib::Response& res) {
        const std::string redirect = req.get_param_value("redirect_uri");
        if (!isLoopbackRedirect(redirect)) {
            res.status = 400;
            return;
        }
        const std::string state = percentEncode(req.get_param_value("state"));
        if (req.get_param_value("decision") != "allow") {
            res.set_redirect(redirect + "?error=access_denied&state=" + state);
            return;
        }
        const std::lock_guard lock(cloud.mutex);
        const std::string code = "4/" + zelvo::testcloud::randomHex(16);
        cloud.oauthCodes[code] = {req.get_param_value("client_id"), redirect,
                                  req.get_param_value("code_challenge"), req.get_param_value("nonce"), false};
        res.set_redirect(redirect + "?code=" + percentEncode(code) + "&state=" + state +
                         "&scope=email%20profile%20openid");
    });

    http.Post("/token", [&cloud](const httplib::Request& req, httplib::Response& res) {
        const auto form = parseForm(req.body);
        auto value = [&form](const char* key) { return form.count(key) ? form.at(key) : std::string(); };
        const std::lock_guard lock(cloud.mutex);
        const auto it = cloud.oauthCodes.find(value("code"));
        auto refuse = [&res](const char* description) {
            sendJson(res, 400, {{"error", "invalid_grant"}, {"error_description", description}});
        };
        if (value("grant_type") != "authorization_code" || it == cloud.oauthCodes.end() || it->second.used) {
            return refuse("Malformed auth code.");
        }
        if (it->second.clientId != value("client_id") || it->second.redirectUri != value("redirect_uri")) {
            return refuse("Bad Request");
        }
        const std::string verifier = value("code_verifier");
        if (verifier.empty() ||
            zelvo::testcloud::base64Url(zelvo::testcloud::sha256Raw(verifier)) != it->second.challenge) {
            return refuse("Invalid code verifier.");
        }
        it->second.used = true;
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        json claims{{"iss", "https://accounts.google.com"},
                    {"aud", it->second.clientId},
                    {"sub", "1000000001"},
                    {"email", "test.user@example.com"},
                    {"email_verified", true},
                    {"name", "Test User"},
                    {"iat", now},
                    {"exp", now + 3600}};
        if (!it->second.nonce.empty()) claims["nonce"] = it->second.nonce;
        const std::string idToken = fakeJwt(claims);
        cloud.googleIdTokens[idToken] = claims;
        sendJson(res, 200,
                 {{"access_token", "ya29." + zelvo::testcloud::randomHex(16)},
                  {"expires_in", 3599},
                  {"id_token", idToken},
                  {"scope", "openid email profile"},
                  {"token_type", "Bearer"}});
    });
}

void routeRest(httplib::Server& http, TestCloud& cloud) {
    http.Post(R"(/v1/projects/([^/]+)/namespaces/firebase:fetch)",
              [&cloud](const httplib::Request& req, httplib::Response& res) {
                  if (!checkKey(cloud, req, res)) return;
                  const std::lock_guard lock(cloud.mutex);
                  if (req.matches[1] != cloud.projectId)
                      return sendJson(res, 404, {{"error", {{"code", 404}}}});
                  sendJson(res, 200, {{"entries", cloud.remoteConfig}, {"state", "UPDATE"}});
              });
    http.Post("/__test/remoteConfig", [&cloud](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard lock(cloud.mutex);
        cloud.remoteConfig = parseBody(req);
        sendJson(res, 200, json::object());
    });

    for (const char* lane : {"/track", "/engage"}) {
        http.Post(lane, [&cloud, lane = std::string(lane)](const httplib::Request& req,
                                                           httplib::Response& res) {
            const json batch = json::parse(req.body, nullptr, false);
            if (!batch.is_array())
                return sendJson(res, 400, {{"status", 0}, {"error", "expected a JSON array"}});
            const std::lock_guard lock(cloud.mutex);
            json& received = lane == "/track" ? cloud.analyticsTrack : cloud.analyticsEngage;
            for (const json& entry : batch) {
                received.push_back(entry);
                std::cout << "[cloud-test-server] analytics " << lane << ": "
                          << (entry.contains("event") ? entry["event"].dump() : entry.dump()) << std::endl;
            }
            sendJson(res, 200, {{"status", 1}});
        });
    }
    http.Get("/__test/analytics", [&cloud](const httplib::Request&, httplib::Response& res) {
        const std::lock_guard lock(cloud.mutex);
        sendJson(res, 200, {{"track", cloud.analyticsTrack}, {"engage", cloud.analyticsEngage}});
    });
    http.Post("/__test/analytics/clear", [&cloud](const httplib::Request&, httplib::Response& res) {
        const std::lock_guard lock(cloud.mutex);
        cloud.analyticsTrack = json::array();
        cloud.analyticsEngage = json::array();
        sendJson(res, 200, json::object());
    });

    http.Post("/__test/appcast", [&cloud](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard lock(cloud.mutex);
        cloud.appcast = req.body;
        sendJson(res, 200, json::object());
    });
    http.Get("/appcast.xml", [&cloud](const httplib::Request&, httplib::Response& res) {
        const std::lock_guard lock(cloud.mutex);
        res.set_content(cloud.appcast, "application/rss+xml");
    });
}

std::string argument(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return argv[i + 1];
    }
    return fallback;
}

httplib::Server* gHttp = nullptr;

}  // namespace

int main(int argc, char** argv) {
    const std::string portFile = argument(argc, argv, "--port-file", "");
    const std::string dataDir = argument(argc, argv, "--data-dir", "");
    if (portFile.empty() || dataDir.empty()) {
        std::cerr << "usage: cloud-test-server --port-file FILE --data-dir DIR [--api-key KEY] [--project ID]"
                     " [--remote-config FILE] [--appcast FILE]\n";
        return 2;
    }
    std::filesystem::create_directories(dataDir);
    TestCloud cloud(argument(argc, argv, "--api-key", "test-api-key"),
                    argument(argc, argv, "--project", "zelvo-test"), dataDir);
    if (const std::string file = argument(argc, argv, "--remote-config", ""); !file.empty()) {
        cloud.remoteConfig = json::parse(readFile(file), nullptr, false);
        if (!cloud.remoteConfig.is_object()) cloud.remoteConfig = json::object();
    }
    const std::string appcastFile = argument(argc, argv, "--appcast", "");
    cloud.appcast = appcastFile.empty()
                        ? std::string(
                              "<?xml version=\"1.0\"?><rss version=\"2.0\" "
                              "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                              "<channel><title>Zelvo</title></channel></rss>")
                        : readFile(appcastFile);

    zelvo::testcloud::FirestoreService firestore(cloud);
    grpc::ServerBuilder builder;
    int grpcPort = 0;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &grpcPort);
    builder.RegisterService(&firestore);
    const std::unique_ptr<grpc::Server> grpcServer = builder.BuildAndStart();
    if (!grpcServer || grpcPort == 0) {
        std::cerr << "cloud-test-server: cannot listen for gRPC\n";
        return 1;
    }

    httplib::Server http;
    const int httpPort = http.bind_to_any_port("127.0.0.1");
    if (httpPort <= 0) {
        std::cerr << "cloud-test-server: cannot listen for HTTP\n";
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(httpPort);
    routeIdentityToolkit(http, cloud, base);
    routeGoogle(http, cloud);
    routeRest(http, cloud);

    {
        const std::string temporary = portFile + ".tmp";
        std::ofstream out(temporary, std::ios::trunc);
        out << "http=" << httpPort << "\ngrpc=" << grpcPort << "\n";
        out.close();
        std::filesystem::rename(temporary, portFile);
    }
    std::cout << "[cloud-test-server] HTTP on " << base << ", Firestore gRPC on 127.0.0.1:" << grpcPort
              << std::endl;

    gHttp = &http;
    std::signal(SIGTERM, [](int) {
        if (gHttp != nullptr) gHttp->stop();
    });
    std::signal(SIGINT, [](int) {
        if (gHttp != nullptr) gHttp->stop();
    });
    http.listen_after_bind();
    grpcServer->Shutdown();
    return 0;
}
