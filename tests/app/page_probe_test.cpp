#include <gtest/gtest.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/iplug/web_view.h"
#include "app/page_probe.h"
#include "tests/instance/temp_folder.h"

// The end-to-end tests' seam into the page: absent unless the environment
// names a socket; when it does, each line is answered with one line, in order,
// and the socket goes with the probe.

namespace {

class ProbeVariable {
public:
    explicit ProbeVariable(const std::string& value) {
        if (const char* old = std::getenv(PageProbe::kVariable)) previous = old, hadPrevious = true;
        if (value.empty()) unsetenv(PageProbe::kVariable);
        else setenv(PageProbe::kVariable, value.c_str(), 1);
    }
    ~ProbeVariable() {
        if (hadPrevious) setenv(PageProbe::kVariable, previous.c_str(), 1);
        else unsetenv(PageProbe::kVariable);
    }

private:
    std::string previous;
    bool hadPrevious = false;
};

// One line from the socket, running the main loop (where the probe answers)
// meanwhile; empty after a few seconds without one.
std::string readLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        char c = 0;
        const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
        if (n == 1) {
            if (c == '\n') return line;
            line += c;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return {};
}

}  // namespace

TEST(PageProbe, NoneUnlessTheEnvironmentNamesASocket) {
    iplug::IWebView page;
    ProbeVariable unset("");
    EXPECT_EQ(PageProbe::FromEnvironment(page), nullptr);
}

TEST(PageProbe, AnswersEachLineInOrderAndGoesWithItsSocket) {
    TempFolder folder;
    const std::string path = folder.path + "/probe.sock";
    ProbeVariable set(path);
    iplug::IWebView page;  // no view: every question is answered at once
    auto probe = PageProbe::FromEnvironment(page);
    ASSERT_NE(probe, nullptr);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string questions = "1 + 1\ndocument.title\n";
    ASSERT_EQ(send(fd, questions.data(), questions.size(), 0), static_cast<ssize_t>(questions.size()));
    EXPECT_EQ(readLine(fd), "error no page loaded");
    EXPECT_EQ(readLine(fd), "error no page loaded");
    probe.reset();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    close(fd);
}
