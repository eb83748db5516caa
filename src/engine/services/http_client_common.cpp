// The parts of HttpClient that do not depend on how the bytes travel
// (libcurl natively, fetch in the browser): encoding, header look-up and the
// convenience forms over Send and SendAsync.
#include "engine/services/http_client.hpp"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) {
            return value;
        }
    }
    return {};
}

HttpResponse HttpClient::Get(std::string url, HttpFields headers) {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    return Send(request);
}

HttpResponse HttpClient::PostForm(std::string url, HttpFields form, HttpFields headers) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = HttpMethod::Post;
    request.form = std::move(form);
    request.headers = std::move(headers);
    return Send(request);
}

void HttpClient::PostFormAsync(HttpRequest request, Callback callback) {
    request.method = HttpMethod::Post;
    SendAsync(std::move(request), std::move(callback));
}

void HttpClient::PostFormAsync(HttpRequest request, Callback callback, ThreadPool& pool,
                               MainThreadQueue& queue) {
    request.method = HttpMethod::Post;
    SendAsync(std::move(request), std::move(callback), pool, queue);
}

std::string HttpClient::UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z');
        if (alnum || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string HttpClient::EncodeForm(const HttpFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) {
            out.push_back('&');
        }
        out += UrlEncode(name);
        out.push_back('=');
        out += UrlEncode(value);
    }
    return out;
}

}  // namespace engine
