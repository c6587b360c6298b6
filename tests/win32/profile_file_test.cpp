// Tests of how the settings file is written beside others: threads and
// processes writing at once, a read-only file, a file the caller may not
// write, a private file's mode and its owner, a symlinked and a dangling
// symlinked file, a FIFO and a folder in its place. In every case another
// plug-in's section keeps its bytes and no lock or temporary file is left.
#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The uid and gid a root test drops to, so that it meets the permission checks.
constexpr uid_t kNobody = 65534;

// Stands first in kStart, before the section the tests write, so a check can compare just the
// first kOther.size() bytes. Its comment, blank line and CR LF ends would show a writer that
// tidies what it copies.
const std::string kOther = "[Other Vis]\r\nmode=3\r\n; kept as it is\r\n\r\n";
const std::string kStart = kOther + "[3Dfx Ondrel]\r\nScreen_x=1\r\n";

// Binary mode keeps CR LF and LF distinct in comparisons. A file that is missing or can't be
// opened gives an empty string, as an empty file does; the dangling symlink case relies on that.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const std::string& path, const std::string& text, mode_t mode) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the mode changes. Setting the mode last lets 0444 and 0460 files be filled first, and
    // chmod, unlike creation, isn't narrowed by the umask.
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// Writes count keys "<section>_<i>" = i into section of path; false when one failed.
bool WriteKeys(const std::string& path, const std::string& section, int count) {
    // A failed write clears the flag but doesn't end the loop. With section "Thread0" and count
    // 150 the keys run from Thread0_0=0 to Thread0_149=149, each by a call of its own, which lets
    // other writers come in between.
    bool all = true;
    for (int i = 0; i < count; ++i)
        all &= WritePrivateProfileStringA(section.c_str(), (section + "_" + std::to_string(i)).c_str(),
                                          std::to_string(i).c_str(), path.c_str()) != FALSE;
    return all;
}

// How many of those keys read back with their values.
int KeysKept(const std::string& path, const std::string& section, int count) {
    // The default of -1 equals no i, so a lost key isn't counted, and neither is one that holds
    // another key's number.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        kept += static_cast<int>(GetPrivateProfileIntA(section.c_str(), (section + "_" + std::to_string(i)).c_str(),
                                                       -1, path.c_str())) == i;
    return kept;
}

// Runs body in a child process (as nobody when the test runs as root), with
// a 20 s alarm so a call that blocks fails the test instead of hanging it;
// the child's exit code is body's result.
int InChild(const std::function<int()>& body, bool drop = false) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. When the test doesn't run as root nothing is dropped. Exit code 99 tells a failed
        // set-up from a result of body.
        if (drop && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(99);
        // _exit leaves out the exit handlers and the flush of stdio buffers copied from the
        // parent, which would otherwise run or print twice.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives 100 plus the signal's number: SIGALRM is 14, so a call that
    // blocked until the alarm gives 114, apart from body's 0, 1 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Gives each test a folder of its own, with path_ as the settings file in it, not yet made. SetUp
// and TearDown can be run again in the middle of a test, which the table test does before every
// case.
class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(BX_TEST_TMP);
        dir_ = std::string(BX_TEST_TMP) + "/win32_profile_file_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ + "/plugin.ini";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Names in the folder other than the ones given (lock and temporary files, say).
    std::vector<std::string> Strays(const std::vector<std::string>& expected) {
        // Looks only at the folder itself, not below it, and counts names that begin with a dot
        // too. An expected name that is absent isn't reported.
        std::vector<std::string> strays;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) strays.push_back(name);
        }
        return strays;
    }
    std::string dir_, path_;
};

