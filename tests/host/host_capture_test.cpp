// Tests of live capture with a sound server of the test's own: PulseAudio in
// a scratch folder (its own runtime folder, state and socket, a null sink,
// nothing system-wide), a tone played into the sink, and vishost capturing
// the sink's monitor must show the tone at its spectrum entry. Also the list
// of sources, the one-line error without a server, and a source that goes
// away while vishost records.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_child.h"
#include "vis_dump_file.h"

// POSIX leaves the declaration of this variable to the program. Spawn reads it to hand the test's
// own environment on to its children.
extern char** environ;

namespace {

// Full paths, because posix_spawn does not search PATH.
constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";
constexpr const char* kPacat = "/usr/bin/pacat";
constexpr const char* kPactl = "/usr/bin/pactl";

// Starts a program without waiting for it and returns its pid, or -1 if it could not be started.
// The arguments are taken by value because argv needs pointers to writable text.
pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& log) {
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The test's own variables go in before the inherited ones. If HOME occurs twice, a lookup
    // that stops at the first match finds the test's value.
    std::vector<std::string> all(env);
    for (char** e = environ; *e; ++e) all.push_back(*e);
    // Pointers are taken only once the vector is complete, since growing it could move the strings
    // and leave earlier pointers dangling.
    for (std::string& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both outputs append to one log, so neither overwrites the other, and repeated runs such as
    // the pactl polling add to it.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Returns the exit code, or -1 if the child was never started or was ended by a signal. The test
// for pid <= 0 matters: waitpid takes -1 to mean any child, so a failed Spawn could otherwise
// collect the server or the player.
int WaitFor(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HostLiveCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kPulseAudio, X_OK) != 0 || access(kPacat, X_OK) != 0 || access(kPactl, X_OK) != 0)
            GTEST_SKIP() << "PulseAudio (pulseaudio, pulseaudio-utils) is not installed";
        dir_ = hosttest::ScratchDir("host_capture");
        for (const char* sub : {"/state", "/home"}) mkdir((dir_ + sub).c_str(), 0700);
        // A socket's path must fit in 108 bytes: the runtime folder is a short one in /tmp.
        char runtime[] = "/tmp/vishost-pulse-XXXXXX";
        ASSERT_NE(mkdtemp(runtime), nullptr);
        runtime_ = runtime;
        socket_ = runtime_ + "/native";
        env_ = {"XDG_RUNTIME_DIR=" + runtime_, "PULSE_RUNTIME_PATH=" + runtime_,
                "PULSE_STATE_PATH=" + dir_ + "/state", "HOME=" + dir_ + "/home", "PULSE_SERVER=unix:" + socket_};
        StartServer();
    }

    void StartServer() {
        // --system=no lets it run as root (CI containers); -n: no default.pa.
        server_ = Spawn({kPulseAudio, "--daemonize=no", "--system=no", "--exit-idle-time=-1", "--use-pid-file=no",
                         "--disallow-module-loading=no", "-n", "--log-target=stderr", "--log-level=error",
                         "--load=module-null-sink sink_name=vistest rate=44100 channels=2",
                         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
                        env_, dir_ + "/server.log");
        ASSERT_GT(server_, 0);
        for (int i = 0; i < 100; ++i) {
            if (WaitFor(Spawn({kPactl, "info"}, env_, dir_ + "/pactl.log")) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the test's sound server did not start: " << hosttest::ReadFile(dir_ + "/server.log");
    }

    void StopServer() {
        if (server_ > 0) kill(server_, SIGTERM), WaitFor(server_);
        server_ = -1;
    }

    void TearDown() override {
        if (player_ > 0) kill(player_, SIGKILL), WaitFor(player_);
        StopServer();
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    }

    // Plays `seconds` of a sine exactly at FFT bin 40 (spectrum entry 81) on
    // the left channel into the null sink.
    void PlayTone(double seconds) {
        std::ofstream raw(dir_ + "/tone.raw", std::ios::binary);
        for (int i = 0; i < static_cast<int>(seconds * 44100); ++i) {
            // One period is 512 / 40 = 12.8 frames, or about 3445 Hz at 44100 Hz. The right
            // channel stays silent.
            std::int16_t frame[2] = {static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 40 * i / 512.0))), 0};
            raw.write(reinterpret_cast<const char*>(frame), sizeof frame);
        }
        // Closing flushes the samples, so the player finds the whole file.
        raw.close();
        // The player is not waited for: it runs beside the capture, and TearDown kills it if it is
        // still playing.
        player_ = Spawn({kPacat, "--playback", "--device=vistest", "--format=s16le", "--rate=44100", "--channels=2",
                         dir_ + "/tone.raw"},
                        env_, dir_ + "/pacat.log");
        ASSERT_GT(player_, 0);
    }

    hosttest::ChildResult Vishost(std::vector<std::string> args) {
        args.insert(args.begin(), {"--plugin", hosttest::FakePlugin()});
        return hosttest::RunChild(dir_, args, env_);
    }

    std::string dir_, runtime_, socket_;
    std::vector<std::string> env_;
    pid_t server_ = -1, player_ = -1;
};

