#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

// Runs a piece of a test in a child process with a time and a memory bound, so
// that a regression that blocks on a pipe or reads a device without end fails
// the test instead of hanging or exhausting the machine. The child hands back
// the text `body` gives; nothing when it did not finish within the bounds.
inline std::optional<std::string> runBounded(unsigned seconds, size_t extraBytes,
                                             const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(channel[0]);
        alarm(seconds);
        // The address space in use now, plus what the body may add.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extraBytes;
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        // Whatever goes wrong ends the child here: it must never return into
        // the test runner and run the other tests a second time.
        std::string text;
        try {
            text = body();
        } catch (...) {
            _exit(3);
        }
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = write(channel[1], text.data() + done, text.size() - done);
            if (n <= 0) _exit(2);
            done += size_t(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}
