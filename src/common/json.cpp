#include "common/json.hpp"

#include <unordered_map>
#include <vector>

#include "common/log.hpp"
#include "common/number_format.hpp"

namespace common {

std::string TextForm(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float: return DoubleText(value.get<double>());
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::null: return "";
        default: return value.dump();
    }
}

void AppendMember(Json& object, std::string key, Json value) {
    object.get_ref<Json::object_t&>().emplace_back(std::move(key), std::move(value));
}

std::size_t EntriesToRead(const Json& list, std::size_t max, std::string_view what) {
    const std::size_t size = list.is_array() || list.is_object() ? list.size() : 0;
    if (size <= max) return size;
    Log::Write(LogLevel::Warning, std::string(what) + ": " + std::to_string(size) + " entries; only the first " +
                                      std::to_string(max) + " are read");
    return max;
}

namespace {

// Builds the document from the parser's events. Two things differ from the
// library's own builder: nesting is bounded (deep documents would otherwise
// be copied and destroyed recursively), and every open object keeps a hashed
// index of its keys once it grows, so a member is found in constant time
// and an object of n keys reads in O(n) instead of O(n²). A repeated key
// replaces the earlier value in the earlier position, as the library does.
class DocumentBuilder {
public:
    explicit DocumentBuilder(Json& root) : m_root(root) {}

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool v) { return Add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return Add(Json(v)); }
    bool string(std::string& v) { return Add(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Add(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& k) {
        m_open.back().key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        m_error = Plain(e.what());
        return false;
    }

    const std::string& Error() const { return m_error; }

private:
    // Below this many members a linear scan is cheaper than a hash.
    static constexpr std::size_t kIndexFrom = 16;

    struct Open_ {
        Json* value;
        std::string key;
        std::unordered_map<std::string, std::size_t> index;
    };

    // The library's message without its "[json.exception.parse_error.101] " tag.
    static std::string Plain(std::string what) {
        if (!what.empty() && what.front() == '[') {
            const auto end = what.find("] ");
            if (end != std::string::npos) what.erase(0, end + 2);
        }
        return what;
    }

    Json* Place(Json&& v) {
        if (m_open.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Open_& top = m_open.back();
        if (top.value->is_array()) {
            auto& array = top.value->get_ref<Json::array_t&>();
            array.push_back(std::move(v));
            return &array.back();
        }
        auto& object = top.value->get_ref<Json::object_t&>();
        if (!top.index.empty()) {
            if (auto it = top.index.find(top.key); it != top.index.end()) {
                object.begin()[it->second].second = std::move(v);
                return &object.begin()[it->second].second;
            }
        } else {
            for (auto& member : object) {
                if (member.first == top.key) {
                    member.second = std::move(v);
                    return &member.second;
                }
            }
        }
        object.emplace_back(top.key, std::move(v));
        if (!top.index.empty()) {
            top.index.emplace(std::move(top.key), object.size() - 1);
        } else if (object.size() >= kIndexFrom) {
            top.index.reserve(object.size() * 2);
            for (std::size_t i = 0; i < object.size(); ++i) top.index.emplace(object.begin()[i].first, i);
        }
        return &object.back().second;
    }

    bool Add(Json&& v) {
        Place(std::move(v));
        return true;
    }

    bool Open(Json&& container) {
        if (m_open.size() >= kMaxJsonDepth) {
            m_error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        Json* placed = Place(std::move(container));
        m_open.push_back({placed, {}, {}});
        return true;
    }

    bool Close() {
        m_open.pop_back();
        return true;
    }

    Json& m_root;
    std::vector<Open_> m_open;
    std::string m_error;
};

}  // namespace

bool TryParseJson(std::string_view text, Json& out, std::string* error) {
    Json doc;
    std::string why;
    try {
        DocumentBuilder builder(doc);
        if (Json::sax_parse(text.begin(), text.end(), &builder)) {
            out = std::move(doc);
            return true;
        }
        why = builder.Error();
    } catch (const std::exception& e) {
        // Running out of memory on a huge document, or anything else the
        // library throws: still only a document we cannot read.
        why = e.what();
    }
    if (error) *error = why.empty() ? "unreadable JSON" : why;
    return false;
}

}  // namespace common
