#include "net/reporter.hpp"

#include <algorithm>
#include <charconv>

#include "common/log.hpp"
#include "support/file_dealer.hpp"

namespace net {
namespace {

struct Store {
    common::Json reports = common::Json::object();  // guid text -> report, insertion order
    int reportId = 0;
};

Store& S() {
    static Store store;
    return store;
}

// True only if the whole text form is an int: "12" passes, while "12.5", "12a", an empty text or a
// value out of int range fail. After "12.5" out already holds 12, so use it only on true.
bool WholeNumber(const common::Json& value, int& out) {
    const std::string text = common::TextForm(value);
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// Invalid UTF-8 is replaced instead of throwing, so one bad string cannot stop a save.
std::string Dump(const common::Json& j) { return j.dump(-1, ' ', false, common::Json::error_handler_t::replace); }

// One prize read back by field name, in the order the game writes them.
common::Json ReadReward(const common::Json& element) {
    common::Json reward = common::Json::object();
    if (!element.is_object()) return reward;
    for (const char* key : {"type", "amount", "fixed_num", "level"})
        if (element.contains(key)) reward[key] = element[key];
    return reward;
}

}  // namespace

int Reporter::ReportID() { return S().reportId; }
void Reporter::SetReportID(int id) { S().reportId = std::clamp(id, 0, kMaxReportID); }

int Reporter::NextReportID() {
    int top = S().reportId;
    for (auto it = S().reports.begin(); it != S().reports.end(); ++it) {
        int guid = 0;
        if (WholeNumber(it.value().value("guid", common::Json()), guid) && guid <= kMaxReportID)
            top = std::max(top, guid);
    }
    if (top >= kMaxReportID) {
        common::LogError("report ids are used up; a report under a used id is not kept");
        return kMaxReportID;
    }
    return top + 1;
}

common::Json Reporter::ReportList() { return ReportList(S().reports.size()); }

common::Json Reporter::ReportList(std::size_t limit) {
    common::Json list = common::Json::array();
    for (auto it = S().reports.begin(); it != S().reports.end() && list.size() < limit; ++it) list.push_back(it.value());
    return list;
}

std::size_t Reporter::Count() { return S().reports.size(); }
bool Reporter::Contains(int guid) { return S().reports.contains(std::to_string(guid)); }

void Reporter::AddReportArg(const ReportArg& arg) {
    const std::string key = std::to_string(arg.guid);
    if (S().reports.contains(key)) return;
    S().reports[key] = arg.GetArgDic();
}

void Reporter::RemoveReportArg(const std::string& guid) { S().reports.erase(guid); }
void Reporter::RemoveReportArg(const ReportArg& arg) { RemoveReportArg(std::to_string(arg.guid)); }

void Reporter::RemoveReportArgsByList(const std::vector<int>& guidList) {
    for (int guid : guidList) RemoveReportArg(std::to_string(guid));
}

void Reporter::Clear() {
    S().reports = common::Json::object();
    SaveReportFile();
}

bool Reporter::SaveReportFile() {
    const std::string json = Dump(S().reports);
    common::LogInfo("save reports: " + json);
    return support::FileDealer::Save(json, REPORT_FILE_NAME);
}

void Reporter::LoadReportFile() {
    // Emptied before any check, so a missing or unreadable file leaves an empty store, not the old
    // one.
    S().reports = common::Json::object();
    if (!support::FileDealer::FileExist(REPORT_FILE_NAME)) {
        common::LogInfo("no report file!");
        return;
    }
    common::Json doc;
    std::string error;
    if (!common::TryParseJson(support::FileDealer::LoadFile(REPORT_FILE_NAME), doc, &error) || !doc.is_object()) {
        common::LogError(std::string(REPORT_FILE_NAME) + " is not a JSON object" + (error.empty() ? "" : ": " + error));
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const common::Json& entry = it.value();
        ReportArg arg;
        bool ok = entry.is_object();
        if (ok) {
            // All four numbers are required; the first missing or malformed one ends the checks.
            for (auto [key, field] : {std::pair{"guid", &arg.guid}, std::pair{"origin", &arg.origin},
                                      std::pair{"bubble_num", &arg.bubble_num},
                                      std::pair{"free_turntable", &arg.free_turntable}})
                ok = ok && entry.contains(key) && WholeNumber(entry[key], *field);
        }
        if (!ok) {
            common::LogError(std::string(REPORT_FILE_NAME) + ": entry " + it.key() + " is not a report; stopped there");
            break;
        }
        if (entry.contains("rewards") && entry["rewards"].is_array())
            for (const auto& element : entry["rewards"]) arg.rewards.push_back(ReadReward(element));
        // Stored under the guid inside the entry, not under the file's key; of two entries with
        // the same guid the first stays.
        AddReportArg(arg);
    }
    common::LogInfo("reports loaded: " + Dump(ReportList()));
}

}  // namespace net
