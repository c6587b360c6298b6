// Tests of the engine's status messages, the log file and the fatal error:
// no log without a file name, one line per call, status lines, codes without
// messages, and BX_FatalError's box and exit code in a child process.
#include <gtest/gtest.h>

#include "world/bx_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The fixture gives a test a log path of its own, built from the test name and the process id, so
// parallel runs do not share a file. SetUp deletes a leftover log and saves the two engine globals
// that tests change, and TearDown restores them. A test points BX_LogFileName at the path, calls
// the logging functions and compares the whole file text, or its absence, with the expected lines.
// The fatal error test needs no fixture, because its calls end a child process.
class StatusLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(BX_TEST_TMP, 0755);
        path_ = std::string(BX_TEST_TMP) + "/status_log_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid()) +
                ".log";
        std::remove(path_.c_str());
        saved_name_ = BX_LogFileName;
        saved_flags_ = BX_DebugFlags;
    }
    void TearDown() override {
        // The global may still point into path_ or a test's local string, so it is reset before
        // those characters are reused.
        BX_LogFileName = saved_name_;
        BX_DebugFlags = saved_flags_;
        std::remove(path_.c_str());
    }
    std::string Read() {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists() {
        struct stat st{};
        return stat(path_.c_str(), &st) == 0;
    }
    std::string path_;
    const char* saved_name_ = nullptr;
    std::int32_t saved_flags_ = 0;
};

TEST_F(StatusLogTest, NoFileNameMeansNoFileWhateverTheFlags) {
    BX_LogFileName = nullptr;
    BX_DebugFlags = 0x7fffffff;
    BX_Log("text", "detail");
    BX_LogStatus(-5, "a.pcx");
    BX_SetStartPath("c:\\winamp\\plugins\\x.dll");
    EXPECT_FALSE(Exists());
}

TEST_F(StatusLogTest, EachCallAppendsOneLineAndKeepsEarlierOnes) {
    BX_LogFileName = path_.c_str();
    BX_Log("bricks.pcx", "Loading PCX");
    BX_Log("plain", nullptr);
    // With both arguments null the line is still written, but empty, which gives the double
    // newline below.
    BX_Log(nullptr, nullptr);
    EXPECT_EQ(Read(), "bricks.pcx (Loading PCX)\nplain\n\n");
    BX_Log("third", nullptr);
    EXPECT_EQ(Read(), "bricks.pcx (Loading PCX)\nplain\n\nthird\n");
}

TEST_F(StatusLogTest, StatusLinesAndCodesWithoutMessages) {
    BX_LogFileName = path_.c_str();
    // INT32_MIN has no positive counterpart, so it would expose a table lookup that negates the
    // code before checking its range.
    for (StatusCode silent : {1, -14, -15, 100, INT32_MIN}) BX_LogStatus(silent, "x");
    EXPECT_FALSE(Exists()) << "codes outside -13..0 write nothing";
    BX_LogStatus(-5, "a.pcx");
    BX_LogStatus(0, nullptr);
    BX_LogStatus(-13, "s.tab");
    EXPECT_EQ(Read(), "Texture array is full (a.pcx)\nGeneric Success message\nShadetable is already loaded (s.tab)\n");
}

TEST_F(StatusLogTest, MessageTableHasAllFourteenTexts) {
    EXPECT_STREQ(BX_StatusMessage(0), "Generic Success message");
    EXPECT_STREQ(BX_StatusMessage(-4), "Texture map not found in array");
    EXPECT_STREQ(BX_StatusMessage(-9), "Shadetable not found in array");
    EXPECT_STREQ(BX_StatusMessage(-12), "Error loading the shadetable");
    for (StatusCode c = 0; c >= -13; --c) EXPECT_NE(BX_StatusMessage(c), nullptr) << c;
    EXPECT_EQ(BX_StatusMessage(-14), nullptr);
    EXPECT_EQ(BX_StatusMessage(1), nullptr);
}

TEST_F(StatusLogTest, UnopenableLogLosesTheLineSilently) {
    // The parent directory does not exist, so the file cannot be created; returning from the call
    // is what the test demands.
    std::string bad = path_ + ".missing/dir/log.txt";
    BX_LogFileName = bad.c_str();
    BX_Log("lost", nullptr);
    SUCCEED();
}

TEST(StatusFatalDeathTest, ShowsTheBoxThenExitsWithCodeOne) {
    // The pattern is matched against what the child process writes to stderr, and the exit code is
    // checked separately.
    EXPECT_EXIT(BX_FatalError("Cannot set video mode", nullptr), ::testing::ExitedWithCode(1),
                "Error: Cannot set video mode");
    EXPECT_EXIT(BX_FatalError("Cannot lock the frame buffer", "BX_LockScreen"), ::testing::ExitedWithCode(1),
                "BX_LockScreen: Cannot lock the frame buffer");
}

}  // namespace
