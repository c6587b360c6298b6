// Tests of vishost with the real plug-in and a fake one, each run as a child
// process: the command line, load failures, the Winamp-style loop and the
// plug-in's behaviour end to end (settings file, moves, Escape, key releases,
// client area), and the plug-in's single export.
#include <gtest/gtest.h>

#include "host_child.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Result = hosttest::ChildResult;
using hosttest::ReadFile;

int Count(const std::string& text, const std::string& what) { return hosttest::CountOf(text, what); }

// Each test works in its own directory, named after the test and the process id, so tests running
// side by side do not share a settings file.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(BX_TEST_TMP, 0755);
        dir_ = std::string(BX_TEST_TMP) + "/host_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
        // A directory left by an earlier run with the same process id may still hold settings, and
        // the test of missing settings needs none at the start.
        std::remove((dir_ + "/plugin.ini").c_str());
    }

    // The tests read the host's report on standard output, hence --verbose on every run. A null
    // fake adds no FAKE_VIS to the child's environment.
    Result Run(std::vector<std::string> args, const char* fake = nullptr) {
        std::vector<std::string> env;
        if (fake) env.push_back(std::string("FAKE_VIS=") + fake);
        args.insert(args.begin(), "--verbose");
        return hosttest::RunChild(dir_, std::move(args), env);
    }

    // The test's own options go after the common ones. The protocol check is an EXPECT, so a
    // failure there still hands the result back for the test's other checks.
    Result RunOndrel(std::vector<std::string> args) {
        std::vector<std::string> all{"--plugin", hosttest::CopyOndrel(dir_), "--no-delay", "--headless"};
        all.insert(all.end(), args.begin(), args.end());
        Result r = Run(all);
        EXPECT_EQ(Count(r.err, "win32 check:"), 0) << "the plug-in and the host keep the Win32 protocol: " << r.err;
        return r;
    }

    std::string Settings() { return ReadFile(dir_ + "/plugin.ini"); }

    std::string dir_;
};

TEST_F(HostTest, HelpVersionAndBadCommandLines) {
    Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--plugin", "--module", "--frames", "--headless", "--key-at", "--move-at"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_search(version.out, std::regex("^vishost [0-9]+\\.[0-9]+"))) << version.out;
    // One fault each: a missing value, a negative count, an unknown option, a key event without
    // its key, an unknown key name, a move without its y, a value on a plain switch, and a module
    // that is no number. Status 2 sets these apart from the 1 given for an unusable plug-in.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--frames"}, {"--frames", "-3"}, {"--nope"},
                                         {"--key-at", "5"}, {"--key-at", "1:notakey"}, {"--move-at", "1:3"},
                                         {"--headless=1"}, {"--module", "x"}}) {
        Result r = Run(bad);
        EXPECT_EQ(r.status, 2) << bad[0];
        // One newline means a single line even under --verbose, and rfind from position 0 matches
        // only at the very start.
        EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
        EXPECT_EQ(r.err.rfind("vishost: ", 0), 0u) << r.err;
    }
}

