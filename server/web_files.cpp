#include "server/web_files.hpp"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/json.hpp"
#include "common/paths.hpp"
#include "server/sha256.hpp"

namespace server {
namespace {

namespace fs = std::filesystem;

struct TypeOf {
    const char* extension;
    const char* contentType;
    bool pack;  // worth packing when no .gz came with it
};
constexpr TypeOf kTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".json", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".css", "text/css; charset=utf-8", true},
    {".svg", "image/svg+xml", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".png", "image/png", false},
    {".ico", "image/x-icon", false},
};

const TypeOf* TypeFor(const std::string& name) {
    for (const TypeOf& t : kTypes) {
        const std::string ext = t.extension;
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) return &t;
    }
    return nullptr;
}


std::string Gzip(const std::string& plain) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    return done ? out : std::string();
}

bool Hidden(const fs::path& relative) {
    for (const auto& part : relative)
        if (!part.empty() && part.string()[0] == '.') return true;
    return false;
}

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Whether Accept-Encoding allows `coding` (a "q=0" refuses it; "*" allows all).
bool Accepts(const std::string& header, const std::string& coding) {
    std::stringstream items(header);
    std::string item;
    bool star = false;
    while (std::getline(items, item, ',')) {
        std::string name = item.substr(0, item.find(';'));
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto q = item.find("q=");
        const bool refused = q != std::string::npos && std::strtod(item.c_str() + q + 2, nullptr) <= 0.0;
        if (name == coding) return !refused;
        if (name == "*") star = !refused;
    }
    return star;
}

BackendResponse Plain(int status, const std::string& text) {
    BackendResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = text;
    return response;
}

}  // namespace

std::optional<std::string> WebFiles::GeneralPath(const std::string& path) {
    const std::string prefix = std::string(kGeneralPrefix) + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return path.substr(prefix.size() - 1);
}

bool WebFiles::Load(const std::string& dir, const std::string& signingKey, std::string& error) {
    files_.clear();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "--web " + dir + " is not a folder (build it with scripts/web)";
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), dir, ec);
        if (ec || it->is_symlink() || Hidden(relative)) {
            if (it->is_directory() && !ec) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const std::string name = "/" + relative.generic_string();
        if (EndsWith(name, ".gz") || EndsWith(name, ".br")) continue;  // read with their file
        File file;
        const TypeOf* type = TypeFor(name);
        file.contentType = type ? type->contentType : "application/octet-stream";
        if (!common::ReadWholeFile(it->path().string(), file.plain)) {
            error = "cannot read " + it->path().string();
            return false;
        }
        common::ReadWholeFile(it->path().string() + ".br", file.brotli);
        if (!common::ReadWholeFile(it->path().string() + ".gz", file.gzip) && type && type->pack) file.gzip = Gzip(file.plain);
        // A packed form that is not smaller is not worth the client's unpacking.
        if (file.gzip.size() >= file.plain.size()) file.gzip.clear();
        if (file.brotli.size() >= file.plain.size()) file.brotli.clear();
        file.etag = "\"" + Sha256Hex(file.plain).substr(0, 32) + "\"";
        files_[name] = std::move(file);
    }
    if (ec) {
        error = "cannot list " + dir + ": " + ec.message();
        return false;
    }
    if (!files_.count("/index.html")) {
        error = "--web " + dir + " holds no index.html (build it with scripts/web)";
        return false;
    }
    File start;
    start.contentType = "application/json";
    start.plain = common::Json{{"game_backend_path", "/"},
                               {"general_backend_path", kGeneralPrefix},
                               {"signing_key", signingKey}}
                      .dump();
    start.revalidate = false;
    files_[kStartPath] = std::move(start);
    return true;
}

std::optional<BackendResponse> WebFiles::Handle(const HttpRequest& request) const {
    if (request.path.compare(0, 5, "/api/") == 0 || GeneralPath(request.path)) return std::nullopt;
    if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
    const auto it = files_.find(request.path == "/" ? "/index.html" : request.path);
    if (it == files_.end()) return Plain(404, "not found\n");
    const File& file = it->second;

    BackendResponse response;
    response.contentType = file.contentType;
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Cross-origin isolated: the page's clock then counts in microseconds,
    // not in steps of 0.1 ms (its frame times are measured with it). The
    // page loads nothing from another origin, and it opens pages in new
    // tabs without a handle on them, which isolation does not change.
    response.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    response.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    if (!file.revalidate) {
        // The start document holds what this server is started with: never kept.
        response.headers.emplace_back("Cache-Control", "no-store");
        response.body = file.plain;
        return response;
    }
    response.headers.emplace_back("Cache-Control", "no-cache");
    response.headers.emplace_back("ETag", file.etag);
    response.headers.emplace_back("Vary", "Accept-Encoding");
    if (request.ifNoneMatch == file.etag) {
        response.status = 304;
        return response;
    }
    if (!file.brotli.empty() && Accepts(request.acceptEncoding, "br")) {
        response.headers.emplace_back("Content-Encoding", "br");
        response.body = file.brotli;
    } else if (!file.gzip.empty() && Accepts(request.acceptEncoding, "gzip")) {
        response.headers.emplace_back("Content-Encoding", "gzip");
        response.body = file.gzip;
    } else {
        response.body = file.plain;
    }
    return response;
}

}  // namespace server