// One row of the table test, which calls prepare, write and check in that order on a fresh folder.
// real goes from prepare to check, and may differ from path, as with a symlink.
struct Case {
    const char* what;
    // Makes the file (or what stands in its place) and names the real file
    // whose bytes the writes change, with the names the folder then holds.
    std::function<void(const std::string& dir, const std::string& path, std::string& real,
                       std::vector<std::string>& names)>
        prepare;
    // The writes; true when every one succeeded.
    std::function<bool(const std::string& path)> write;
    // What write must return. It also picks the comparison: after a success the first section must
    // be the same, after a refusal the whole file.
    bool succeeds;
    std::function<void(const std::string& real)> check;
};

TEST_F(ProfileFileTest, EveryCaseKeepsTheOtherSection) {
    const auto plain = [](const std::string&, const std::string& path, std::string& real,
                          std::vector<std::string>& names) {
        Put(path, kStart, 0644);
        real = path;
        names = {"plugin.ini"};
    };
    // lstat reports on the name itself, so a link in the file's place would show. The mask drops
    // the file type and keeps the permission bits.
    const auto mode_of = [](const std::string& path) {
        struct stat st{};
        lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    const Case cases[] = {
        {"two threads of one process, 150 keys each", plain,
         [](const std::string& path) {
             bool ok[2] = {false, false};
             std::thread a([&] { ok[0] = WriteKeys(path, "Thread0", 150); });
             std::thread b([&] { ok[1] = WriteKeys(path, "Thread1", 150); });
             a.join();
             b.join();
             return ok[0] && ok[1];
         },
         true,
         [](const std::string& real) {
             EXPECT_EQ(KeysKept(real, "Thread0", 150), 150);
             EXPECT_EQ(KeysKept(real, "Thread1", 150), 150);
         }},
        {"two processes, 150 keys each", plain,
         [](const std::string& path) {
             const pid_t a = fork();
             if (a == 0) _exit(WriteKeys(path, "Process0", 150) ? 0 : 1);
             const bool b = WriteKeys(path, "Process1", 150);
             // A status of 1 doesn't count as a normal exit, so the case fails if waitpid stores
             // nothing.
             int status = 1;
             waitpid(a, &status, 0);
             return b && WIFEXITED(status) && WEXITSTATUS(status) == 0;
         },
         true,
         [](const std::string& real) {
             EXPECT_EQ(KeysKept(real, "Process0", 150), 150);
             EXPECT_EQ(KeysKept(real, "Process1", 150), 150);
         }},
        {"a read-only (0444) file, refused to root too, as Windows refuses it",
         [](const std::string&, const std::string& path, std::string& real, std::vector<std::string>& names) {
             // Root passes the system's own check of the write bits, so when run as root this case
             // holds only if the function itself looks at the mode.
             Put(path, kStart, 0444);
             real = path;
             names = {"plugin.ini"};
         },
         [](const std::string& path) {
             return WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path.c_str()) != FALSE;
         },
         false, [&](const std::string& real) { EXPECT_EQ(mode_of(real), 0444u); }},
        {"a file the caller may not write (another user's when run as root), in a folder it may",
         [](const std::string& dir, const std::string& path, std::string& real, std::vector<std::string>& names) {
             Put(path, kStart, 0460);  // the owner may read, its group write: not the owner, nor nobody
             // A replacement by rename needs write permission on the folder, not on the file. With
             // the folder open to all, the refusal has to come from a check of the file.
             chmod(dir.c_str(), 0777);
             real = path;
             names = {"plugin.ini"};
         },
         [&](const std::string& path) {
             const std::string dir = path.substr(0, path.rfind('/'));
             EXPECT_EQ(InChild(
                           [&] {
                               // Relative to the folder: the build's folders above may be closed to nobody.
                               if (chdir(dir.c_str()) != 0) return 2;
                               return WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", "plugin.ini") ? 0 : 1;
                           },
                           true),
                       1)
                 << "refused (0: written; 2, 99: the child could not be set up)";
             // InChild's result was compared above; false here matches the row's succeeds, and the
             // shared loop then checks that the bytes are unchanged.
             return false;
         },
         false, [&](const std::string& real) { EXPECT_EQ(mode_of(real), 0460u); }},
        {"a private (0600) file stays private and keeps its owner",
         [](const std::string&, const std::string& path, std::string& real, std::vector<std::string>& names) {
             Put(path, kStart, 0600);
             if (geteuid() == 0) {
                 // Gives the file an owner other than the writer, root. A replacement file would
                 // belong to root unless the owner was carried over, which the check below would
                 // show.
                 EXPECT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
             }
             real = path;
             names = {"plugin.ini"};
         },
         [](const std::string& path) {
             return WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path.c_str()) != FALSE;
         },
         true,
         [&](const std::string& real) {
             EXPECT_EQ(mode_of(real), 0600u);
             struct stat st{};
             stat(real.c_str(), &st);
             EXPECT_EQ(st.st_uid, geteuid() == 0 ? kNobody : geteuid());
             EXPECT_EQ(st.st_gid, geteuid() == 0 ? kNobody : getegid());
             EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, real.c_str())), 7);
         }},
        {"a symlink: its target is written and the link stays a link",
         [](const std::string& dir, const std::string& path, std::string& real, std::vector<std::string>& names) {
             fs::create_directories(dir + "/dotfiles");
             Put(dir + "/dotfiles/plugin.ini", kStart, 0640);
             // The target is relative to the link's folder, not to the working directory, so a
             // writer has to resolve it from there.
             fs::create_symlink("dotfiles/plugin.ini", path);
             real = dir + "/dotfiles/plugin.ini";
             names = {"plugin.ini", "dotfiles"};
         },
         [](const std::string& path) {
             return WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path.c_str()) != FALSE;
         },
         true,
         [&](const std::string& real) {
             // check gets just the target's path, so the link's is worked out from it:
             // "d/dotfiles/plugin.ini" is cut to "d" and becomes "d/plugin.ini".
             const std::string link = real.substr(0, real.rfind("/dotfiles/")) + "/plugin.ini";
             EXPECT_TRUE(fs::is_symlink(link));
             EXPECT_EQ(mode_of(real), 0640u);
             // Strays doesn't look into dotfiles, where a temporary or lock file made beside the
             // target would be. The one entry is the target.
             const fs::directory_iterator beside(real.substr(0, real.rfind('/')));
             EXPECT_EQ(std::distance(beside, fs::directory_iterator()), 1) << "nothing else beside the target";
             EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, link.c_str())), 7);
         }},
        {"a dangling symlink: its target is made",
         [](const std::string& dir, const std::string& path, std::string& real, std::vector<std::string>& names) {
             // made.ini doesn't exist yet, so the bytes read before the writes are empty and the
             // shared loop skips its comparison; the check compares the whole file instead.
             fs::create_symlink("made.ini", path);
             real = dir + "/made.ini";
             names = {"plugin.ini", "made.ini"};
         },
         [](const std::string& path) {
             return WritePrivateProfileStringA("Other Vis", "mode", "3", path.c_str()) &&
                    WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path.c_str());
         },
         true,
         [&](const std::string& real) {
             EXPECT_TRUE(fs::is_symlink(real.substr(0, real.rfind('/')) + "/plugin.ini"));
             EXPECT_EQ(Slurp(real), "[Other Vis]\r\nmode=3\r\n[3Dfx Ondrel]\r\nScreen_x=7\r\n");
         }},
        {"a FIFO is refused at once, read and written",
         [](const std::string&, const std::string& path, std::string&, std::vector<std::string>& names) {
             // real stays empty, so the shared loop doesn't read the FIFO, which would block for
             // want of a writer. A failed ASSERT leaves only this lambda, not the test.
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
             names = {"plugin.ini"};
         },
         [](const std::string& path) {
             // Opening a FIFO with nobody at the other end can block for good, so both calls run
             // in a child under the alarm.
             EXPECT_EQ(InChild([&] {
                           const bool read = GetPrivateProfileIntA("3Dfx Ondrel", "Screen_x", 50, path.c_str()) != 50;
                           const BOOL wrote = WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path.c_str());
                           return wrote || read ? 0 : 1;
                       }),
                       1)
                 << "refused without blocking (114: the call blocked until the alarm)";
             return false;
         },
         false, [&](const std::string&) {}},
        {"a folder is refused",
         [](const std::string&, const std::string& path, std::string& real, std::vector<std::string>& names) {
             fs::create_directories(path);
             Put(path + "/inside", kStart, 0644);
             real = path + "/inside";
             names = {"plugin.ini"};
         },
         [](const std::string& path) {
             return WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path.c_str()) != FALSE;
         },
         false, [&](const std::string&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest runs SetUp once for the whole test. Clearing and remaking the folder here keeps
        // one case's file, link or mode from reaching the next.
        TearDown();
        SetUp();
        std::string real;
        std::vector<std::string> names;
        c.prepare(dir_, path_, real, names);
        const std::string before = real.empty() ? std::string() : Slurp(real);
        EXPECT_EQ(c.write(path_), c.succeeds);
        if (!before.empty()) {
            const std::string after = Slurp(real);
            if (c.succeeds)
                EXPECT_EQ(after.substr(0, kOther.size()), kOther) << "the other plug-in's section";
            else
                EXPECT_EQ(after, before) << "a refused write changes nothing";
        }
        c.check(real);
        EXPECT_EQ(Strays(names), std::vector<std::string>()) << "no lock or temporary file is left";
    }
}

