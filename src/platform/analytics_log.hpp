// The desktop's analytics: every tracked event and revenue becomes one JSON
// line appended to "analytics.jsonl" in the data folder and an info line in
// the log, so a player or a test can see what a phone build would report:
//   {"time":"2026-12-24T13:05:00.123Z","event":"ball_fire"}
//   {"time":"2026-12-24T13:05:00.123Z","revenue":{"type":2,"value":0.0125}}
#pragma once

#include <string>

namespace platform {

class AnalyticsLog {
public:
    // The file in the data folder ("" picks <data dir>/analytics.jsonl).
    explicit AnalyticsLog(std::string path = "");

    void Event(const std::string& name);
    void Revenue(int type, double value);
    const std::string& Path() const { return m_path; }

private:
    void Append(const std::string& line);

    std::string m_path;
    bool m_warned = false;
};

// "2026-12-24T13:05:00.123Z", the wall clock in UTC.
std::string UtcTimeStamp();

}  // namespace platform