TEST_F(HostLiveCapture, TheMonitorOfTheSinkShowsTheTonePlayedIntoIt) {
    PlayTone(10);
    const bool ffmpeg = access("/usr/bin/ffmpeg", X_OK) == 0 && access("/usr/bin/ffprobe", X_OK) == 0;
    const std::string out = ffmpeg ? "out.mp4" : "out.y4m";
    // The test's sink gives its monitor's first samples about a second after
    // a recording starts (vishost records silence until then).
    hosttest::ChildResult r = Vishost(
        {"--capture", "vistest.monitor", "--output", out, "--fps", "30", "--duration", "3", "--vis-dump", "dump.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (ffmpeg) {  // the recording has the captured sound as its sound track
        hosttest::ChildResult probe = hosttest::RunChild(
            dir_, {"-v", "error", "-show_entries", "stream=codec_type,duration", "-of", "csv=p=0", out}, {},
            "/usr/bin/ffprobe");
        EXPECT_NE(probe.out.find("audio,3.0"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("video,3.0"), std::string::npos) << probe.out;
    }
    hosttest::VisDump d = hosttest::ParseVisDump(hosttest::ReadFile(dir_ + "/dump.bin"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, 44100u);
    ASSERT_EQ(d.frames.size(), 90u);
    int toned = 0;
    for (const hosttest::VisDumpFrame& f : d.frames)
        if (hosttest::PeakEntry(f.spectrum[0]) == 81 && f.spectrum[0][81] > 100 && f.spectrum[0][300] < 10) ++toned;
    // The tone comes once the sink delivers; the frames after that hold it.
    EXPECT_GE(toned, 30) << "frames showing the tone at entry 81";
}

TEST_F(HostLiveCapture, SourcesAreListedWithTheDefaultMarked) {
    hosttest::ChildResult r = Vishost({"--list-sources"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("vistest.monitor\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("default for --capture"), std::string::npos) << r.out;
    // The server is running here, so the failure has to be about the name, and the message must
    // repeat it.
    hosttest::ChildResult missing = Vishost({"--capture", "no.such.source", "--headless", "--frames", "3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no source named no.such.source"), std::string::npos) << missing.err;
}

TEST_F(HostLiveCapture, NoSoundServerIsOneLineThatSaysHowToStartOne) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--list-sources"},
                                          {"--capture", "--headless", "--frames", "3"}}) {
        std::vector<std::string> all{"--plugin", hosttest::FakePlugin()};
        all.insert(all.end(), args.begin(), args.end());
        // Calls RunChild directly, because Vishost would pass env_, which points at the running
        // server. The socket named here does not exist.
        hosttest::ChildResult r =
            hosttest::RunChild(dir_, all, {"PULSE_SERVER=unix:" + dir_ + "/no-server", "HOME=" + dir_ + "/home"});
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(hosttest::CountOf(r.err, "\n"), 1) << r.err;
        EXPECT_NE(r.err.find("no sound server"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("pulseaudio --start"), std::string::npos) << r.err;
    }
}

TEST_F(HostLiveCapture, ASourceThatGoesAwayEndsTheRecordingWithCompleteFiles) {
    PlayTone(30);
    // The sink goes away once a few frames have been recorded.
    std::thread unplug([&] {
        // The size of a dump with a 24-byte header and five frames of 4 + 4 * 576 = 2308 bytes,
        // 11564 bytes in all.
        const std::size_t some = 24 + 5 * (4 + 4 * 576);
        // Gives up after 400 waits of 50 ms, about 20 seconds, and unloads the sink anyway, so a
        // dump that fails to grow does not leave the recording without an end.
        for (int i = 0; i < 400 && hosttest::ReadFile(dir_ + "/dump.bin").size() < some; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WaitFor(Spawn({kPactl, "unload-module", "module-null-sink"}, env_, dir_ + "/pactl.log"));
    });
    // No --duration: it would record until stopped.
    hosttest::ChildResult r =
        Vishost({"--capture", "vistest.monitor", "--output", "out.y4m", "--fps", "10", "--vis-dump", "dump.bin"});
    // Joined before the checks, as a thread that is still joinable when destroyed ends the whole
    // program.
    unplug.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("went away"), std::string::npos) << r.err;
    EXPECT_EQ(hosttest::CountOf(r.err, "went away"), 1) << r.err;
    std::string y4m = hosttest::ReadFile(dir_ + "/out.y4m");
    // The header is one line. A frame is the 6 bytes of FRAME and its newline plus 640 * 480 * 3 /
    // 2 = 460800 bytes of picture, 460806 together, so any remainder means a frame was cut short.
    const std::size_t header = y4m.find('\n') + 1, frame = 6 + 640 * 480 * 3 / 2;
    ASSERT_GT(y4m.size(), header);
    EXPECT_EQ((y4m.size() - header) % frame, 0u) << "whole frames only";
    EXPECT_GT((y4m.size() - header) / frame, 0u);
    // At 10 frames per second, 600 frames would be a minute of recording.
    EXPECT_LT((y4m.size() - header) / frame, 600u) << "the recording stopped when the source went away";
    EXPECT_TRUE(hosttest::ParseVisDump(hosttest::ReadFile(dir_ + "/dump.bin")).ok);
}

// The sound server stops and comes back (as PipeWire restarts): the
// recording goes on with silence meanwhile and ends whole at --duration.
TEST_F(HostLiveCapture, ARestartedServerIsReconnected) {
    std::thread restart([&] {
        for (int i = 0; i < 400 && hosttest::ReadFile(dir_ + "/child.stderr").find("fake: Render 10 ") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        StopServer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        StartServer();
    });
    hosttest::ChildResult r = Vishost({"--capture", "vistest.monitor", "--output", "out.y4m", "--fps", "10",
                                       "--duration", "5"});
    restart.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hosttest::CountOf(r.err, "reconnecting for up to 10 s (silence meanwhile)"), 1) << r.err;
    EXPECT_EQ(hosttest::CountOf(r.err, "capturing vistest.monitor again after "), 1) << r.err;
    const std::string y4m = hosttest::ReadFile(dir_ + "/out.y4m");
    EXPECT_EQ(y4m.size(), y4m.find('\n') + 1 + 50 * (6 + 640 * 480 * 3 / 2)) << "all of the 5 s recorded";
}

// A source that gives nothing yet (its sink suspended, as an idle output's
// is) does not hold the recording back: it starts at once, with silence.
TEST_F(HostLiveCapture, AnIdleSourceIsRecordedAsSilenceFromTheStart) {
    ASSERT_EQ(WaitFor(Spawn({kPactl, "suspend-sink", "vistest", "1"}, env_, dir_ + "/pactl.log")), 0);
    hosttest::ChildResult r = Vishost({"--capture", "vistest.monitor", "--output", "out.y4m", "--fps", "10",
                                       "--duration", "1", "--vis-dump", "dump.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    hosttest::VisDump d = hosttest::ParseVisDump(hosttest::ReadFile(dir_ + "/dump.bin"));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.frames.size(), 10u);
    EXPECT_EQ(d.frames[9].spectrum[0][81], 0) << "silence";
}

}  // namespace
