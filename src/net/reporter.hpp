// Reporter: the pending reward reports. Every prize uploaded to the game
// backend is first stored here and written to "Reports.txt" in the data
// folder, and stays until the backend confirms its guid; what is not
// confirmed goes again with the next upload and, at the next start, with the
// login report. The file is one JSON object: guid text -> report object.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "common/json.hpp"
#include "net/report_arg.hpp"

namespace net {

class Reporter {
public:
    static constexpr const char* REPORT_FILE_NAME = "Reports.txt";

    // Report ids run from 1 to kMaxReportID: two billion reports are far
    // beyond any player, and the next id never passes an int.
    static constexpr int kMaxReportID = 2'000'000'000;

    // The last report id handed out: 0 at each start, then the login reply's
    // "guid"; held to 0 to kMaxReportID.
    static int ReportID();
    static void SetReportID(int id);
    // The id the next report takes: above ReportID and above every stored
    // guid of the range (kMaxReportID once the range is used up, logged).
    static int NextReportID();

    // The stored report dictionaries in insertion order.
    static common::Json ReportList();
    // At most `limit` of them, oldest first.
    static common::Json ReportList(std::size_t limit);
    static std::size_t Count();
    static bool Contains(int guid);

    // A guid already stored is ignored.
    static void AddReportArg(const ReportArg& arg);
    static void RemoveReportArg(const std::string& guid);
    static void RemoveReportArg(const ReportArg& arg);
    static void RemoveReportArgsByList(const std::vector<int>& guidList);
    // Empties the store and saves it.
    static void Clear();
    // False (logged) when the file could not be written.
    static bool SaveReportFile();
    // Rebuilds the store from the file; entries read before a bad one stay.
    static void LoadReportFile();
};

}  // namespace net
