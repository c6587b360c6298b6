// Tests of the part files outputs are written under: the name holds the
// writer's pid, and the part files that killed runs left beside an output are
// removed by the next run for it, while those of live writers, recent ones and
// other files stay.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host_child.h"
#include "part_file.h"

namespace {

namespace fs = std::filesystem;

// A pid that no process has now.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Makes a file at path, last changed `age` seconds ago.
void Leave(const std::string& path, int age) {
    std::ofstream(path) << "YUV4MPEG2 half";
    const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class PartFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = hosttest::ScratchDir("part_file"); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string dir_;
};

TEST_F(PartFileTest, ANewPartFileRemovesWhatKilledRunsLeftOnly) {
    const std::string out = dir_ + "/a.y4m", dead = std::to_string(DeadPid());
    struct Case {
        std::string name;
        int age;
        bool removed;
        const char* why;
    } cases[] = {
        {"a.y4m." + dead + ".part", 3600, true, "a killed run's"},
        {"a.y4m." + dead + ".part.keep", 3600, false, "not a part file's name"},
        {"a.y4m." + std::to_string(getppid()) + ".part", 3600, false, "a live process's"},
        {"b.y4m." + dead + ".part", 3600, false, "another output's"},
        {"a.y4m.part", 3600, false, "no pid to judge by"},
        {"a.y4m.12x.part", 3600, false, "no pid to judge by"},
    };
    for (const Case& c : cases) Leave(dir_ + "/" + c.name, c.age);
    fs::create_directory(dir_ + "/a.y4m.1.part");  // pid 1 lives; a folder is never removed anyway
    {
        PartFile part(out);
        EXPECT_EQ(part.part(), out + "." + std::to_string(getpid()) + ".part");
        for (const Case& c : cases) EXPECT_EQ(!fs::exists(dir_ + "/" + c.name), c.removed) << c.name << ": " << c.why;
    }
    // A folder is read once a run: these two are first read here.
    for (const int age : {5, 120}) {
        const std::string folder = dir_ + "/age" + std::to_string(age);
        fs::create_directory(folder);
        Leave(folder + "/a.y4m." + dead + ".part", age);
        EXPECT_EQ(RemoveDeadPartFiles(folder + "/a.y4m"), age > 60 ? 1 : 0)
            << age << " s old; a recent one may be a writer's in another pid namespace";
    }
}

// A PNG sequence makes a part file a frame; its folder is read once, and a
// killed run's part file of any frame goes when that frame is written again.
TEST_F(PartFileTest, EachFrameOfASequenceFindsItsOwnLeftover) {
    const std::string dead = std::to_string(DeadPid());
    Leave(dir_ + "/frame-00003.png." + dead + ".part", 3600);
    for (int i = 1; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", i);
        PartFile part(dir_ + name);
        EXPECT_EQ(fs::exists(dir_ + "/frame-00003.png." + dead + ".part"), i < 3) << "frame " << i;
    }
}

// vishost killed part-way leaves its part file under its pid; the next run
// for the same output removes it and writes the output.
TEST_F(PartFileTest, AKilledRunsPartFileGoesAtTheNextRun) {
    const std::vector<std::string> slow = {"FAKE_VIS=render-ms=20"};
    const pid_t killed = hosttest::StartChild(dir_, {"--plugin", hosttest::FakePlugin(), "--output", "a.y4m"}, slow);
    const std::string left = dir_ + "/a.y4m." + std::to_string(killed) + ".part";
    for (int i = 0; i < 500 && !fs::exists(left); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(killed, SIGKILL);
    hosttest::WaitChild(dir_, killed);
    ASSERT_TRUE(fs::exists(left)) << "the killed run's part file, named with its pid";
    Leave(left, 120);
    const hosttest::ChildResult r =
        hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--output", "a.y4m", "--frames", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(hosttest::CountOf(hosttest::ReadFile(dir_ + "/a.y4m"), "FRAME\n"), 3);
}

}  // namespace
