// What the whole-process tests share: a child process (the game or
// vexel-server) whose stdout can be read line by line, reading a file or a
// trace whole, and signing an auto login the way the game does.
#pragma once

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/json.hpp"
#include "common/request_signature.hpp"

namespace e2e {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One JSON object per line, as the game's trace writes them.
inline std::vector<common::Json> ReadTrace(const std::string& path) {
    std::vector<common::Json> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(common::Json::parse(line));
    return lines;
}

// Whether any trace line has `key` ("load", "shot", ...).
inline bool Has(const std::vector<common::Json>& trace, const char* key) {
    for (const auto& l : trace)
        if (l.contains(key)) return true;
    return false;
}

// Whether the UI command `id` was called.
inline bool HasUiCommand(const std::vector<common::Json>& trace, int id) {
    for (const auto& l : trace)
        if (l.contains("uicmd") && l["uicmd"] == id) return true;
    return false;
}

// A child process; its stdout can be read line by line. A child still
// running when this goes is sent SIGTERM and waited for.
class Child {
public:
    Child(const std::vector<std::string>& argv, bool readStdout) {
        int fds[2] = {-1, -1};
        if (readStdout && ::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            if (readStdout) {
                ::dup2(fds[1], 1);
                ::close(fds[0]);
                ::close(fds[1]);
            }
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (readStdout) {
            ::close(fds[1]);
            m_out = ::fdopen(fds[0], "r");
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGTERM);
            Wait(30);
        }
        if (m_out) std::fclose(m_out);
    }
    std::string ReadLine() {
        char buffer[512];
        if (!m_out || !std::fgets(buffer, sizeof buffer, m_out)) return "";
        return buffer;
    }
    // The exit status, or -1 when it did not end within `seconds`.
    int Wait(int seconds = 600) {
        for (int i = 0; i < seconds * 10; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
    bool m_done = false;
};

// The backend's login reply for `authorization`, signed with `key` as the
// game signs it; null when the backend does not answer.
inline common::Json AutoLogin(int port, const std::string& authorization, const std::string& key) {
    common::RequestArgs args = {{"udid", "e2e"}, {"timestamp", std::to_string(std::time(nullptr))}, {"version", "3"}};
    common::SignRequestArgs(args, authorization, key);
    httplib::Client http("127.0.0.1", port);
    httplib::Params params(args.begin(), args.end());
    auto res = http.Post("/api/user/auto_login", httplib::Headers{{"Authorization", authorization}}, params);
    if (!res) return common::Json();
    return common::Json::parse(res->body);
}

}  // namespace e2e
