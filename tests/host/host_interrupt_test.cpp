// Tests of stopping an offline render part-way: SIGINT sent to vishost's
// process group (as a terminal's Ctrl+C is) or SIGTERM leaves complete files
// (videos ffprobe can read, whole Y4M frames, whole PNG pictures) and one line
// saying how much was written; a second signal ends at once and leaves
// nothing; a full disk is one line naming the path, and nothing of the
// failed file is left. No run leaves a temporary file anywhere.
#include <gtest/gtest.h>

#include <dirent.h>
#include <png.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host_child.h"
#include "video_writer.h"

namespace {

using hosttest::ChildResult;
using hosttest::CountOf;
using hosttest::ReadFile;

const std::string kY4mHeader = "YUV4MPEG2 W640 H480 F60:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n";
constexpr std::size_t kY4mFrame = 6 + 640 * 480 * 3 / 2;

// Every file under dir (recursively), as paths relative to it.
void ListFiles(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        std::string path = dir + "/" + name;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ListFiles(path, prefix + name + "/", out);
        else
            out.push_back(prefix + name);
    }
    closedir(d);
}

std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> files;
    ListFiles(dir, "", files);
    return files;
}

bool WaitForText(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        usleep(10000);
    }
    return false;
}

std::string Ffprobe() {
    std::string ffmpeg = FindFfmpeg();
    std::string probe = ffmpeg.substr(0, ffmpeg.rfind('/') + 1) + "ffprobe";
    return access(probe.c_str(), X_OK) == 0 ? probe : "";
}

// ffprobe's "key=value" lines for the file's duration and streams.
std::string Probe(const std::string& dir, const std::string& file) {
    ChildResult r = hosttest::RunChild(
        dir, {"-v", "error", "-show_entries", "format=duration:stream=codec_type", "-of", "default=nw=1", file}, {},
        Ffprobe());
    return r.status == 0 ? r.out : "ffprobe failed: " + r.err;
}

bool IsWholePng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) && image.width == 640;
}

// True while some process runs with `text` in its command line.
bool ProcessWith(const std::string& text) {
    DIR* d = opendir("/proc");
    bool found = false;
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::string cmdline = ReadFile(std::string("/proc/") + e->d_name + "/cmdline");
        for (char& c : cmdline)
            if (c == '\0') c = ' ';
        found = found || cmdline.find(text) != std::string::npos;
    }
    if (d) closedir(d);
    return found;
}

class HostInterrupt : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = hosttest::ScratchDir("host_interrupt");
        mkdir((dir_ + "/tmp").c_str(), 0755);
        mkdir((dir_ + "/out").c_str(), 0755);
    }

    // vishost on the fake plug-in, `ms` milliseconds a frame, the demo song.
    pid_t Start(const std::string& output, int ms) {
        std::remove((dir_ + "/child.stderr").c_str());
        return hosttest::StartChild(dir_, {"--plugin", hosttest::FakePlugin(), "--output", output},
                                    {"FAKE_VIS=render-ms=" + std::to_string(ms), "TMPDIR=" + dir_ + "/tmp"},
                                    std::string(BX_BIN_DIR) + "/vishost", true);
    }

    std::string dir_;
};

TEST_F(HostInterrupt, TheFramesSoFarAreFinishedAndTheRunSaysHowMuch) {
    const bool ffmpeg = !FindFfmpeg().empty() && !Ffprobe().empty();
    struct Case {
        const char* output;
        int signal;
        bool group;  // to the whole process group, as a terminal sends Ctrl+C
    } cases[] = {
        {"out/v.mp4", SIGINT, true},
        {"out/v.webm", SIGTERM, false},
        {"out/v.y4m", SIGINT, true},
        {"out/png/", SIGTERM, false},
    };
    for (const Case& c : cases) {
        const std::string output = c.output;
        const bool video = output.find(".mp4") != std::string::npos || output.find(".webm") != std::string::npos;
        if (video && !ffmpeg) continue;
        pid_t pid = Start(output, 10);
        ASSERT_TRUE(WaitForText(dir_ + "/child.stderr", "fake: Render 30 ", 60)) << ReadFile(dir_ + "/child.stderr");
        kill(c.group ? -pid : pid, c.signal);
        ChildResult r = hosttest::WaitChild(dir_, pid);
        EXPECT_EQ(r.status, 128 + c.signal) << output << ": " << r.err;
        std::smatch m;
        // Without the plug-in's lines and the progress lines of a slow run.
        const std::string err =
            std::regex_replace(r.err, std::regex("(fake: |vishost: \\d+/\\d+ frames)[^\n]*\n"), "");
        ASSERT_TRUE(std::regex_search(err, m, std::regex("vishost: interrupted: (\\d+) frames \\((\\d+\\.\\d\\d) s\\) "
                                                         "written to (\\S+)\n")))
            << output << ": " << err;
        EXPECT_EQ(CountOf(err, "vishost:"), 1) << "one line: " << err;
        const int frames = std::stoi(m[1]);
        EXPECT_GE(frames, 30) << output;
        EXPECT_NEAR(std::stod(m[2]), frames / 60.0, 0.006) << output;

        if (video) {
            const std::string probe = Probe(dir_, output);
            EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << output << ": " << probe;
            EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << output << ": " << probe;
            std::smatch d;
            ASSERT_TRUE(std::regex_search(probe, d, std::regex("duration=([0-9.]+)"))) << probe;
            EXPECT_NEAR(std::stod(d[1]), frames / 60.0, 0.1) << output << " plays as long as the frames written";
        } else if (output.back() == '/') {
            std::vector<std::string> pngs = Files(dir_ + "/out/png");
            EXPECT_EQ(pngs.size(), static_cast<std::size_t>(frames));
            for (const std::string& png : pngs) EXPECT_TRUE(IsWholePng(dir_ + "/out/png/" + png)) << png;
        } else {
            const std::string y4m = ReadFile(dir_ + "/" + output);
            EXPECT_EQ(y4m.size(), kY4mHeader.size() + frames * kY4mFrame) << "whole frames only";
            EXPECT_EQ(y4m.substr(0, kY4mHeader.size()), kY4mHeader);
        }
        for (const std::string& f : Files(dir_ + "/out"))
            EXPECT_EQ(f.find(".part"), std::string::npos) << "a temporary file is left: " << f;
        EXPECT_TRUE(Files(dir_ + "/tmp").empty()) << "nothing in TMPDIR";
        std::system(("rm -rf '" + dir_ + "/out'/*").c_str());
    }
}

