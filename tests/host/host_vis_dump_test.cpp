// Tests of --vis-dump: the record holds, frame by frame, the data the plug-in
// was handed (a tone shows at its spectrum entry, channels the module did not
// ask for are zero), with the run's frame rate in its header.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio_file.h"
#include "host_child.h"
#include "vis_dump_file.h"

namespace {

class HostVisDump : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = hosttest::ScratchDir("host_vis_dump");
        plugin_ = std::string(BX_BIN_DIR) + "/fake_vis.so";
        // 2 s of a sine exactly at FFT bin 40 (entry 81) on the left, silence on the right.
        AudioClip tone;
        tone.rate = 44100;
        for (int i = 0; i < 2 * 44100; ++i) {
            tone.samples.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 40 * i / 512.0))));
            tone.samples.push_back(0);
        }
        std::string error;
        ASSERT_TRUE(WriteWavFile(dir_ + "/tone.wav", tone, tone.frames(), error)) << error;
    }
    std::string dir_, plugin_;
};

TEST_F(HostVisDump, RecordsWhatThePluginReceivedWithTheRunsFrameRate) {
    struct Case {
        std::vector<std::string> args;
        std::uint32_t fpsnum, fpsden;
        std::size_t frames;
    } cases[] = {
        {{"--headless", "--no-delay", "--frames", "7"}, 1000, 5, 7},  // the fake module's delayMs is 5
        {{"--output", "out.y4m", "--fps", "30", "--duration", "0.5"}, 30, 1, 15},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--plugin", plugin_, "--vis-dump", "dump.bin", "tone.wav"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        hosttest::ChildResult r = hosttest::RunChild(dir_, args);
        ASSERT_EQ(r.status, 0) << r.err;
        hosttest::VisDump d = hosttest::ParseVisDump(hosttest::ReadFile(dir_ + "/dump.bin"));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.rate, 44100u);
        EXPECT_EQ(d.channels, 2u);
        EXPECT_EQ(d.fpsnum, c.fpsnum);
        EXPECT_EQ(d.fpsden, c.fpsden);
        ASSERT_EQ(d.frames.size(), c.frames);
        for (std::size_t i = 0; i < d.frames.size(); ++i) {
            const hosttest::VisDumpFrame& f = d.frames[i];
            EXPECT_EQ(f.index, i);
            EXPECT_EQ(hosttest::PeakEntry(f.spectrum[0]), 81) << "frame " << i;
            EXPECT_GT(f.spectrum[0][81], 100) << "frame " << i;
            int unasked = 0;
            for (int e = 0; e < 576; ++e) unasked += f.spectrum[1][e] + f.waveform[1][e];
            EXPECT_EQ(unasked, 0) << "the fake module asks for one channel of each";
        }
    }
}

TEST_F(HostVisDump, AnUnwritableDumpIsAOneLineError) {
    hosttest::ChildResult r = hosttest::RunChild(
        dir_, {"--plugin", plugin_, "--headless", "--no-delay", "--frames", "2", "--vis-dump", "no/such/dir/d.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/dir/d.bin"), std::string::npos) << r.err;
}

}  // namespace
