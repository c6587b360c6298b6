// Tests of the INI functions: missing file and section, other sections, keys
// and comments kept, names without case, negative and odd numbers, deletion,
// the replace through a temporary file, odd files (NUL bytes, CR, long lines)
// kept byte for byte, and the removal of temporary files of killed writers.
#include <gtest/gtest.h>
#include <windows.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The results of mkdir are ignored because the folders may be there already. Removing
        // plugin.ini makes each test start without the file.
        mkdir(BX_TEST_TMP, 0755);
        dir_ = std::string(BX_TEST_TMP) + "/win32_profile_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
        path_ = dir_ + "/plugin.ini";
        std::remove(path_.c_str());
    }
    // Replaces the whole file, and the temporary stream closes at once, so the next call sees all
    // the bytes. Binary mode keeps CR, LF and NUL as given.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) {
        struct stat st;
        return stat((dir_ + "/" + name).c_str(), &st) == 0;
    }
    // A file beside plugin.ini, its modification time `age` seconds ago.
    void Leave(const std::string& name, int age) {
        std::ofstream(dir_ + "/" + name) << "[half";
        timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        utimensat(AT_FDCWD, (dir_ + "/" + name).c_str(), times, 0);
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
    // The key is there but in another section, so the default still holds; next the section is
    // there but the key isn't.
    Write("[Other]\nScreen_x=7\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, path_.c_str())), 50);
    Write("[3Dfx Ondrel]\nScreen_y=7\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", -3, path_.c_str())), -3);
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("3Dfx Ondrel", "nothing", "dflt  ", buf, sizeof buf, path_.c_str()), 4u);
    EXPECT_STREQ(buf, "dflt") << "trailing blanks of the default are dropped";
}

TEST_F(ProfileTest, NamesCompareWithoutCaseAndValuesAreTrimmed) {
    // Each line tries a rule: names match without case, blanks round names and values go, a sign
    // is read, 0x20 is 32, and the quotes round a value are dropped.
    Write("; settings\r\n[3DFX ondrel]\r\n  screen_X =  -120  \r\nScreen_y=0x20\r\nname=\"quoted\"\r\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, path_.c_str())), -120);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3dfx ONDREL", "SCREEN_Y", 50, path_.c_str())), 32);
    char buf[16];
    GetPrivateProfileStringA("3Dfx Ondrel", "name", "", buf, sizeof buf, path_.c_str());
    EXPECT_STREQ(buf, "quoted");
}

TEST_F(ProfileTest, IntegerValuesTable) {
    // A number is read up to the first character that isn't a digit: "12px" gives 12. "abc" has no
    // digits and gives 0, but an empty value counts as missing and gives the default, 50.
    // 4294967297 is 2^32 + 1 and wraps to 1.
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
    // A replaced line keeps the name as the file spells it, screen_x, though the caller passed
    // Screen_x. A new key goes after the section's last line with text, so the blank line before
    // [Last] stays where it was.
    EXPECT_EQ(Read(),
              "; top comment\n[First]\na=1\n\n[3Dfx Ondrel]\n; position\nscreen_x=640\nother=keep\nScreen_y=-20\n\n"
              "[Last]\nz=9\n");
    EXPECT_EQ(Files(), 1) << "no temporary file is left beside it";
}

TEST_F(ProfileTest, WriteCreatesFileAndSectionKeepsCrLfAndDeletes) {
    ASSERT_TRUE(WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "50", path_.c_str()));
    EXPECT_EQ(Read(), "[3Dfx Ondrel]\r\nScreen_x=50\r\n") << "a new file has Windows' line ends";
    Write("[a]\r\nk=1\r\n");
    // The value is cut at its line break: written whole, "break" would be read back as a line of
    // its own.
    ASSERT_TRUE(WritePrivateProfileStringA("b", "k", "line\nbreak", path_.c_str()));
    EXPECT_EQ(Read(), "[a]\r\nk=1\r\n[b]\r\nk=line\r\n") << "the file's line ends are kept; a value stays on one line";
    // A null value deletes the key and leaves the header; a null key deletes the whole section,
    // which "B" finds as [b].
    ASSERT_TRUE(WritePrivateProfileStringA("a", "k", nullptr, path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, path_.c_str()));
    EXPECT_EQ(Read(), "[a]\r\n");
}

