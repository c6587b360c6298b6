// Tests of the outputs that are streams: --output - (Y4M on standard output,
// with the report moved to standard error), a named pipe that stays a pipe
// and is written in place, and rtmp://, udp:// and srt:// URLs streamed in
// H.264 and AAC to a local ffmpeg listening on 127.0.0.1 (a free port of
// the test's own).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_child.h"
#include "sound_file.h"
#include "video_writer.h"

namespace {

using hosttest::ChildResult;

class HostLiveOutput : public ::testing::Test {
protected:
    void SetUp() override { dir_ = hosttest::ScratchDir("host_live_output"); }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The streams in `file` as "codec,codec".
    std::string Codecs(const std::string& file) {
        ChildResult probe = hosttest::RunChild(
            dir_, {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file}, {}, FindFfprobe());
        // Each stream once (an MPEG-TS lists them under its program too).
        std::string out;
        std::istringstream lines(probe.out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && ("," + out + ",").find("," + line + ",") == std::string::npos)
                out += (out.empty() ? "" : ",") + line;
        return out;
    }

    std::string dir_;
};

constexpr std::size_t kFrameBytes = 6 + 640 * 480 * 3 / 2;

TEST_F(HostLiveOutput, Y4mOnStandardOutput) {
    ChildResult r = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--frames", "3",
                                              "--output", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.rfind("YUV4MPEG2 W640 H480 F60:1 ", 0), 0u) << r.out.substr(0, 60);
    EXPECT_EQ(r.out.size(), r.out.find('\n') + 1 + 3 * kFrameBytes) << "the stream and nothing else";
    EXPECT_NE(r.err.find("frames: 3\n"), std::string::npos) << "the report goes to standard error: " << r.err;
}

TEST_F(HostLiveOutput, ANamedPipeStaysAPipe) {
    const std::string fifo = dir_ + "/live.y4m";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string got;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    ChildResult r = hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--frames", "2", "--output", "live.y4m"});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st{};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "not replaced by a file";
    EXPECT_EQ(got.rfind("YUV4MPEG2 W640 H480", 0), 0u);
    EXPECT_EQ(got.size(), got.find('\n') + 1 + 2 * kFrameBytes);

    if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string video = dir_ + "/live.mp4";
    ASSERT_EQ(mkfifo(video.c_str(), 0644), 0);
    pid_t listener = hosttest::StartChild(dir_, {"-v", "error", "-y", "-i", "live.mp4", "-c", "copy", "got.mp4"}, {},
                                          FindFfmpeg());
    ChildResult v = hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--frames", "10", "--output", "live.mp4"});
    EXPECT_EQ(v.status, 0) << v.err;
    hosttest::WaitChild(dir_, listener);
    EXPECT_EQ(Codecs("got.mp4"), "h264,aac") << "an MP4 in fragments through the pipe";
}

// A free port on 127.0.0.1 for `type` (SOCK_STREAM or SOCK_DGRAM).
int FreePort(int type) {
    int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// True once something listens on (or is bound to) `port`, as
// /proc/net/tcp or /proc/net/udp shows it (waits up to 5 s).
bool Listening(int port, bool tcp) {
    char hex[16];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    for (int i = 0; i < 500; ++i) {
        std::ifstream table(tcp ? "/proc/net/tcp" : "/proc/net/udp");
        std::string line;
        while (std::getline(table, line)) {
            // "sl local_address rem_address st ...": the local port, and for TCP the listening state.
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (local.size() > 5 && local.substr(local.size() - 5) == hex && (!tcp || state == "0A")) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(HostLiveOutput, UrlsAreStreamedInRealTime) {
    if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* scheme;
        bool tcp;
        const char* listen;  // the listener's input URL after "scheme://127.0.0.1:PORT"
        const char* send;    // vishost's URL after the same
        const char* saved;
    } cases[] = {
        {"rtmp", true, "/live/key", "/live/key", "got.flv"},
        {"udp", false, "?timeout=2000000", "", "got.ts"},
        {"srt", false, "?mode=listener", "", "got-srt.ts"},
    };
    for (const Case& c : cases) {
        const int port = FreePort(c.tcp ? SOCK_STREAM : SOCK_DGRAM);
        ASSERT_NE(port, 0);
        const std::string at = std::string(c.scheme) + "://127.0.0.1:" + std::to_string(port);
        std::vector<std::string> listen{"-v", "error", "-y"};
        if (std::string(c.scheme) == "rtmp") listen.insert(listen.end(), {"-listen", "1"});
        listen.insert(listen.end(), {"-i", at + c.listen, "-c", "copy", c.saved});
        pid_t listener = hosttest::StartChild(dir_, listen, {}, FindFfmpeg());
        ASSERT_TRUE(Listening(port, c.tcp)) << c.scheme;
        const auto start = std::chrono::steady_clock::now();
        ChildResult r = hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--duration", "1", "--fps", "30",
                                                  "--output", at + c.send});
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 0) << c.scheme << ": " << r.err;
        EXPECT_GE(took, 0.9) << c.scheme << ": paced in real time, not as fast as it renders";
        if (r.status != 0) kill(listener, SIGTERM);
        hosttest::WaitChild(dir_, listener);
        EXPECT_EQ(Codecs(c.saved), "h264,aac") << c.scheme;
    }
}

}  // namespace
