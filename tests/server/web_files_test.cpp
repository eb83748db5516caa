// The browser game's files as vexel-server --web serves them: by exact name
// from what was read at start, packed as the client accepts, revalidated by
// ETag; the start document; and the routes on a real game listener.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backend_client.hpp"
#include "common/json.hpp"
#include "server/web_files.hpp"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A small build/web/: a page, code with a .br beside it, code with neither
// packed form, a picture, a hidden file and a link out of the folder.
struct WebFolder {
    WebFolder() {
        dir = fs::temp_directory_path() / ("vexel-web-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        Write(dir / "index.html", "<!DOCTYPE html><title>page</title>" + std::string(400, ' '));
        Write(dir / "game.wasm", std::string(4000, 'w'));
        Write(dir / "game.wasm.br", "packed-br");
        Write(dir / "game.wasm.gz", "packed-gz");
        Write(dir / "page.js", "console.log('x');" + std::string(2000, ';'));
        Write(dir / "icons/icon.png", "\x89PNG....");
        Write(dir / ".secret", "hidden");
        Write(fs::temp_directory_path() / "vexel-web-outside.txt", "outside");
        fs::create_symlink(fs::temp_directory_path() / "vexel-web-outside.txt", dir / "outside.txt");
    }
    ~WebFolder() { fs::remove_all(dir); }
    fs::path dir;
};

server::HttpRequest Get(const std::string& path, const std::string& encodings = "") {
    server::HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.acceptEncoding = encodings;
    return request;
}

std::string HeaderOf(const server::BackendResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return "";
}

TEST(WebFiles, ServesEachFileWithItsTypeInTheFormTheClientAccepts) {
    WebFolder folder;
    server::WebFiles web;
    std::string error;
    ASSERT_TRUE(web.Load(folder.dir.string(), servertest::kKey, error)) << error;

    const struct {
        const char* path;
        const char* accepts;
        const char* type;
        const char* encoding;  // "" for none
        const char* body;      // "" when not checked
    } cases[] = {
        {"/", "", "text/html; charset=utf-8", "", ""},
        {"/game.wasm", "gzip, deflate, br", "application/wasm", "br", "packed-br"},
        {"/game.wasm", "gzip", "application/wasm", "gzip", "packed-gz"},
        {"/game.wasm", "br;q=0, gzip", "application/wasm", "gzip", "packed-gz"},
        {"/game.wasm", "", "application/wasm", "", ""},
        {"/game.wasm", "*", "application/wasm", "br", "packed-br"},
        {"/page.js", "gzip", "text/javascript; charset=utf-8", "gzip", ""},  // packed at start
        {"/icons/icon.png", "gzip", "image/png", "", "\x89PNG...."},         // never packed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " accepting \"" + c.accepts + "\"");
        const auto reply = web.Handle(Get(c.path, c.accepts));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->contentType, c.type);
        EXPECT_EQ(HeaderOf(*reply, "Content-Encoding"), c.encoding);
        EXPECT_EQ(HeaderOf(*reply, "Cache-Control"), "no-cache");
        EXPECT_EQ(HeaderOf(*reply, "Vary"), "Accept-Encoding");
        if (*c.body) {
            EXPECT_EQ(reply->body, c.body);
        }
    }
    // The plain form is the file's bytes.
    EXPECT_EQ(web.Handle(Get("/game.wasm"))->body, std::string(4000, 'w'));
    // The page is cross-origin isolated (a finer clock for its frame times).
    const auto page = web.Handle(Get("/"));
    EXPECT_EQ(HeaderOf(*page, "Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(HeaderOf(*page, "Cross-Origin-Embedder-Policy"), "require-corp");
}

TEST(WebFiles, NoRequestReachesOutsideTheFilesReadAtStart) {
    WebFolder folder;
    server::WebFiles web;
    std::string error;
    ASSERT_TRUE(web.Load(folder.dir.string(), servertest::kKey, error)) << error;
    // Paths arrive decoded ("%2e%2e" is ".." here).
    for (const char* path : {"/../vexel-web-outside.txt", "/icons/../index.html", "/./index.html", "//index.html",
                             "/outside.txt", "/.secret", "/game.wasm.br", "/icons", "/index.html/", "/missing.js",
                             "/index.html\\..\\x"}) {
        SCOPED_TRACE(path);
        const auto reply = web.Handle(Get(path));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404);
        EXPECT_EQ(reply->body.find("outside"), std::string::npos);
    }
}

TEST(WebFiles, AnUnchangedFileIsRevalidatedByItsETag) {
    WebFolder folder;
    server::WebFiles web;
    std::string error;
    ASSERT_TRUE(web.Load(folder.dir.string(), servertest::kKey, error)) << error;
    const std::string etag = HeaderOf(*web.Handle(Get("/game.wasm")), "ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_NE(etag, HeaderOf(*web.Handle(Get("/page.js")), "ETag"));

    auto request = Get("/game.wasm", "br");
    request.ifNoneMatch = etag;
    const auto unchanged = web.Handle(request);
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());
    request.ifNoneMatch = "\"another\"";
    EXPECT_EQ(web.Handle(request)->status, 200);
}

TEST(WebFiles, TheStartDocumentNamesTheBackendsAndTheKeyAndIsNeverKept) {
    WebFolder folder;
    server::WebFiles web;
    std::string error;
    ASSERT_TRUE(web.Load(folder.dir.string(), servertest::kKey, error)) << error;
    const auto reply = web.Handle(Get(server::WebFiles::kStartPath, "gzip"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->contentType, "application/json");
    EXPECT_EQ(HeaderOf(*reply, "Cache-Control"), "no-store");
    common::Json doc;
    ASSERT_TRUE(common::TryParseJson(reply->body, doc));
    EXPECT_EQ(doc["game_backend_path"], "/");
    EXPECT_EQ(doc["general_backend_path"], "/general");
    EXPECT_EQ(doc["signing_key"], servertest::kKey);
}

TEST(WebFiles, LeavesTheBackendsPathsAndOtherMethodsToTheBackends) {
    WebFolder folder;
    server::WebFiles web;
    std::string error;
    ASSERT_TRUE(web.Load(folder.dir.string(), servertest::kKey, error)) << error;
    EXPECT_FALSE(web.Handle(Get("/api/user/guest")));
    EXPECT_FALSE(web.Handle(Get("/general/api/login")));
    auto post = Get("/index.html");
    post.method = "POST";
    EXPECT_FALSE(web.Handle(post));
    post.method = "HEAD";
    EXPECT_TRUE(web.Handle(post));

    EXPECT_EQ(server::WebFiles::GeneralPath("/general/api/ad_worth"), "/api/ad_worth");
    EXPECT_FALSE(server::WebFiles::GeneralPath("/general"));
    EXPECT_FALSE(server::WebFiles::GeneralPath("/generalx/api/login"));
    EXPECT_FALSE(server::WebFiles::GeneralPath("/api/login"));
}

TEST(WebFiles, AFolderWithoutAPageIsAStartUpError) {
    WebFolder folder;
    server::WebFiles web;
    std::string error;
    EXPECT_FALSE(web.Load((folder.dir / "missing").string(), servertest::kKey, error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    fs::remove(folder.dir / "index.html");
    EXPECT_FALSE(web.Load(folder.dir.string(), servertest::kKey, error));
    EXPECT_NE(error.find("no index.html"), std::string::npos) << error;
}

TEST(WebFiles, TheGameListenerServesThePageBesideBothBackends) {
    WebFolder folder;
    server::ServerOptions options;
    options.signingKey = servertest::kKey;
    options.tokenSecret = "test-token-secret-0123456789abcdef";
    options.threadsPerListener = 2;
    options.logRequests = false;
    options.webDir = folder.dir.string();
    server::ReferenceServer backend;
    std::string error;
    ASSERT_TRUE(backend.Start(options, error)) << error;

    servertest::BackendClient client(backend.GamePort());
    EXPECT_EQ(client.GetRaw("/").text.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(client.GetRaw("/health").text, "ok");
    // The general backend's own answer (a refusal of an unsigned login), not a 404.
    const auto general = client.PostForm("/general/api/login", {});
    EXPECT_NE(general.status, 404);
    EXPECT_TRUE(general.body.contains("code")) << general.text;
    const auto game = client.PostForm("/api/user/guest", {});
    EXPECT_TRUE(game.body.contains("code")) << game.text;

    options.webDir = (folder.dir / "missing").string();
    server::ReferenceServer broken;
    EXPECT_FALSE(broken.Start(options, error));
}

}  // namespace
