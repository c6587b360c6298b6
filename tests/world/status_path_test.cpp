// Tests of the start path: Windows-style and POSIX module paths, a path
// without drive or directory, a root-directory DLL, over-long paths refused,
// the user directory, switching to the start path, and the debug log lines.
#include <gtest/gtest.h>

#include "world/bx_status.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The tests feed module paths to BX_SetStartPath and read the split result from the global
// BX_PathState, then let BX_UseStartPath change the working directory. Both the globals and the
// working directory belong to the whole process, so SetUp records them and TearDown puts them
// back. Every test also gets a directory of its own under BX_TEST_TMP, which serves as the
// module's directory or holds the log. Expected user directories come from Here(), because
// BX_SetStartPath records the directory that is current when it is called.
class StatusPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        saved_ = BX_PathState;
        saved_flags_ = BX_DebugFlags;
        saved_name_ = BX_LogFileName;
        mkdir(BX_TEST_TMP, 0755);
        dir_ = std::string(BX_TEST_TMP) + "/status_path_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
    }
    void TearDown() override {
        // Later tests and a relative BX_TEST_TMP depend on the original directory, so the way back
        // goes first and its failure is reported.
        ASSERT_EQ(chdir(cwd_), 0);
        BX_PathState = saved_;
        BX_DebugFlags = saved_flags_;
        BX_LogFileName = saved_name_;
    }
    std::string Here() {
        char buf[PATH_MAX];
        return getcwd(buf, sizeof buf) ? buf : "";
    }
    char cwd_[PATH_MAX];
    PathState saved_{};
    std::int32_t saved_flags_ = 0;
    const char* saved_name_ = nullptr;
    std::string dir_;
};

TEST_F(StatusPathTest, ModulePathsTable) {
    struct Case {
        const char* path;
        int drive;
        const char* directory;
    } cases[] = {
        {"c:\\winamp\\plugins\\x.dll", 3, "\\winamp\\plugins"},
        {"d:/tools/x.dll", 4, "/tools"},
        {"A:\\x.dll", 1, ""},
        {"c:\\x.dll", 3, ""},
        {"\\winamp\\x.dll", 3, "\\winamp"},
        {"/usr/lib/vis/vis_ondrel.so", 3, "/usr/lib/vis"},
        {"/vis_ondrel.so", 3, ""},
        {"vis_ondrel.so", 3, ""},
        {"plugins/vis_ondrel.so", 3, "plugins"},
        {"", 3, ""},
    };
    // The drive is the letter's place in the alphabet, so "A:" gives 1 and "d:" gives 4, while a
    // path without a letter gives 3. The directory loses its last separator, which leaves a root
    // directory as an empty string.
    for (const Case& c : cases) {
        BX_SetStartPath(c.path);
        EXPECT_EQ(BX_PathState.startdrive, c.drive) << c.path;
        EXPECT_STREQ(BX_PathState.startdirectory, c.directory) << c.path;
        EXPECT_EQ(BX_PathState.userdrive, 3) << c.path;
        EXPECT_EQ(BX_PathState.userdirectory, Here()) << c.path;
    }
}

TEST_F(StatusPathTest, LongPathsNeverOverflowTheRecord) {
    // The directory part, separator included, may have 255 characters: _splitpath's limit.
    std::string fits = "/" + std::string(253, 'd') + "/x.so";
    // The directory part is 1 + 253 + 1 = 255 characters, the longest accepted; 254 of them are
    // stored, since the closing separator is dropped.
    BX_SetStartPath(fits.c_str());
    EXPECT_EQ(std::string(BX_PathState.startdirectory), "/" + std::string(253, 'd'));
    // One more character makes the directory part 1 + 254 + 1 = 256, and the refusal shows as
    // drive 0.
    std::string one_more = "c:/" + std::string(254, 'd') + "/x.so";
    BX_SetStartPath(one_more.c_str());
    EXPECT_EQ(BX_PathState.startdrive, 0);

    std::string too_long = "c:\\" + std::string(300, 'd') + "\\" + std::string(400, 'n') + ".dll";
    BX_SetStartPath(too_long.c_str());
    EXPECT_EQ(BX_PathState.startdrive, 0) << "a directory that does not fit is refused, not cut";
    EXPECT_STREQ(BX_PathState.startdirectory, "");

    std::string long_name = "/tmp/" + std::string(1000, 'n') + "." + std::string(1000, 'e');
    BX_SetStartPath(long_name.c_str());
    EXPECT_STREQ(BX_PathState.startdirectory, "/tmp") << "a long file name does not matter";
    // A null path also ends the refused state: the drive is 3 again, as for a path without a
    // letter.
    BX_SetStartPath(nullptr);
    EXPECT_EQ(BX_PathState.startdrive, 3);
}

TEST_F(StatusPathTest, UserDirectoryTooLongForItsBufferIsLeftEmpty) {
    std::string deep = dir_;
    // The path grows by 61 characters a level, since a single directory name may not be this long.
    // EEXIST is accepted because TearDown leaves the directories in place.
    while (deep.size() < 300) {
        deep += "/" + std::string(60, 'u');
        ASSERT_EQ(mkdir(deep.c_str(), 0755) == 0 || errno == EEXIST, true) << deep;
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);
    BX_SetStartPath("/usr/x.so");
    EXPECT_STREQ(BX_PathState.userdirectory, "");
    EXPECT_STREQ(BX_PathState.startdirectory, "/usr");
}

TEST_F(StatusPathTest, UseStartPathSwitchesToTheModuleDirectory) {
    std::string module = dir_ + "/vis_ondrel.so";
    BX_SetStartPath(module.c_str());
    BX_UseStartPath();
    char want[PATH_MAX];
    // getcwd reports a path with symbolic links resolved, so the expected path must be resolved as
    // well before the two are compared.
    ASSERT_NE(realpath(dir_.c_str(), want), nullptr);
    EXPECT_EQ(Here(), want);
}

TEST_F(StatusPathTest, FailedChangesLeaveTheDirectoryAsItWas) {
    std::string before = Here();
    BX_PathState = PathState{};
    BX_UseStartPath();  // never set: drive 0, empty directory
    EXPECT_EQ(Here(), before);
    BX_SetStartPath("d:\\winamp\\plugins\\x.dll");  // no drive D:, no such directory
    BX_UseStartPath();
    EXPECT_EQ(Here(), before);
    BX_SetStartPath("/x.so");  // root directory: the drive changes only
    BX_UseStartPath();
    EXPECT_EQ(Here(), before);
}

TEST_F(StatusPathTest, DebugBitOneLogsTheThreeLines) {
    std::string log = dir_ + "/engine.log";
    std::remove(log.c_str());
    BX_LogFileName = log.c_str();
    BX_DebugFlags = BX_DEBUG_MODEL_LOADS;
    std::string module = dir_ + "/vis_ondrel.so";
    BX_SetStartPath(module.c_str());
    BX_UseStartPath();
    struct stat st{};
    EXPECT_NE(stat(log.c_str(), &st), 0) << "bit 0 alone logs nothing here";

    // The first BX_UseStartPath moved into dir_; without going back, the "User Path" line would
    // name dir_ instead of cwd_.
    ASSERT_EQ(chdir(cwd_), 0);
    BX_DebugFlags = BX_DEBUG_START_PATH;
    BX_SetStartPath(module.c_str());
    BX_UseStartPath();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // Here() runs after the switch, so it yields the directory that the third line reports.
    EXPECT_EQ(text.str(), "Start Path (" + dir_ + ")\nUser Path (" + std::string(cwd_) + ")\nStart Switched path (" +
                              Here() + ")\n");
}

}  // namespace
