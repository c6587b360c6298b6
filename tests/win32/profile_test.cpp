// Tests of the INI functions: missing file and section, other sections, keys
// and comments kept, names without case, negative and odd numbers, deletion,
// and the replace through a temporary file.
#include <gtest/gtest.h>
#include <windows.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(BX_TEST_TMP, 0755);
        dir_ = std::string(BX_TEST_TMP) + "/win32_profile_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
        path_ = dir_ + "/plugin.ini";
        std::remove(path_.c_str());
    }
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Files() {
        int n = 0;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
        return n;
    }
    std::string dir_, path_;
};

TEST_F(ProfileTest, MissingFileOrSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, path_.c_str())), 50);
    Write("[Other]\nScreen_x=7\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, path_.c_str())), 50);
    Write("[3Dfx Ondrel]\nScreen_y=7\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", -3, path_.c_str())), -3);
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("3Dfx Ondrel", "nothing", "dflt  ", buf, sizeof buf, path_.c_str()), 4u);
    EXPECT_STREQ(buf, "dflt") << "trailing blanks of the default are dropped";
}

TEST_F(ProfileTest, NamesCompareWithoutCaseAndValuesAreTrimmed) {
    Write("; settings\r\n[3DFX ondrel]\r\n  screen_X =  -120  \r\nScreen_y=0x20\r\nname=\"quoted\"\r\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, path_.c_str())), -120);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3dfx ONDREL", "SCREEN_Y", 50, path_.c_str())), 32);
    char buf[16];
    GetPrivateProfileStringA("3Dfx Ondrel", "name", "", buf, sizeof buf, path_.c_str());
    EXPECT_STREQ(buf, "quoted");
}

TEST_F(ProfileTest, IntegerValuesTable) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {{"17", 17}, {"-5", -5}, {"+9", 9}, {"12px", 12}, {"abc", 0}, {"", 50}, {"4294967297", 1}};
    for (const Case& c : cases) {
        Write(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("s", "k", 50, path_.c_str())), c.expected) << "value \"" << c.value << "\"";
    }
}

TEST_F(ProfileTest, WriteKeepsOtherSectionsKeysCommentsAndReplacesInPlace) {
    Write("; top comment\n[First]\na=1\n\n[3Dfx Ondrel]\n; position\nscreen_x=1\nother=keep\n\n[Last]\nz=9\n");
    ASSERT_TRUE(WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "640", path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("3Dfx Ondrel", "Screen_y", "-20", path_.c_str()));
    EXPECT_EQ(Read(),
              "; top comment\n[First]\na=1\n\n[3Dfx Ondrel]\n; position\nscreen_x=640\nother=keep\nScreen_y=-20\n\n"
              "[Last]\nz=9\n");
    EXPECT_EQ(Files(), 1) << "no temporary file is left beside it";
}

TEST_F(ProfileTest, WriteCreatesFileAndSectionKeepsCrLfAndDeletes) {
    ASSERT_TRUE(WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "50", path_.c_str()));
    EXPECT_EQ(Read(), "[3Dfx Ondrel]\nScreen_x=50\n");
    Write("[a]\r\nk=1\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("b", "k", "line\nbreak", path_.c_str()));
    EXPECT_EQ(Read(), "[a]\r\nk=1\r\n[b]\r\nk=line\r\n") << "the file's line ends are kept; a value stays on one line";
    ASSERT_TRUE(WritePrivateProfileStringA("a", "k", nullptr, path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, path_.c_str()));
    EXPECT_EQ(Read(), "[a]\r\n");
}

TEST_F(ProfileTest, ListsSectionsAndKeysDoublyTerminated) {
    Write("[one]\nx=1\ny=2\n[two]\n");
    char buf[32];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, path_.c_str());
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buf, n + 1), std::string("one\0two\0", 8) + '\0');
    n = GetPrivateProfileStringA("ONE", nullptr, "", buf, sizeof buf, path_.c_str());
    EXPECT_EQ(std::string(buf, n), std::string("x\0y\0", 4));
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 5, path_.c_str());
    EXPECT_EQ(n, 3u) << "a list that does not fit is cut to size - 2";
    EXPECT_EQ(buf[3], '\0');
    EXPECT_EQ(buf[4], '\0');
}

TEST_F(ProfileTest, WriteIntoAMissingDirectoryFailsWithoutLeftovers) {
    std::string bad = dir_ + "/missing/plugin.ini";
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", bad.c_str()));
    EXPECT_EQ(Files(), 0);
}

TEST_F(ProfileTest, ReplaceGoesThroughARenameSoReadersSeeOldOrNew) {
    Write("[s]\nk=old\n");
    struct stat before{}, after{};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "new", path_.c_str()));
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "the file was replaced by a new one, not rewritten in place";
    EXPECT_EQ(Read(), "[s]\nk=new\n");
}

}  // namespace
