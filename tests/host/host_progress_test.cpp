// Tests of the offline progress report: the line fits the terminal's width
// whatever the figures, the time left is judged after the slow start, and a
// run on a terminal of 60 columns (a pseudo-terminal) never draws past it.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host_child.h"
#include "progress.h"

namespace {

TEST(HostProgress, TheLineFitsTheTerminal) {
    struct Case {
        std::uint64_t done, total;
        int columns;
        const char* has;  // a figure that must be in the line
    } cases[] = {
        {120, 600, 80, "352.1 fps"},   {120, 600, 200, "120/600 frames"}, {120, 600, 60, "20%"},
        {120, 600, 40, "1.4 s left"},  {120, 600, 24, "20%"},             {120, 600, 8, "20%"},
        {999999999999, 1000000000000, 80, "99%"},   {5, 0, 80, "5 frames"}, {5, 0, 12, "5 frames"},
        {600, 600, 80, "100%"},        {120, 600, 2, ""},
    };
    for (const Case& c : cases) {
        std::string line = ProgressLine(c.done, c.total, 352.1, 5.87, 1.4, c.columns);
        EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns - 1)) << c.columns << ": " << line;
        EXPECT_NE(line.find(c.has), std::string::npos) << c.columns << ": " << line;
        if (c.total != 0 && c.columns >= 40) {
            EXPECT_EQ(line[0], '[') << "room for a bar: " << line;
        }
    }
    EXPECT_EQ(ProgressLine(600, 600, 1, 1, 0, 80).find('-'), std::string::npos) << "a full bar";
    EXPECT_NE(ProgressLine(1, 600, 1, 1, -1, 80).find("..."), std::string::npos) << "no time left yet";
}

TEST(HostProgress, TimeLeftIsJudgedAfterTheSlowStart) {
    RateEstimate e;
    // Nothing for 3 s (the set-up), then 100 frames a second.
    e.Add(0.5, 0);
    e.Add(3.0, 1);
    for (int i = 1; i <= 5; ++i) e.Add(3.0 + i * 0.1, 1 + 10 * i);
    EXPECT_LT(e.SecondsLeft(2000), 0) << "too early to tell";
    for (int i = 6; i <= 30; ++i) e.Add(3.0 + i * 0.1, 1 + 10 * i);
    EXPECT_NEAR(e.SecondsLeft(2000), (2000 - 301) / 100.0, 0.5);
    EXPECT_NEAR(e.Rate(), 100, 1);
    // Slower later: the last seconds count.
    for (int i = 1; i <= 60; ++i) e.Add(6.0 + i * 0.1, 301 + 5 * i);
    EXPECT_NEAR(e.Rate(), 50, 1);
}

// vishost on a pseudo-terminal 60 columns wide: every line it draws fits.
TEST(HostProgress, OnATerminalOfSixtyColumns) {
    std::string dir = hosttest::ScratchDir("host_progress");
    winsize size{};
    size.ws_col = 60;
    size.ws_row = 24;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        unsetenv("COLUMNS");
        std::string program = std::string(BX_BIN_DIR) + "/vishost", plugin = hosttest::FakePlugin();
        execl(program.c_str(), program.c_str(), "--plugin", plugin.c_str(), "--frames", "40", "--fps", "10",
              "--output", "a.y4m", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string text;
    char buf[4096];
    ssize_t got;
    while ((got = read(master, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(got));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("\r["), std::string::npos) << "a bar on a terminal: " << text;
    EXPECT_NE(text.find("rendered 40 frames"), std::string::npos) << text;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            // The fake plug-in's own lines may follow a progress line on the terminal.
            const std::string line = text.substr(start, i - start);
            if (line[0] == '[') {
                EXPECT_LE(line.substr(0, line.find("fake: ")).size(), 59u) << "a progress line: " << line;
            }
            start = i + 1;
        }
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
