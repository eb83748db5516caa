// Typed packages of the packet HTTP module: a request is an HttpSendPackage
// naming its path (MessageAPI) and the reply package to fill; the configured
// converter turns packages into request bodies and reply bodies into
// packages. The game defines no package types and sends nothing through this
// module; its requests go through QzUtil and HttpHelper.
#pragma once

#include <memory>
#include <string>

#include "common/json.hpp"

namespace Qz {

class INetPackage {
public:
    virtual ~INetPackage() = default;
    // The package's fields as a JSON object.
    virtual common::Json ToJson() const { return common::Json::object(); }
    // One field's text form ("" when absent).
    virtual std::string GetDataInfo(const std::string& key) const;
    // Extra header fields the package wants sent (an object; empty by default).
    virtual common::Json ToHeaderJson() const { return common::Json::object(); }
    // Fills the package from a parsed reply; false when it does not fit.
    virtual bool SerializeFromJson(const common::Json& json) { (void)json; return true; }
    bool SerializeFromJson(const std::string& text);
};

// Text-to-value conversions for packages filled from text fields; each gives
// the fallback when the text does not read as that type.
class StringConvertPackege : public INetPackage {
public:
    static std::string To_string(const common::Json& value) { return common::TextForm(value); }
    static double To_double(const std::string& text, double fallback = 0);
    static float To_float(const std::string& text, float fallback = 0);
    static bool To_bool(const std::string& text, bool fallback = false);
    static unsigned char To_byte(const std::string& text, unsigned char fallback = 0);
    static long long To_long(const std::string& text, long long fallback = 0);
    static int To_int(const std::string& text, int fallback = 0);
};

class HttpPackage : public StringConvertPackege {
public:
    // The request path, e.g. "/api/box/open".
    virtual std::string MessageAPI() const = 0;
};

class HttpRevPackage : public HttpPackage {
public:
    std::string MessageAPI() const override { return ""; }
};

class HttpSendPackage : public HttpPackage {
public:
    // The package the reply fills; null sends without one.
    virtual std::shared_ptr<HttpRevPackage> RelevantRevPackage() const { return nullptr; }
};

class HttpPublicPackage : public HttpPackage {};
class SocketPackage : public INetPackage {};

}  // namespace Qz