TEST_F(HostInterrupt, ASecondSignalEndsAtOnceAndLeavesNothing) {
    const bool ffmpeg = !FindFfmpeg().empty();
    struct Case {
        const char* output;
        int second;  // another signal never merges with a first one still pending
    } cases[] = {{"out/v.mp4", SIGINT}, {"out/v.y4m", SIGTERM}};
    for (const Case& c : cases) {
        const std::string output = c.output;
        if (output.find(".mp4") != std::string::npos && !ffmpeg) continue;
        // Frames of a second: both signals come while one frame is drawn.
        pid_t pid = Start(output, 1000);
        ASSERT_TRUE(WaitForText(dir_ + "/child.stderr", "fake: Render 2 ", 60)) << ReadFile(dir_ + "/child.stderr");
        kill(-pid, SIGINT);
        usleep(200000);
        kill(-pid, c.second);
        ChildResult r = hosttest::WaitChild(dir_, pid);
        EXPECT_EQ(r.status, 130) << output << ": " << r.err;
        EXPECT_EQ(CountOf(r.err, "vishost:"), 0) << output << ": " << r.err;
        EXPECT_TRUE(Files(dir_ + "/out").empty()) << "no file, whole or part: " << Files(dir_ + "/out").size();
        EXPECT_TRUE(Files(dir_ + "/tmp").empty());
        bool encoder = true;
        for (int i = 0; i < 200 && (encoder = ProcessWith(dir_ + "/out/v.mp4")); ++i) usleep(10000);
        EXPECT_FALSE(encoder) << "the encoder is stopped too";
    }
}

// Runs vishost with a 64 kB tmpfs mounted at dir/full, in a mount namespace
// of its own (a user namespace too when not root). Returns false when the
// system allows neither. `seen` gets the files left in dir/full and the
// content of full/keep.y4m (written before the run) as the child saw them.
bool RunOnFullDisk(const std::string& dir, const std::vector<std::string>& args, ChildResult& r, std::string& seen) {
    mkdir((dir + "/full").c_str(), 0755);
    const std::string report = dir + "/seen.txt";
    pid_t pid = fork();
    if (pid == 0) {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", (dir + "/full").c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        std::ofstream(dir + "/full/keep.y4m") << "an earlier file";
        ChildResult inner = hosttest::RunChild(dir, args, {"FAKE_VIS=render-ms=1", "TMPDIR=" + dir + "/full"});
        std::ofstream out(report);
        out << "status " << inner.status << "\n";
        for (const std::string& f : Files(dir + "/full")) out << "file " << f << "\n";
        out << "keep " << ReadFile(dir + "/full/keep.y4m") << "\n";
        out.close();
        std::ofstream(dir + "/inner.stderr") << inner.err;
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return false;
    seen = ReadFile(report);
    std::smatch m;
    std::regex_search(seen, m, std::regex("status (-?\\d+)"));
    r.status = m.empty() ? -1 : std::stoi(m[1]);
    r.err = std::regex_replace(ReadFile(dir + "/inner.stderr"), std::regex("fake: [^\n]*\n"), "");
    return true;
}

TEST_F(HostInterrupt, AFullDiskIsOneLineNamingThePathAndLeavesEarlierFiles) {
    struct Case {
        const char* output;
        const char* says;
    } cases[] = {
        {"full/keep.y4m", "vishost: cannot write full/keep.y4m: No space left on device\n"},
        {"full/png/", "vishost: cannot write full/png/frame-"},
        {"full/v.mp4", "vishost: ffmpeg could not write full/v.mp4: "},
    };
    for (const Case& c : cases) {
        if (std::string(c.output).find(".mp4") != std::string::npos && FindFfmpeg().empty()) continue;
        ChildResult r;
        std::string seen;
        if (!RunOnFullDisk(dir_, {"--quiet", "--plugin", hosttest::FakePlugin(), "--frames", "240", "--output", c.output}, r, seen))
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        EXPECT_EQ(r.status, 1) << c.output << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(CountOf(r.err, "\n"), 1) << "one line: " << r.err;
        EXPECT_NE(seen.find("keep an earlier file\n"), std::string::npos) << seen;
        EXPECT_EQ(seen.find(".part"), std::string::npos) << "the failed file is removed: " << seen;
        EXPECT_EQ(seen.find("file v.mp4"), std::string::npos) << seen;
    }
}

}  // namespace
