// Tests of song loading: WAV, FLAC, Ogg and MP3 files written here with
// libsndfile decode to the samples put in (exactly for lossless formats),
// mono is duplicated, extra channels dropped, and broken or missing files get
// a one-line reason. Also the demo song: the same on every call, and a
// spectrum that moves across the low, middle and high bins.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "audio_file.h"
#include "demo_song.h"
#include "host_child.h"
#include "sound_file.h"
#include "spectrum.h"
#include "video_writer.h"

namespace {

// A test signal: a chord of three sines per channel, 16-bit.
std::vector<short> Signal(int frames, int channels, int rate) {
    // Samples are interleaved: frame i of channel c is at i * channels + c. The cast comes before
    // the multiplication so that the product is made in size_t.
    std::vector<short> s(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double t = static_cast<double>(i) / rate;
            // The channels share the 1375 Hz tone but differ in the other two, 220 and 5000 Hz
            // against 330 and 5700 Hz, so swapped or mixed channels show up. The amplitudes add to
            // 0.6 at most, about 19660 of 32767, so nothing overflows a short.
            double v = 0.3 * std::sin(2 * M_PI * (220.0 + 110 * c) * t) + 0.2 * std::sin(2 * M_PI * 1375.0 * t) +
                       0.1 * std::sin(2 * M_PI * (5000.0 + 700 * c) * t);
            s[static_cast<std::size_t>(i) * channels + c] = static_cast<short>(std::lround(v * 32767));
        }
    return s;
}

// Returns false if the file cannot be opened, takes fewer frames than given, or fails on closing.
// The samples are interleaved and their number should be a multiple of channels; an empty vector
// writes a file with no frames.
bool WriteSound(const std::string& path, int format, int channels, int rate, const std::vector<short>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    // libsndfile counts frames, one sample for every channel: 10000 stereo samples are 5000
    // frames.
    sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    bool ok = sf_writef_short(f, samples.data(), frames) == frames;
    // sf_close stands first so that it runs even after a short write; the other order would leave
    // the file open.
    return sf_close(f) == 0 && ok;
}

class HostAudio : public ::testing::Test {
protected:
    // The folder is set before each test, and every file a test makes goes into it.
    void SetUp() override { dir_ = hosttest::ScratchDir("host_audio"); }
    std::string dir_;
};

TEST_F(HostAudio, LosslessFilesDecodeToTheirSamples) {
    struct Case {
        const char* name;
        int format, channels, rate;
    } cases[] = {
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
        {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000},
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050},
        {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 32000},
        {"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100},
    };
    for (const Case& c : cases) {
        const int frames = 5000;
        // The rates differ from case to case and the clip must report the file's own, with the
        // same number of frames, so loading may not resample.
        std::vector<short> in = Signal(frames, c.channels, c.rate);
        std::string path = dir_ + "/" + c.name;
        ASSERT_TRUE(WriteSound(path, c.format, c.channels, c.rate, in)) << c.name;
        AudioClip clip;
        std::string error;
        ASSERT_TRUE(ReadAudioFile(path, clip, error)) << c.name << ": " << error;
        EXPECT_EQ(clip.rate, c.rate) << c.name;
        // The length is asserted before the loop, so a short clip ends the test instead of being
        // read past its end.
        ASSERT_EQ(clip.frames(), frames) << c.name;
        for (int i = 0; i < frames; ++i) {
            // Points at the first sample of frame i in the interleaved input. For the
            // three-channel file only frame[0] and frame[1] are compared, as the third channel is
            // dropped; for mono, frame[0] is expected on both sides.
            const short* frame = &in[static_cast<std::size_t>(i) * c.channels];
            ASSERT_EQ(clip.At(i, 0), frame[0]) << c.name << " frame " << i;
            ASSERT_EQ(clip.At(i, 1), c.channels > 1 ? frame[1] : frame[0])
                << c.name << " frame " << i << (c.channels == 1 ? ": mono is duplicated" : ": left, right kept");
        }
    }
}

TEST_F(HostAudio, LossyFilesDecodeToTheSameSound) {
    // Ogg files are written with libsndfile. The MP3 comes from ffmpeg's LAME
    // encoder: libsndfile's own MP3 writer (1.2.0) puts a dip into every
    // 1152-sample frame, so its files do not sound like their input.
    struct Case {
        const char* name;
        int format;  // 0: made by ffmpeg from a WAV file
    } cases[] = {
        {"song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"song.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"song.mp3", 0},
    };
    // Opus accepts only a few sample rates and 48000 is one of them, so all three formats can
    // share one input of one second.
    const int rate = 48000, frames = 48000;
    std::vector<short> in = Signal(frames, 2, rate);
    for (const Case& c : cases) {
        std::string path = dir_ + "/" + c.name;
        if (c.format == 0) {
            // The shell's command -v gives a nonzero status when the program is not found. Only
            // this format is then passed over, and the others are still tested.
            if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
                std::printf("skipped %s: ffmpeg is not installed\n", c.name);
                continue;
            }
            std::string wav = dir_ + "/source.wav";
            ASSERT_TRUE(WriteSound(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate, in));
            std::string command = "ffmpeg -nostdin -v error -y -i '" + wav + "' -c:a libmp3lame -b:a 192k '" + path + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        } else {
            // The fields are frames, sample rate, channels, format, sections and seekable. Asking
            // first keeps a libsndfile built without a codec from counting as a failure.
            SF_INFO probe{0, rate, 2, c.format, 0, 0};
            if (!sf_format_check(&probe)) {
                std::printf("skipped %s: this libsndfile cannot write it\n", c.name);
                continue;
            }
            ASSERT_TRUE(WriteSound(path, c.format, 2, rate, in)) << c.name;
        }
        AudioClip clip;
        std::string error;
        ASSERT_TRUE(ReadAudioFile(path, clip, error)) << c.name << ": " << error;
        EXPECT_EQ(clip.rate, rate) << c.name;
        EXPECT_NEAR(static_cast<double>(clip.frames()), frames, 3000.0) << c.name << ": codec padding only";
        // The same sound in each channel: after the codec's start delay (found
        // as the best-matching shift) the decoded wave follows the input
        // closely and is about as loud.
        for (int ch = 0; ch < 2; ++ch) {
            auto sample_in = [&](int i) { return static_cast<double>(in[static_cast<std::size_t>(i) * 2 + ch]); };
            double best = -1, loud = 0;
            // The input positions run from 5000 to 39993, so with a shift of up to 2000 either way
            // the decoded ones lie between 3000 and 41993. That is inside a clip of 45000 frames,
            // the shortest the length check accepts. The step of 7 keeps each of the 4001 shifts
            // to 5000 samples.
            for (int lag = -2000; lag <= 2000; ++lag) {
                double xy = 0, xx = 0, yy = 0;
                for (int i = 5000; i < 40000; i += 7) {
                    double x = sample_in(i), y = clip.At(i + lag, ch);
                    xy += x * y;
                    xx += x * x;
                    yy += y * y;
                }
                // This is the normalised correlation: 1 for the same shape at any loudness, near 0
                // for unrelated sound. A silent stretch has yy = 0 and counts as 0 instead of
                // dividing by zero.
                double r = yy > 0 ? xy / std::sqrt(xx * yy) : 0;
                if (r > best) {
                    best = r;
                    // The ratio of the RMS levels at the best shift. It is needed beside the
                    // correlation, which ignores level: a copy at half volume has r = 1 but loud =
                    // 0.5, outside 0.85 to 1.15.
                    loud = std::sqrt(yy / xx);
                }
            }
            EXPECT_GT(best, 0.9) << c.name << " channel " << ch << ": the decoded wave follows the input";
            EXPECT_NEAR(loud, 1.0, 0.15) << c.name << " channel " << ch;
        }
    }
}

