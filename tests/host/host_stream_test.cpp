// Tests of songs decoded while they play: a long generated song gives its
// first frame's samples before it is read whole, reads anywhere (forwards,
// backwards, far ahead, past the end) give the file's samples, and readers
// are independent. Formats libsndfile cannot read (AAC in .m4a) go through
// ffmpeg when it is installed, with a clear error when it is not.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio_file.h"
#include "host_child.h"
#include "sound_file.h"
#include "spectrum.h"

namespace {

constexpr int kRate = 8000;
constexpr std::int64_t kLongFrames = std::int64_t{kRate} * 60 * 12;  // 12 minutes

// The sample the long song holds at frame i: different at every nearby frame.
std::int16_t SampleAt(std::int64_t i) { return static_cast<std::int16_t>((i * 7919) % 65536 - 32768); }

class HostStream : public ::testing::Test {
protected:
    void SetUp() override { dir_ = hosttest::ScratchDir("host_stream"); }

    std::string LongSong() {
        std::string path = dir_ + "/long.wav";
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr);
        std::vector<short> block(65536);
        for (std::int64_t at = 0; at < kLongFrames; at += 65536) {
            for (std::size_t i = 0; i < block.size(); ++i) block[i] = SampleAt(at + static_cast<std::int64_t>(i));
            sf_writef_short(f, block.data(), std::min<sf_count_t>(65536, kLongFrames - at));
        }
        sf_close(f);
        return path;
    }

    std::string dir_;
};

TEST_F(HostStream, ALongSongGivesItsFirstFrameBeforeItIsReadWhole) {
    std::string error;
    std::unique_ptr<FileSound> song = OpenSoundFile(LongSong(), error);
    ASSERT_TRUE(song) << error;
    EXPECT_STREQ(song->decoder(), "libsndfile");
    EXPECT_EQ(song->rate(), kRate);
    EXPECT_EQ(song->frames(), kLongFrames);
    std::vector<std::int16_t> piece(2 * 4672);
    ASSERT_TRUE(song->Read(0, 4672, piece.data()));
    EXPECT_LE(song->decoded(), kSoundWindowFrames) << "the first frame needs only the start of the song";
    EXPECT_LT(song->decoded(), kLongFrames / 20);
    for (int i = 0; i < 4672; ++i) ASSERT_EQ(piece[2 * i + 1], SampleAt(i)) << "mono plays on both channels, frame " << i;
}

TEST_F(HostStream, ReadsAnywhereGiveTheFilesSamplesAndReadersAreIndependent) {
    std::string error;
    std::unique_ptr<FileSound> song = OpenSoundFile(LongSong(), error);
    ASSERT_TRUE(song) << error;
    std::unique_ptr<Sound> other = song->Reopen(error);
    ASSERT_TRUE(other) << error;
    // Forwards in frame-sized steps, then back, far ahead, across and past the end, before the start.
    std::vector<std::int64_t> starts;
    for (std::int64_t at = 0; at < 200000; at += 735) starts.push_back(at);
    for (std::int64_t at : {std::int64_t{1000}, kLongFrames / 2, kLongFrames / 2 - 3000, std::int64_t{5},
                            kLongFrames - 100, kLongFrames + 5000, std::int64_t{-300}, kLongFrames / 3})
        starts.push_back(at);
    std::vector<std::int16_t> piece(2 * 4672);
    for (std::int64_t from : starts) {
        ASSERT_TRUE(song->Read(from, 4672, piece.data()));
        for (std::int64_t i = 0; i < 4672; ++i) {
            std::int64_t f = from + i;
            std::int16_t want = f >= 0 && f < kLongFrames ? SampleAt(f) : 0;
            ASSERT_EQ(piece[static_cast<std::size_t>(2 * i)], want) << "frame " << f << " read from " << from;
        }
        if (from == kLongFrames / 2) {
            ASSERT_TRUE(other->Read(10, 1, piece.data()));
            EXPECT_EQ(piece[0], SampleAt(10)) << "another reader has its own position";
        }
    }
    EXPECT_LT(song->decoded(), kLongFrames / 2) << "jumps seek instead of decoding what lies between";
}

TEST_F(HostStream, AacGoesThroughFfmpegOrGetsAClearError) {
    const char* ffmpeg = "/usr/bin/ffmpeg";
    if (access(ffmpeg, X_OK) != 0 || access("/usr/bin/ffprobe", X_OK) != 0) GTEST_SKIP() << "no ffmpeg";
    std::string path = dir_ + "/tone.m4a";
    // A sine at FFT bin 40 of 512 at 44.1 kHz: spectrum entry 81.
    hosttest::ChildResult made = hosttest::RunChild(
        dir_, {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=3445.3125:sample_rate=44100:duration=3",
               "-c:a", "aac", "-b:a", "128k", path},
        {}, ffmpeg);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string error;
    std::unique_ptr<FileSound> song = OpenSoundFile(path, error);
    ASSERT_TRUE(song) << error;
    EXPECT_STREQ(song->decoder(), "ffmpeg");
    EXPECT_EQ(song->rate(), 44100);
    EXPECT_NEAR(static_cast<double>(song->frames()), 3 * 44100.0, 4096);
    SpectrumAnalyser analyser;
    unsigned char spectrum[576];
    for (std::int64_t at : {std::int64_t{88200}, std::int64_t{22050}, std::int64_t{66150}}) {  // a jump back, then ahead
        AudioClip piece;
        piece.rate = song->rate();
        piece.samples.resize(2 * (4096 + 576));
        ASSERT_TRUE(song->Read(at - 4096, 4096 + 576, piece.samples.data()));
        analyser.Spectrum(piece, 4096, 0, spectrum);
        int peak = 0;
        for (int e = 1; e < 576; ++e)
            if (spectrum[e] > spectrum[peak]) peak = e;
        EXPECT_EQ(peak, 81) << "at frame " << at;
    }
    hosttest::ChildResult played = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--no-delay", "--frames", "3", "--verbose", path});
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.out.find("(ffmpeg)"), std::string::npos) << played.out;

    hosttest::ChildResult without = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--frames", "3", path}, {"VISHOST_FFMPEG=/nonexistent"});
    EXPECT_EQ(without.status, 1);
    EXPECT_NE(without.err.find("ffmpeg, when installed"), std::string::npos) << without.err;
}

}  // namespace
