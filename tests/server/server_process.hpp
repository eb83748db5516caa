// A vexel-server process of the test's own, started from the build, for tests
// of several processes on one database.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { Stop(); }

    // Starts `vexel-server args...` and waits for its two "listening on" lines.
    bool Start(const std::vector<std::string>& args, const std::string& logPath, std::string& error) {
        std::string binary = std::string(VEXEL_BINARY_DIR) + "/server/vexel-server";
        std::vector<std::string> all{binary};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return Fail(error, "no pipe");
        int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            if (log >= 0) dup2(log, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(out[1]);
        if (log >= 0) ::close(log);
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (text.find("general listening on") == std::string::npos ||
               text.find('\n', text.find("general listening on")) == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               deadline - std::chrono::steady_clock::now())
                               .count());
            char buffer[256];
            ssize_t n = left > 0 && poll(&p, 1, left) > 0 ? ::read(out[0], buffer, sizeof buffer) : 0;
            if (n <= 0) {
                ::close(out[0]);
                Stop();
                return Fail(error, "vexel-server did not start (see " + logPath + "): " + text);
            }
            text.append(buffer, std::size_t(n));
        }
        ::close(out[0]);
        std::size_t at = text.find("listening on ");
        std::size_t colon = text.find(':', at);
        port_ = std::stoi(text.substr(colon + 1));
        return true;
    }

    int Port() const { return port_; }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static bool Fail(std::string& error, std::string text) {
        error = std::move(text);
        return false;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace servertest