TEST_F(ProfileTest, ListsSectionsAndKeysDoublyTerminated) {
    Write("[one]\nx=1\ny=2\n[two]\n");
    char buf[32];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, path_.c_str());
    // Each name ends in a NUL and one more ends the list. The result leaves out that last one:
    // "one" and "two" give 4 + 4 = 8, and n + 1 below takes it in.
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buf, n + 1), std::string("one\0two\0", 8) + '\0');
    n = GetPrivateProfileStringA("ONE", nullptr, "", buf, sizeof buf, path_.c_str());
    EXPECT_EQ(std::string(buf, n), std::string("x\0y\0", 4));
    // With room for 5, the list is cut to 3 bytes, "one", and both NULs still fit, so a caller
    // walking the list finds its end.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 5, path_.c_str());
    EXPECT_EQ(n, 3u) << "a list that does not fit is cut to size - 2";
    EXPECT_EQ(buf[3], '\0');
    EXPECT_EQ(buf[4], '\0');
}

TEST_F(ProfileTest, WriteIntoAMissingDirectoryFailsWithoutLeftovers) {
    std::string bad = dir_ + "/missing/plugin.ini";
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", bad.c_str()));
    // Zero also shows that the missing folder wasn't made, since it would count as an entry.
    EXPECT_EQ(Files(), 0);
}

TEST_F(ProfileTest, ReplaceGoesThroughARenameSoReadersSeeOldOrNew) {
    Write("[s]\nk=old\n");
    struct stat before{}, after{};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "new", path_.c_str()));
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    // The old file exists until the rename, so the new one can't have the same inode number. A
    // reader that has the old file open goes on reading the old bytes.
    EXPECT_NE(before.st_ino, after.st_ino) << "the file was replaced by a new one, not rewritten in place";
    EXPECT_EQ(Read(), "[s]\nk=new\n");
}

// Every line a write does not touch comes back byte for byte, whatever it holds.
TEST_F(ProfileTest, WriteKeepsOddLinesByteForByte) {
    // The explicit length matters: built from a plain literal, the string would end at its first
    // NUL.
    const std::string nul("k\0tail=1", 8), longline(100000, 'x');
    // LF, CR LF and a lone CR each end a line: in "[a]\r[s]\r\n\n" the section s begins after the
    // first CR, and the new key goes between its header and the blank line. A replaced line keeps
    // its own end, even none at the end of the file; a key added after such a last line first
    // gives it the file's CR LF.
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"a NUL byte in a key line, another in a comment",
         "[a]\n" + nul + "\n;" + std::string("\0\0z", 3) + "\n[s]\nScreen_x=1\n",
         "[a]\n" + nul + "\n;" + std::string("\0\0z", 3) + "\n[s]\nScreen_x=7\n"},
        {"a 100 000-byte line", "[a]\nv=" + longline + "\n[s]\nScreen_x=1\n",
         "[a]\nv=" + longline + "\n[s]\nScreen_x=7\n"},
        {"mixed line ends and a lone CR", "[a]\r\nk=1\rj=2\n[s]\r\nScreen_x=1\r\nz=3\n",
         "[a]\r\nk=1\rj=2\n[s]\r\nScreen_x=7\r\nz=3\n"},
        {"unknown sections and junk lines", "junk\n[?]\n=\n[[x]]\n[s]\nScreen_x=1",
         "junk\n[?]\n=\n[[x]]\n[s]\nScreen_x=7"},
        {"a key added after a last line without line end", "[x]\r\nk=1\r\n[s]\r\nother=2",
         "[x]\r\nk=1\r\n[s]\r\nother=2\r\nScreen_x=7\r\n"},
        {"trailing blank lines and CRs", "[s]\nScreen_x=1\n\r\r\n\n", "[s]\nScreen_x=7\n\r\r\n\n"},
        {"a key added before a blank line in a file of lone CRs", "[a]\r[s]\r\n\n",
         "[a]\r[s]\r\nScreen_x=7\r\n\n"},
    };
    for (const Case& c : cases) {
        Write(c.before);
        ASSERT_TRUE(WritePrivateProfileStringA("s", "Screen_x", "7", path_.c_str())) << c.what;
        EXPECT_EQ(Read(), c.after) << c.what;
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("s", "Screen_x", 50, path_.c_str())), 7) << c.what;
    }
}

