// A client of the test's own for the running backend: it joins and signs
// arguments itself (only the SHA-1 routine is shared, and that one is checked
// against published digests), so a fault in the server's signing rule cannot
// hide behind the same fault on this side.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <string>

#include "common/json.hpp"
#include "common/sha1.hpp"
#include "server/reference_server.hpp"

namespace servertest {

// Sign() uses this key by default and RunningServer hands the same one to the backend, so the two
// sides agree unless a test passes another key.
inline const std::string kKey = "TestKey0123456789abcdefghijklmno";

// Hashes the authorization, the joined arguments and the key, in that order. The map iterates in
// key order, so {version: 3, udid: d} is joined as "udid=d&version=3" however it was filled. A
// signature already in the map is left out, and values go in raw, without URL encoding.
inline std::string Sign(const std::string& authorization, const std::map<std::string, std::string>& args,
                        const std::string& key = kKey) {
    std::string text = authorization;
    std::string joined;
    for (const auto& [k, v] : args) {
        if (k == "signature") continue;
        joined += (joined.empty() ? "" : "&") + k + "=" + v;
    }
    return common::Sha1Hex(text + joined + key, common::HexCase::Lower);
}

// A status of 0 means that no HTTP answer came back at all. The location is empty unless the
// answer carried that header.
struct Reply {
    int status = 0;
    common::Json body;
    std::string text;
    std::string location;
};

class BackendClient {
public:
    explicit BackendClient(int port, int readTimeoutSeconds = 5) : http_("127.0.0.1", port) {
        http_.set_read_timeout(readTimeoutSeconds);
    }

    // The arguments are taken by value because the signature is added to them. One supplied by the
    // caller is kept, which lets a test send a wrong one; with sign false nothing is added.
    Reply Post(const std::string& path, std::map<std::string, std::string> args,
               const std::string& authorization = "", bool sign = true) {
        if (sign && !args.count("signature")) args["signature"] = Sign(authorization, args);
        httplib::Params params(args.begin(), args.end());
        httplib::Headers headers{{"Authorization", authorization}};
        return ToReply(http_.Post(path.c_str(), headers, params));
    }

    Reply Get(const std::string& path, std::map<std::string, std::string> args,
              const std::string& authorization = "", bool sign = true) {
        if (sign && !args.count("signature")) args["signature"] = Sign(authorization, args);
        std::string query;
        // Keys and values enter the query as they are, so callers must pass text that needs no
        // escaping.
        for (const auto& [k, v] : args) query += (query.empty() ? "?" : "&") + k + "=" + v;
        httplib::Headers headers;
        if (!authorization.empty()) headers.emplace("Authorization", authorization);
        return ToReply(http_.Get((path + query).c_str(), headers));
    }

    // Sends the target exactly as given, with no signature and no authorization header.
    Reply GetRaw(const std::string& target) { return ToReply(http_.Get(target.c_str())); }

    Reply PostForm(const std::string& path, const std::map<std::string, std::string>& form,
                   const httplib::Headers& headers = {}) {
        httplib::Params params(form.begin(), form.end());
        return ToReply(http_.Post(path.c_str(), headers, params));
    }

private:
    // A failed transport gives the default Reply instead of an exception, so a test sees it as
    // status 0.
    static Reply ToReply(const httplib::Result& result) {
        Reply reply;
        if (!result) return reply;
        reply.status = result->status;
        reply.text = result->body;
        reply.location = result->get_header_value("Location");
        // The result is not checked because some answers are HTML pages; those are read through
        // text.
        common::TryParseJson(result->body, reply.body);
        return reply;
    }

    httplib::Client http_;
};

// The one-time token of a cash-out page's forms ("" when it has none).
inline std::string FormTokenOf(const std::string& html) {
    const std::string marker = "name=\"form_token\" value=\"";
    std::size_t at = html.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    // If the closing quote is missing, the count is large enough for substr to take the rest of
    // the page.
    return html.substr(at, html.find('"', at) - at);
}

// Requests offer `cashId` through the player's cash-out page, as the page's
// own form does; the HTTP status of the form's answer (303 when taken).
inline int RequestWithdrawal(BackendClient& client, const std::string& userId, const std::string& token,
                             std::int64_t now, int cashId) {
    const std::string ts = std::to_string(now);
    std::map<std::string, std::string> link = {
        {"user_id", userId}, {"timestamp", ts}, {"signature", Sign(token, {{"timestamp", ts}, {"user_id", userId}})}};
    std::map<std::string, std::string> form = link;
    form["form_token"] = FormTokenOf(client.Get("/api/withdraw/verify", link, "", false).text);
    form["cash_id"] = std::to_string(cashId);
    form["address"] = "player@example.com";
    return client.PostForm("/api/withdraw/verify", form, {{"Origin", "null"}}).status;
}

// A backend configuration from tests/data/server.
inline server::ServerConfig TestConfig(const std::string& name) {
    server::ServerConfig config;
    std::string error;
    EXPECT_TRUE(server::LoadServerConfigFile(std::string(VEXEL_TEST_DATA_DIR) + "/server/" + name, config, error))
        << error;
    return config;
}

// The configuration of the tests' cash-out cases (tests/data/server/
// cashout_config.json): a $1 offer, $5 to start with.
inline server::ServerConfig CashoutConfig() { return TestConfig("cashout_config.json"); }

// A server on free loopback ports with a clock the test moves.
struct RunningServer {
    // A failed start does not throw. Tests must check started before they ask for a port, and
    // startError gives the reason.
    explicit RunningServer(std::optional<server::ServerConfig> config = std::nullopt, int threads = 4,
                           server::HttpLimits limits = {}, std::string database = ":memory:") {
        server::ServerOptions options;
        options.limits = limits;
        options.databasePath = std::move(database);
        options.signingKey = kKey;
        options.tokenSecret = "test-token-secret-0123456789abcdef";
        options.config = std::move(config);
        options.clock = [this] { return now.load(); };
        options.threadsPerListener = threads;
        options.logRequests = false;
        std::string error;
        started = backend.Start(options, error);
        startError = error;
    }

    // Atomic because server threads read it through the clock while a test moves it. It stands
    // before backend so that it is destroyed after it, and the clock stays valid until the server
    // is gone.
    std::atomic<std::int64_t> now{1'800'000'000};
    server::ReferenceServer backend;
    bool started = false;
    std::string startError;
};

}  // namespace servertest