TEST_F(HostAudio, BrokenAndMissingFilesGetOneLineReasons) {
    std::vector<short> in = Signal(20000, 2, 44100);
    ASSERT_TRUE(WriteSound(dir_ + "/whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, in));
    std::string whole = hosttest::ReadFile(dir_ + "/whole.wav");
    // A third of the file is still a usable song. With a 44-byte header the whole is 80044 bytes,
    // so 26681 are kept and 26637 of them are sound, or 6659 frames of 4 bytes. That is within 20
    // of 20000 / 3, the length expected below.
    std::ofstream(dir_ + "/truncated.wav", std::ios::binary) << whole.substr(0, whole.size() / 3);
    std::ofstream(dir_ + "/header-only.wav", std::ios::binary) << whole.substr(0, 44);
    std::ofstream(dir_ + "/garbage.mp3", std::ios::binary) << std::string(4000, '\x5A');
    std::ofstream(dir_ + "/empty.flac", std::ios::binary);
    // An empty sample list makes a well-formed file with no frames, unlike header-only.wav, whose
    // header still promises sound. Both must be refused for the same reason.
    ASSERT_TRUE(WriteSound(dir_ + "/silent.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, {}));

    AudioClip clip;
    std::string error;
    ASSERT_TRUE(ReadAudioFile(dir_ + "/truncated.wav", clip, error)) << "what the file holds is played: " << error;
    EXPECT_NEAR(static_cast<double>(clip.frames()), 20000 / 3.0, 20.0);

    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"missing.wav", "cannot open audio file"},     {"", "cannot open audio file"},
        {"garbage.mp3", "is not an audio file"},       {"empty.flac", "is empty (0 bytes)"},
        {"header-only.wav", "holds no sound"},         {"silent.wav", "holds no sound"},
    };
    for (const Case& c : cases) {
        std::string path = dir_ + "/" + c.name;  // "" names the folder itself
        // Cleared so that the reason from the case before cannot satisfy the checks.
        error.clear();
        EXPECT_FALSE(ReadAudioFile(path, clip, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The same clip is used throughout and still holds the truncated song at the first case,
        // so a failed read has to empty it and not just leave it alone.
        EXPECT_EQ(clip.frames(), 0) << c.name;
    }
}

TEST_F(HostAudio, WavWriterPadsWithSilencePastTheEnd) {
    AudioClip clip;
    clip.rate = 22050;
    clip.samples = {100, -100, 200, -200, 300, -300};
    std::string error;
    // The clip has 3 stereo frames and 5 are asked for, so 2 frames of silence follow, the four
    // zeros at the end of what is read back.
    ASSERT_TRUE(WriteWavFile(dir_ + "/out.wav", clip, 5, error)) << error;
    AudioClip back;
    ASSERT_TRUE(ReadAudioFile(dir_ + "/out.wav", back, error)) << error;
    EXPECT_EQ(back.rate, 22050);
    EXPECT_EQ(back.samples, (std::vector<std::int16_t>{100, -100, 200, -200, 300, -300, 0, 0, 0, 0}));
    // A missing folder is an error here; the writer does not create it.
    EXPECT_FALSE(WriteWavFile(dir_ + "/no/such/folder/out.wav", clip, 5, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(HostDemoSong, IsTheSameEveryTimeAndFillsTheSpectrum) {
    AudioClip a = MakeDemoSong(), b = MakeDemoSong();
    ASSERT_EQ(a.rate, 44100);
    ASSERT_EQ(a.frames(), 16 * 44100);
    EXPECT_TRUE(a.samples == b.samples) << "the demo song is made the same on every call";
    int peak = 0;
    // The sample is widened to int first, so that even -32768 has a positive counterpart.
    for (std::int16_t s : a.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 16000) << "loud enough to light the 8-bit spectrum";
    EXPECT_LE(peak, 27000) << "headroom below full scale, so lossy encoders do not clip";

    // Across the song, every band of the 144 bins the plug-in reads moves.
    struct Band {
        int first, last;
        // The two start at opposite ends of the 8-bit range, so the first mean sets both of them.
        int lowest = 255, highest = 0;
    } bands[] = {{0, 5}, {6, 40}, {41, 90}, {91, 143}};
    SpectrumAnalyser analyser;
    unsigned char out[kVisEntries];
    // The step of 1323 frames is 30 ms at 44100 Hz, which gives 534 spectra over the 16 seconds.
    for (std::int64_t frame = 0; frame < a.frames(); frame += 441 * 3) {
        analyser.Spectrum(a, frame, 0, out);
        for (Band& band : bands) {
            int sum = 0;
            for (int e = band.first; e <= band.last; ++e) sum += out[e];
            // Each band is judged by the mean of its entries, so one bright bin does not make a
            // wide band pass. The bands cover entries 0 to 143 without gaps.
            int mean = sum / (band.last - band.first + 1);
            band.lowest = std::min(band.lowest, mean);
            band.highest = std::max(band.highest, mean);
        }
    }
    // Brightness and movement are separate conditions: a band going from 5 to 12 is bright enough
    // but moves by only 7 and fails. The limit on the lowest mean catches a band that stays near
    // 255.
    for (const Band& band : bands) {
        EXPECT_GE(band.highest, 12) << "entries " << band.first << "-" << band.last << " light up";
        EXPECT_GE(band.highest - band.lowest, 8) << "entries " << band.first << "-" << band.last << " move";
        EXPECT_LE(band.lowest, 200) << "entries " << band.first << "-" << band.last << " are not stuck at the top";
    }
}

// A FLAC cut short (its header still gives the whole length) is named with
// the time its data ends: offline the render stops there with its frames
// complete, unless --keep-going; a headless run tells it and plays on.
TEST_F(HostAudio, ADamagedSongIsToldWithTheTimeItBreaks) {
    ASSERT_TRUE(WriteSound(dir_ + "/whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, Signal(44100 * 4, 2, 44100)));
    const std::string whole = hosttest::ReadFile(dir_ + "/whole.flac");
    // Compressed size does not follow time exactly, so a quarter of the bytes is only about one of
    // the four seconds. At 10 frames per second that is about 10 frames, hence the range 8 to 13.
    // With --keep-going all 40 frames must be there.
    std::ofstream(dir_ + "/cut.flac", std::ios::binary) << whole.substr(0, whole.size() / 4);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
        int minframes, maxframes;  // in the Y4M stream; 0: none written
    } cases[] = {
        {{"--output", "o.y4m"}, 1, "the render stops there, what was rendered is complete", 8, 13},
        {{"--output", "o.y4m", "--keep-going"}, 0, "rendering on (--keep-going)", 40, 40},
        {{"--headless", "--no-delay"}, 0, "before the 4.00 s it gives\n", 0, 0},
    };
    for (Case& c : cases) {
        std::vector<std::string> args{"--plugin", hosttest::FakePlugin(), "--fps", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("cut.flac");
        // Two cases write the same output name, so the old file is removed first; otherwise a run
        // that wrote nothing could be judged by the frames of an earlier one.
        std::remove((dir_ + "/o.y4m").c_str());
        hosttest::ChildResult r = hosttest::RunChild(dir_, args);
        const std::string name = c.args.back();
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        // The message must come exactly once, not again for each frame after the break.
        EXPECT_EQ(hosttest::CountOf(r.err, "cut.flac: the song's data ends at "), 1) << name << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << name << ": " << r.err;
        if (c.maxframes == 0) continue;
        const std::string y4m = hosttest::ReadFile(dir_ + "/o.y4m");
        // In a Y4M stream each picture is preceded by a line starting with FRAME, so counting
        // those lines counts the pictures.
        const int frames = hosttest::CountOf(y4m, "FRAME\n");
        EXPECT_GE(frames, c.minframes) << name;
        EXPECT_LE(frames, c.maxframes) << name;
    }
}

// A song is called by its tags ("Artist - Title"), else by its file name.
TEST_F(HostAudio, SongsAreNamedByTheirTagsOrFileNames) {
    const std::vector<short> samples = Signal(4410, 2, 44100);
    // The file is opened here and not through WriteSound because that helper has no way to set
    // tags.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir_ + "/tagged.flac").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // The tags are set before any samples are written, so that they can go into the header at the
    // front of the file.
    sf_set_string(f, SF_STR_TITLE, "Night Drive");
    sf_set_string(f, SF_STR_ARTIST, "The Testers");
    sf_writef_short(f, samples.data(), 4410);
    sf_close(f);
    ASSERT_TRUE(WriteSound(dir_ + "/02 plain song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, samples));
    struct Case {
        const char* file;
        const char* title;
    } cases[] = {{"tagged.flac", "The Testers - Night Drive"}, {"02 plain song.wav", "02 plain song"}};
    for (const Case& c : cases) {
        std::string error;
        std::unique_ptr<FileSound> song = OpenSoundFile(dir_ + "/" + c.file, error);
        ASSERT_TRUE(song) << error;
        // Without tags the title is the file name without folder and extension; the leading "02"
        // is kept.
        EXPECT_EQ(song->title(), c.title);
    }
    // Without ffmpeg the test ends here and passes on the two files already checked.
    if (FindFfmpeg().empty()) return;
    // Runs ffmpeg itself as the child. Only the title is given anew, and ffmpeg carries the artist
    // over from the FLAC, so the expected name joins the old artist with the new title.
    hosttest::ChildResult made = hosttest::RunChild(
        dir_, {"-v", "error", "-i", "tagged.flac", "-metadata", "title=Through ffmpeg", "-c:a", "aac", "song.m4a"}, {},
        FindFfmpeg());
    ASSERT_EQ(made.status, 0) << made.err;
    std::string error;
    std::unique_ptr<FileSound> song = OpenSoundFile(dir_ + "/song.m4a", error);
    ASSERT_TRUE(song) << error;
    // The name of the decoder shows that this file went through ffmpeg, so the title check after
    // it covers tags read by that path.
    EXPECT_EQ(song->decoder(), std::string("ffmpeg"));
    EXPECT_EQ(song->title(), "The Testers - Through ffmpeg");
}

// A damaged MP3's decoder (libmpg123, under libsndfile) prints its own
// errors: only with --verbose do they reach the terminal.
TEST_F(HostAudio, TheMp3DecodersOwnLinesOnlyWithVerbose) {
    if (!WriteSound(dir_ + "/song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, Signal(44100 * 2, 2, 44100)))
        GTEST_SKIP() << "this libsndfile writes no MP3";
    std::string mp3 = hosttest::ReadFile(dir_ + "/song.mp3");
    // One byte in every 997 is overwritten, which spreads the damage over the whole song. The
    // first 4000 bytes are left as they were, so the start of the file can still be recognised as
    // MP3.
    for (std::size_t i = 4000; i < mp3.size(); i += 997) mp3[i] = '\x55';
    std::ofstream(dir_ + "/bad.mp3", std::ios::binary) << mp3;
    hosttest::ChildResult quiet =
        hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--keep-going", "--output", "o.y4m", "--fps", "5",
                                   "bad.mp3"});
    // With --keep-going the damaged song must still render to the end with status 0. The second
    // run leaves the option out and its status is not checked, since only the decoder's lines
    // matter there.
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(hosttest::CountOf(quiet.err, "libmpg123"), 0) << quiet.err;
    EXPECT_NE(quiet.err.find("vishost: rendered"), std::string::npos) << "vishost's own lines stay: " << quiet.err;
    hosttest::ChildResult verbose = hosttest::RunChild(
        dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--output", "o.y4m", "--fps", "5", "bad.mp3"});
    // This run also proves that the damage makes the decoder complain; without it, the count of 0
    // above could mean that there was nothing to hide.
    EXPECT_GE(hosttest::CountOf(verbose.err, "libmpg123"), 1) << verbose.err;
}

}  // namespace
