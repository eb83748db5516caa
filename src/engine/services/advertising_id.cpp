/*
 * Supplies an identifier that stays the same across starts by keeping a random UUID in a text
 * file. RequestAdvertisingId does the file work at once on the calling thread and posts just the
 * callback to the queue. LoadOrCreateAdvertisingId prefers a valid stored id, then the one
 * remembered for this run, then a new one. A failed write is reported but still gives a usable id.
 */
#include "engine/services/advertising_id.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/services/main_thread_queue.hpp"

namespace engine {

namespace {

constexpr const char* kFileName = "advertising_id.txt";

// Accepts the form MakeRandomUuid writes: 36 characters, dashes at 8, 13, 18 and 23, lower-case
// hex elsewhere. Upper-case digits are refused, so such a file leads to a new id.
bool IsUuidText(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dashSlot = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (dashSlot ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

std::string ReadStoredId(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

// Written beside the final name and renamed over it, so a crash mid-write
// never leaves half an id that a later start would throw away.
bool StoreId(const std::filesystem::path& file, const std::string& id, std::string& error) {
    std::error_code ec;
    // A failure here is not tested; it shows up when the temporary file cannot be written.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
        // Flushing brings out write errors before the rename, and the enclosing block closes the
        // file first, as Windows needs.
        if (!out.flush()) {
            error = "could not write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = "could not store " + file.string();
        return false;
    }
    return true;
}

}  // namespace

std::string MakeRandomUuid() {
    std::random_device device;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const unsigned int word = device();
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
        }
    }
    // The third group of the text thus starts with 4: a byte of 0xFF becomes 0x4F.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    // The top two bits become 10, so 0xFF turns into 0xBF and the fourth group starts with 8, 9, a
    // or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                  bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                  bytes[15]);
    return text;
}

std::string LoadOrCreateAdvertisingId(const std::string& folder, std::string* error) {
    // One answer per folder for the whole run, even when it cannot be stored.
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    // Held across reading, making and storing, so two threads asking at once cannot create
    // different ids for a folder.
    std::lock_guard lock(mutex);
    const std::filesystem::path file = std::filesystem::path(folder) / kFileName;

    std::string id = ReadStoredId(file);
    if (IsUuidText(id)) {
        // Remembered so that the id survives the file being deleted during the run; the next call
        // then writes it back.
        known[folder] = id;
        return id;
    }
    if (const auto it = known.find(folder); it != known.end()) {
        id = it->second;
    } else {
        if (!id.empty()) {
            common::LogWarning("advertising id: " + file.string() +
                               " is not a UUID; making a new id");
        }
        id = MakeRandomUuid();
        known[folder] = id;
    }
    std::string storeError;
    if (!StoreId(file, id, storeError)) {
        common::LogWarning("advertising id: " + storeError + "; the id lasts for this run only");
        if (error != nullptr) {
            *error = storeError;
        }
    }
    return id;
}

void RequestAdvertisingId(AdvertisingIdCallback callback) {
    RequestAdvertisingId(std::move(callback), MainThreadQueue::Default());
}

void RequestAdvertisingId(AdvertisingIdCallback callback, MainThreadQueue& queue) {
    if (!callback) {
        return;
    }
    std::string error;
    std::string id = LoadOrCreateAdvertisingId(common::Paths::DataDir(), &error);
    // The strings are moved into the closure because it runs after this function has returned.
    queue.Post([callback = std::move(callback), id = std::move(id), error = std::move(error)] {
        callback(id, true, error);
    });
}

}  // namespace engine
