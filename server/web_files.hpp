// The browser game's files, served by `vexel-server --web DIR` at "/" of the
// game listener, so the page, the game backend and the general backend share
// one origin and the page makes no cross-origin request.
//
//   WebFiles web;
//   if (!web.Load(dir, signingKey, error)) ...;        // reads DIR once, at start
//   if (auto reply = web.Handle(request)) return *reply; // else: a backend path
//
// - Every regular file under DIR is read into memory at start (symbolic links
//   and hidden files are skipped). A request is answered from that table
//   only, by its exact name: no request path ever reaches the file system, so
//   none can leave DIR. "/" is "/index.html".
// - Compression: a file's ".br" and ".gz" neighbours (scripts/web writes both)
//   are sent as they are to clients that accept them; without a ".gz", text,
//   code and data files are packed once at start. "Vary: Accept-Encoding".
// - Caching: every file has an ETag (a digest of its bytes) and is revalidated
//   ("no-cache"; 304 when unchanged), so a new build reaches the phones at the
//   next load and an unchanged one costs a few hundred bytes.
// - "/web-start.json" is made here: the paths of the game backend ("/") and of
//   the general backend ("/general", forwarded to it on this listener) and the
//   URL-signing key. The key is readable by anyone who loads the page; the
//   backend's own checks, not the key's secrecy, keep the economy honest.
// - Only GET and HEAD of paths outside "/api/" and "/general/" are the page's.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "server/backend_types.hpp"
#include "server/http_listener.hpp"

namespace server {

class WebFiles {
public:
    static constexpr const char* kStartPath = "/web-start.json";
    // The general backend's requests arrive on the game listener under this prefix.
    static constexpr const char* kGeneralPrefix = "/general";

    bool Load(const std::string& dir, const std::string& signingKey, std::string& error);
    std::optional<BackendResponse> Handle(const HttpRequest& request) const;
    std::size_t FileCount() const { return files_.size(); }

    // "/general/api/ad_worth" -> "/api/ad_worth"; nullopt for other paths.
    static std::optional<std::string> GeneralPath(const std::string& path);

private:
    struct File {
        std::string contentType;
        std::string plain, gzip, brotli;  // packed forms empty when absent
        std::string etag;
        bool revalidate = true;
    };
    std::map<std::string, File> files_;  // by request path, "/index.html"
};

}  // namespace server