// Two processes of two threads each, a few hundred keys per thread, into one
// file that another plug-in's section shares: every key is there afterwards.
TEST_F(ProfileFileTest, TwoProcessesOfTwoThreadsLoseNoKey) {
    Put(path_, kStart, 0644);
    // Four writers with 250 keys make 1000 writes to one file. A writer that replaced the file
    // from an outdated copy would drop keys another had just added.
    constexpr int kKeys = 250;
    auto writers = [&](const std::string& name) {
        bool ok[2] = {false, false};
        std::thread a([&] { ok[0] = WriteKeys(path_, name + "a", kKeys); });
        std::thread b([&] { ok[1] = WriteKeys(path_, name + "b", kKeys); });
        a.join();
        b.join();
        return ok[0] && ok[1];
    };
    // The fork comes before either process starts its threads, because a child gets only the
    // thread that called fork and could inherit a mutex held by another.
    const pid_t child = fork();
    if (child == 0) _exit(writers("Child") ? 0 : 1);
    EXPECT_TRUE(writers("Parent"));
    int status = 1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write of the child succeeded";
    for (const char* section : {"Childa", "Childb", "Parenta", "Parentb"})
        EXPECT_EQ(KeysKept(path_, section, kKeys), kKeys) << section;
    EXPECT_EQ(Slurp(path_).substr(0, kOther.size()), kOther);
    EXPECT_EQ(Strays({"plugin.ini"}), std::vector<std::string>());
}

// A writer that holds the lock for ever (stopped, say) makes the others fail
// after a few seconds, not hang; once it is gone they write again.
TEST_F(ProfileFileTest, ALockThatCannotBeHadFailsTheWriteInSeconds) {
    Put(path_, kStart, 0644);
    // The pipe tells the parent when the child holds the lock. Without that wait the parent might
    // write before the lock is taken, and the write would succeed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // The test works only while the write function locks by flock on this same name, the
        // settings file's with ".lock" added; a change there has to be made here too.
        const int fd = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    EXPECT_FALSE(WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Slurp(path_), kStart);
    // SIGKILL gives the child no chance to remove its lock file, so the file stays for the next
    // writer to find. The lock itself ends with the process, which waitpid makes certain before
    // the write below.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(WritePrivateProfileStringA("3Dfx Ondrel", "Screen_x", "7", path_.c_str()))
        << "the killed holder's lock file is taken over";
    EXPECT_EQ(Strays({"plugin.ini"}), std::vector<std::string>()) << "and removed";
}

}  // namespace