TEST_F(HostTest, PluginsThatCannotBeUsedGetOneLineAndExitCodeOne) {
    std::ofstream(dir_ + "/text.so") << "not a library";
    // The cases fail at successive stages: no file, a file that is no library, a library without
    // the entry point, and a plug-in whose getModule(0) is null.
    struct Case {
        std::string path;
        const char* fake;
        const char* says;
    } cases[] = {
        {dir_ + "/missing.so", nullptr, "cannot load plug-in"},
        {dir_ + "/text.so", nullptr, "cannot load plug-in"},
        {std::string(BX_BIN_DIR) + "/libwin32.so", nullptr, "no winampVisGetHeader"},
        {std::string(BX_BIN_DIR) + "/fake_vis.so", "no-modules", "no module 0"},
    };
    for (const Case& c : cases) {
        Result r = Run({"--plugin", c.path, "--frames", "3"}, c.fake);
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The fake runs without a misbehaviour here: its getModule knows only index 0, so asking for 1
    // gets null.
    Result r = Run({"--plugin", std::string(BX_BIN_DIR) + "/fake_vis.so", "--module", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has no module 1"), std::string::npos) << r.err;
}

TEST_F(HostTest, DefaultPluginIsVisOndrelBesideTheHostAndItHasOneModule) {
    // No --plugin is given, so the path in the report can only come from the host's default.
    Result r = Run({"--list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("plugin: \"Brelvix 3Dfx Ondrel\" (" + std::string(BX_BIN_DIR) + "/vis_ondrel.so)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("modules: 1\nmodule 0: \"3Dfx Ondrel\"\n"), std::string::npos)
        << "getModule(1) is null: " << r.out;
}

TEST_F(HostTest, MissingSettingsGiveFiftyFiftyAndQuitWritesTheSection) {
    Result r = RunOndrel({"--frames", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("plugin window: \"3Dfx Ondrel\" at 50,50 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames: 5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ended: frame limit (0)"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, "quit: called"), 1);
    // A settings file made from nothing gets CRLF line ends, unlike the existing file in the next
    // test, which keeps its bare LF.
    EXPECT_EQ(Settings(), "[3Dfx Ondrel]\r\nScreen_x=50\r\nScreen_y=50\r\n");
}

TEST_F(HostTest, StoredPositionIsReadAndOtherSettingsKept) {
    // The other section holds a Screen_x too, so a write that looked for the key without its
    // section would change the wrong line. The negative y checks that the sign survives reading.
    std::ofstream(dir_ + "/plugin.ini") << "; other plug-ins live here too\n[vis_other]\nScreen_x=1\n\n"
                                           "[3Dfx Ondrel]\nScreen_x=123\nScreen_y=-77\n";
    // The window opens at the stored 123,-77 and is moved at frame 1, so the file must end with
    // 400,300 while the report still shows the starting place.
    Result r = RunOndrel({"--frames", "2", "--move-at", "1:400,300"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("at 123,-77 "), std::string::npos) << r.out;
    EXPECT_EQ(Settings(), "; other plug-ins live here too\n[vis_other]\nScreen_x=1\n\n"
                          "[3Dfx Ondrel]\nScreen_x=400\nScreen_y=300\n");
}

TEST_F(HostTest, EscapeEndsTheLoopThroughWmQuitAndTheLastMoveIsSaved) {
    // The limit of 1000 is far off, so stopping at 4 frames shows that the key ended the loop. The
    // move and the key make the 2 events played.
    Result r = RunOndrel({"--frames", "1000", "--move-at", "2:300,-40", "--key-at", "4:esc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames: 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ended: WM_QUIT (0)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("events: 2 played, 0 dropped"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, "plugin window: none"), 1) << "the window is gone before Quit: " << r.out;
    EXPECT_EQ(Count(r.out, "quit: called"), 1);
    EXPECT_NE(r.out.find("host key releases: 1"), std::string::npos) << r.out;
    EXPECT_EQ(Settings(), "[3Dfx Ondrel]\r\nScreen_x=300\r\nScreen_y=-40\r\n");
}

TEST_F(HostTest, EveryKeyReleaseReachesTheHostWindow) {
    // Two keys share frame 1, so events on the same frame must not replace one another. 0x70 gives
    // a key by its code instead of its name; four keys give four releases.
    Result r = RunOndrel({"--frames", "6", "--key-at", "1:a", "--key-at", "1:space", "--key-at", "3:0x70",
                          "--key-at", "5:right"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ended: frame limit"), std::string::npos) << "other keys close nothing: " << r.out;
    EXPECT_NE(r.out.find("host key releases: 4"), std::string::npos) << r.out;
}

TEST_F(HostTest, ClientAreaIs288By256WhateverTheFrame) {
    for (const char* metrics : {"0,0,0", "3,20,16", "8,31,24", "40,70,60"}) {
        Result r = RunOndrel({"--frames", "1", "--frame-metrics", metrics});
        ASSERT_EQ(r.status, 0) << r.err;
        // The newline ends the match, so a longer number such as 2560 would not pass.
        EXPECT_NE(r.out.find("client 288x256\n"), std::string::npos) << metrics << ": " << r.out;
    }
}

TEST_F(HostTest, LoopCallsFillAskedChannelsAndStopsOnRenderResult) {
    std::string fake = std::string(BX_BIN_DIR) + "/fake_vis.so";
    // The fourth Render returns 7, well before the limit of 50. The host reports that value but
    // still exits with 0, since a plug-in asking to stop is a normal end.
    Result a = Run({"--plugin", fake, "--frames", "50", "--no-delay"}, "render-stop=4");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("ended: Render (7)"), std::string::npos) << a.out;
    EXPECT_EQ(Count(a.err, "fake: Render "), 4);
    EXPECT_EQ(Count(a.err, "fake: Quit"), 1);
    // The fake sums channel 1 of both arrays and prints the total on every Render, so four renders
    // must give four zero totals.
    EXPECT_EQ(Count(a.err, "unasked 0\n"), 4) << "channels not asked for stay zero: " << a.err;
    char real[4096];
    // The name is compared with links and relative parts resolved, because BX_BIN_DIR itself may
    // hold some.
    ASSERT_NE(realpath(fake.c_str(), real), nullptr);
    EXPECT_NE(a.err.find("fake: Init sRate=44100 nCh=2 parent=window dll=" + std::string(real) + "\n"),
              std::string::npos)
        << "hDllInstance names the plug-in's own file: " << a.err;

    // The fake prints three spectrum entries and one waveform sample per frame, so equal error
    // output means equal samples at those places, as well as the same calls.
    Result b = Run({"--plugin", fake, "--frames", "50", "--no-delay"}, "render-stop=4");
    EXPECT_EQ(a.err, b.err) << "the synthetic data is the same on every run";
    std::smatch m;
    // Entries 0, 100 and 300 are the ones printed; one of them above zero is enough.
    ASSERT_TRUE(std::regex_search(a.err, m, std::regex("Render 1 spectrum (\\d+) (\\d+) (\\d+)")));
    EXPECT_FALSE(m[1] == "0" && m[2] == "0" && m[3] == "0") << "the spectrum holds something";
}

TEST_F(HostTest, FailedInitMeansNoQuitAndConfigRunsAlone) {
    std::string fake = std::string(BX_BIN_DIR) + "/fake_vis.so";
    // The 1 in the message is what Init returned. A module that did not start must get neither
    // Render nor Quit.
    Result r = Run({"--plugin", fake, "--frames", "3"}, "init-fail");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Count(r.err, "fake: Init"), 1);
    EXPECT_EQ(Count(r.err, "fake: Render"), 0);
    EXPECT_EQ(Count(r.err, "fake: Quit"), 0);
    EXPECT_NE(r.err.find("vishost: Init of module 0 failed (1)"), std::string::npos) << r.err;

    // The real plug-in's configuration text must come first on standard error, with nothing from
    // the host before it.
    Result c = RunOndrel({"--config"});
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.err.rfind("Configuration: ", 0), 0u) << c.err;
}

TEST_F(HostTest, PluginExportsOnlyWinampVisGetHeader) {
    std::string lib = std::string(BX_BIN_DIR) + "/vis_ondrel.so";
    std::string listing = dir_ + "/symbols";
    // -D lists the dynamic symbols, the ones other programs can link to, and --defined-only drops
    // those the library merely imports. The listing goes through a file because std::system
    // returns only a status.
    std::string command = "nm -D --defined-only '" + lib + "' > '" + listing + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::istringstream lines(ReadFile(listing));
    std::vector<std::string> functions, others;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        // T, W and i are nm's letters for code, weak symbols and indirect functions; any other
        // letter, such as data, lands in others, which must stay empty.
        if (name.empty()) continue;
        (type == "T" || type == "W" || type == "i" ? functions : others).push_back(name);
    }
    // This has to be an ASSERT: with an empty list, functions[0] below would read past the end.
    ASSERT_EQ(functions.size(), 1u) << ReadFile(listing);
    EXPECT_EQ(functions[0], "winampVisGetHeader");
    EXPECT_TRUE(others.empty()) << ReadFile(listing);
}

}  // namespace
