/*
 * Converts between clock times and Unix seconds, compares local days and creates data folders.
 */
#include "support/common.hpp"

#include <ctime>

#include "common/paths.hpp"

namespace support {

std::int64_t Common::ConvertToUnixTimestamp(DateTime date) {
    using namespace std::chrono;
    // Floor matters before 1970: -0.5 s gives -1, where a plain cast would give 0.
    return floor<seconds>(date.time_since_epoch()).count();
}

DateTime Common::ConvertFromUnixTimestamp(double seconds) {
    using namespace std::chrono;
    return DateTime{} + duration_cast<system_clock::duration>(duration<double>(seconds));
}

std::int64_t Common::GetCurrentTimestamp() {
    return ConvertToUnixTimestamp(std::chrono::system_clock::now());
}

bool Common::CheckDateChange(DateTime t1, DateTime t2) {
    const std::time_t a = std::chrono::system_clock::to_time_t(t1);
    const std::time_t b = std::chrono::system_clock::to_time_t(t2);
    std::tm ta{}, tb{};
    localtime_r(&a, &ta);
    localtime_r(&b, &tb);
    // Year and month count too, so 5 March and 5 April differ although the day number is the same.
    return ta.tm_year != tb.tm_year || ta.tm_mon != tb.tm_mon || ta.tm_mday != tb.tm_mday;
}

std::string Common::GetWritableFolderPath(const std::string& folder) {
    const std::string path = common::Paths::DataDir() + "/" + folder;
    common::MakeDirectories(path);
    return path;
}

}  // namespace support
