/*
 * Checks an address and hands it to the desktop opener. OpenUrl refuses whatever IsOpenableUrl
 * rejects, builds the argument vector, and passes it to the launcher set through SetUrlLauncher
 * or, when that is empty, to LaunchDetached. The launcher is shared by all threads and guarded by
 * a mutex. The calling thread waits only until the opener has been started or has failed to start.
 */
#include "engine/services/url_opener.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "common/log.hpp"

namespace engine {

namespace {

std::mutex g_launcherMutex;
UrlLauncher g_launcher;

// The prefix must be given in lower case, since only text is folded: 'H' (72) becomes 'h' (104).
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Double fork: the middle process exits at once and is reaped here, so the
// opener is adopted by init and never lingers as our zombie, and we never wait
// on the browser. A close-on-exec pipe tells us whether execvp worked.
bool LaunchDetached(const std::vector<std::string>& argv) {
    // Built before the fork: allocating in the child could deadlock on a heap lock another thread
    // held at that moment. The pointers borrow from argv, and execvp needs the closing null.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        common::LogWarning(std::string("OpenUrl: pipe failed: ") + std::strerror(errno));
        return false;
    }
    const pid_t middle = fork();
    if (middle < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        common::LogWarning(std::string("OpenUrl: fork failed: ") + std::strerror(errno));
        return false;
    }
    if (middle == 0) {
        // Only async-signal-safe calls from here on: the game is multithreaded.
        if (fork() == 0) {
            // The opener must not read the game's terminal input. The copy made by dup2 is not
            // close-on-exec, so it survives execvp.
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
            }
            execvp(args[0], args.data());
            // Saved first, because write may change errno.
            const int error = errno;
            ssize_t ignored = write(pipeFds[1], &error, sizeof error);
            (void)ignored;
            // _exit skips the exit handlers and buffered output inherited from the game, which
            // must run only in the parent.
            _exit(127);
        }
        _exit(0);
    }
    // The parent's own write end has to go first, or the read below would never see end of file.
    close(pipeFds[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    do {
        got = read(pipeFds[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(pipeFds[0]);
    // A successful exec closes the pipe and read returns 0; a full int is the errno of a failed
    // one.
    if (got == static_cast<ssize_t>(sizeof execError)) {
        common::LogWarning("OpenUrl: could not start " + argv[0] + ": " +
                           std::strerror(execError));
        return false;
    }
    return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    std::size_t schemeLength = 0;
    if (StartsWithIgnoreCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithIgnoreCase(url, "http://")) {
        schemeLength = 7;
    } else if (StartsWithIgnoreCase(url, "mailto:")) {
        schemeLength = 7;
    } else {
        return false;
    }
    if (url.size() <= schemeLength) {
        return false;
    }
    for (const char c : url) {
        // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and count as control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        common::LogWarning("OpenUrl: refused address \"" + std::string(url) +
                           "\" (only http, https and mailto are opened)");
        return false;
    }
    const std::vector<std::string> argv{"xdg-open", std::string(url)};
    UrlLauncher launcher;
    {
        // Copied out so the lock is not held during the launch; a launcher may itself call
        // SetUrlLauncher.
        std::lock_guard lock(g_launcherMutex);
        launcher = g_launcher;
    }
    return launcher ? launcher(argv) : LaunchDetached(argv);
}

void SetUrlLauncher(UrlLauncher launcher) {
    std::lock_guard lock(g_launcherMutex);
    g_launcher = std::move(launcher);
}

}  // namespace engine
