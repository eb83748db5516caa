/*
 * Turns each event or revenue report into a JSON line with a UTC time stamp and appends it to a
 * file. Event and Revenue build the line, Append writes it, and both then add an info line to the
 * log. The file is opened anew for each line, so the object keeps just its path and whether it has
 * warned.
 */
#include "platform/analytics_log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/number_format.hpp"
#include "common/paths.hpp"

namespace platform {

std::string UtcTimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part below a second, 123 for a count ending in 45123, from the same
    // clock reading as the seconds.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    char out[48];
    // Padding to three digits writes 7 ms as ".007Z", which keeps the stamps equally wide.
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

AnalyticsLog::AnalyticsLog(std::string path)
    : m_path(path.empty() ? common::Paths::DataDir() + "/analytics.jsonl" : std::move(path)) {}

void AnalyticsLog::Event(const std::string& name) {
    common::Json line = common::Json::object();
    line["time"] = UtcTimeStamp();
    line["event"] = name;
    // The replace handler keeps a name with invalid UTF-8 from making dump throw; Revenue's line
    // holds no outside text and needs none.
    Append(line.dump(-1, ' ', false, common::Json::error_handler_t::replace));
    common::LogInfo("analytics: event " + name);
}

void AnalyticsLog::Revenue(int type, double value) {
    common::Json line = common::Json::object();
    line["time"] = UtcTimeStamp();
    line["revenue"] = {{"type", type}, {"value", value}};
    Append(line.dump());
    common::LogInfo("analytics: revenue " + common::DoubleText(value) + " for advert type " + std::to_string(type));
}

void AnalyticsLog::Append(const std::string& line) {
    // One write of a whole line in append mode: a crash leaves complete lines.
    std::ofstream out(m_path, std::ios::app | std::ios::binary);
    if (out) out << line << '\n';
    if (out) return;
    // One warning per object; later lines are still tried, and dropped quietly if the file stays
    // unwritable.
    if (!m_warned) common::LogWarning("analytics: cannot append to " + m_path);
    m_warned = true;
}

}  // namespace platform