// A lone CR that a deletion puts right before a blank line would read back as
// one CR LF, losing the blank line: it is written as CR LF.
TEST_F(ProfileTest, ADeletionKeepsABlankLineAfterALoneCr) {
    // Taking out "k=1\n" leaves "[s]\r" right before "\n". The header's end therefore becomes CR
    // LF, while "[t]\r", which has no blank line right after it, is left alone.
    Write("[s]\rk=1\n\n[t]\rj=2\n\n");
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", nullptr, path_.c_str()));
    EXPECT_EQ(Read(), "[s]\r\n\n[t]\rj=2\n\n");
    ASSERT_TRUE(WritePrivateProfileStringA("s", nullptr, nullptr, path_.c_str()));
    EXPECT_EQ(Read(), "[t]\rj=2\n\n");
}

// As Windows' own functions do, reads stop names and values at a NUL byte; the
// file keeps the rest.
TEST_F(ProfileTest, NamesHoldingANulByteMatchNoNameAndReadsStopAtIt) {
    // Held as arrays because sizeof counts the bytes past an inner NUL; taking 1 away leaves out
    // the literal's own terminator.
    const char before[] = "[s]\nScreen_x\0junk=5\nScreen_y=6\0tail\n",
               after[] = "[s]\nScreen_x\0junk=5\nScreen_y=6\0tail\nScreen_x=1\n";
    Write(std::string(before, sizeof before - 1));
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("s", "Screen_x", 50, path_.c_str())), 50);
    char buf[32];
    EXPECT_EQ(GetPrivateProfileStringA("s", "Screen_y", "", buf, sizeof buf, path_.c_str()), 1u);
    EXPECT_STREQ(buf, "6");
    // The listing cuts the first name at its NUL and shows it as Screen_x, though a lookup of
    // Screen_x doesn't match it. Two names of 8 characters with their NULs make 18.
    const DWORD n = GetPrivateProfileStringA("s", nullptr, "", buf, sizeof buf, path_.c_str());
    EXPECT_EQ(std::string(buf, n), std::string("Screen_x\0Screen_y\0", 18));
    // As the odd line doesn't match, the write adds a line at the section's end instead of
    // replacing it.
    ASSERT_TRUE(WritePrivateProfileStringA("s", "Screen_x", "1", path_.c_str()));
    EXPECT_EQ(Read(), std::string(after, sizeof after - 1));
}

TEST_F(ProfileTest, AWriteRemovesTemporaryFilesOfKilledWritersOnly) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);  // a pid that no process has now
    const std::string dead = "plugin.ini." + std::to_string(child) + ".tmp";
    const std::string counted = "plugin.ini." + std::to_string(child) + ".3.tmp";
    // The parent of the test program is a running process, so its file must stay however old it
    // is.
    const std::string live = "plugin.ini." + std::to_string(getppid()) + ".tmp";
    // An hour is old enough for removal. A file goes only when the pid in its name has no process
    // and the file isn't new; the write after Leave(dead, 0) tries the second condition alone.
    Leave(dead, 3600);
    Leave(counted, 3600);
    Leave(live, 3600);
    Leave("plugin.ini.12x.tmp", 3600);
    Leave("other.ini." + std::to_string(child) + ".tmp", 3600);
    Write("[s]\nk=1\n");
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "2", path_.c_str()));
    EXPECT_FALSE(Exists(dead)) << "left by a writer that was killed";
    EXPECT_FALSE(Exists(counted)) << "the same, under the name of a writer that counts its writes";
    EXPECT_TRUE(Exists(live)) << "its writer may still be at work";
    EXPECT_TRUE(Exists("plugin.ini.12x.tmp"));
    EXPECT_TRUE(Exists("other.ini." + std::to_string(child) + ".tmp")) << "another file's";
    Leave(dead, 0);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "3", path_.c_str()));
    EXPECT_TRUE(Exists(dead)) << "a new one may belong to a writer in another pid namespace";
    EXPECT_EQ(Read(), "[s]\nk=3\n");
}

}  // namespace
