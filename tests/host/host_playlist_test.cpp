// Tests of what plays and for how long: several songs or a folder one after
// another, Winamp's keys forwarded by the plug-in acting on them (b next, v
// stop, c pause), --start, and a --still or --duration past the end of the
// song (an error before any work, a warning and a render cut to the song).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "audio_file.h"
#include "host_child.h"
#include "playlist.h"
#include "vis_dump_file.h"

namespace {

// A sine exactly at FFT bin `bin` (spectrum entry 2 bin + 1) on both
// channels, growing louder from a fifth of its top to the top.
void AddTone(AudioClip& clip, int bin, double seconds) {
    // The count is cut to whole samples per channel: at 44100 Hz, for instance, 0.25 s gives
    // 11025.
    const int n = static_cast<int>(seconds * clip.rate);
    for (int i = 0; i < n; ++i) {
        // The level climbs from 0.2 at the first sample towards 1.0 at the last. Thanks to this,
        // two frames of one tone differ while it plays, which the pause test relies on.
        double level = 0.2 + 0.8 * i / n;
        // The sine makes exactly `bin` cycles in 512 samples, so its energy falls on one bin. The
        // top of 12000 stays well inside the 16-bit range.
        auto v = static_cast<std::int16_t>(std::lround(12000 * level * std::sin(2 * M_PI * bin * i / 512.0)));
        // The samples are interleaved, left then right, so the same value goes in twice.
        clip.samples.push_back(v);
        clip.samples.push_back(v);
    }
}

// Each test works in a scratch directory, writes its songs there, runs the host as a child process
// in it and judges the run by exit status, printed text and the dumped spectra.
class HostPlaylist : public ::testing::Test {
protected:
    void SetUp() override { dir_ = hosttest::ScratchDir("host_playlist"); }

    // The tones follow one another in a single file: {{40, 1.0}, {90, 1.0}} makes a song of 2 s
    // whose peak moves from entry 81 to 181 halfway. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void Song(const std::string& name, std::vector<std::pair<int, double>> tones) {
        AudioClip clip;
        for (auto [bin, seconds] : tones) AddTone(clip, bin, seconds);
        std::string error;
        ASSERT_TRUE(WriteWavFile(dir_ + "/" + name, clip, clip.frames(), error)) << error;
    }

    // The spectrum entry each frame of the dump peaks at (-1: silence).
    std::vector<int> Peaks() {
        // This reads whatever dump.bin holds now, so call it after the run in question and before
        // the next. A bad dump is only an EXPECT failure and the vector may come back short or
        // empty, so callers check its size before indexing.
        hosttest::VisDump d = hosttest::ParseVisDump(hosttest::ReadFile(dir_ + "/dump.bin"));
        EXPECT_TRUE(d.ok);
        std::vector<int> peaks;
        // Only the first channel is looked at, and a peak below 30 counts as silence. The tones
        // used here, bins 40, 60 and 90, appear as entries 81, 121 and 181.
        for (const hosttest::VisDumpFrame& f : d.frames)
            peaks.push_back(f.spectrum[0][hosttest::PeakEntry(f.spectrum[0])] < 30 ? -1 : hosttest::PeakEntry(f.spectrum[0]));
        return peaks;
    }

    std::string dir_;
};

TEST_F(HostPlaylist, SongsAndFoldersPlayOneAfterAnother) {
    mkdir((dir_ + "/folder").c_str(), 0755);
    // b.wav is written before a.wav, so the order in which the files were made differs from the
    // order by name that is expected below.
    Song("folder/b.wav", {{90, 0.25}});
    Song("folder/a.wav", {{60, 0.25}});
    std::ofstream(dir_ + "/folder/notes.txt") << "not a song";
    Song("first.wav", {{40, 0.25}});
    hosttest::ChildResult r = hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--no-delay",
                                                        "--verbose", "--vis-dump", "dump.bin", "first.wav", "folder"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The host prints one such line for each song it opens: a.wav, b.wav and first.wav. A fourth
    // would mean that notes.txt was taken for a song.
    EXPECT_EQ(hosttest::CountOf(r.out, "audio: "), 3) << r.out;
    std::vector<int> peaks = Peaks();
    // The fake module's frames are 5 ms apart: 50 frames a song.
    ASSERT_GE(peaks.size(), 140u);
    // Three songs of 0.25 s at 5 ms a frame make 150 frames; ten either way are allowed for the
    // joins.
    EXPECT_LE(peaks.size(), 160u);
    // Frames 10, 60 and 110 each lie about ten frames into a song, clear of the joins, where a
    // spectrum could mix two tones.
    EXPECT_EQ(peaks[10], 81);
    EXPECT_EQ(peaks[60], 121) << "the folder's songs by name: a.wav";
    EXPECT_EQ(peaks[110], 181) << "then b.wav";
}

TEST_F(HostPlaylist, KeysThePluginForwardsStepStopAndPause) {
    std::string plugin = hosttest::CopyOndrel(dir_);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    // At 25 ms a frame, 5 s is 200 frames, far more than the 60 of this run. The second song can
    // therefore only come from the forwarded key, not from the first one ending.
    Song("one.wav", {{40, 5}});
    Song("two.wav", {{90, 5}});
    // vis_ondrel asks for 25 ms between frames: frame 40 is 1 s in.
    hosttest::ChildResult r = hosttest::RunChild(
        dir_, {"--plugin", plugin, "--headless", "--no-delay", "--verbose", "--vis-dump", "dump.bin", "--frames", "60",
               "--key-at", "10:b", "--key-at", "25:c", "--key-at", "35:c", "--key-at", "45:v", "one.wav", "two.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("key: next (song 2/2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key: stop"), std::string::npos) << r.out;
    hosttest::VisDump d = hosttest::ParseVisDump(hosttest::ReadFile(dir_ + "/dump.bin"));
    ASSERT_EQ(d.frames.size(), 60u);
    std::vector<int> peaks = Peaks();
    EXPECT_EQ(peaks[5], 81) << "the first song";
    EXPECT_EQ(peaks[20], 181) << "b: the second song";
    // Paused from about frame 26 to 36: the data stands still.
    EXPECT_EQ(d.frames[28].spectrum[0], d.frames[33].spectrum[0]) << "paused";
    // This is the counterpart of the paused check: frames 15 and 23 are both in the second song
    // while it plays, and differ because the tone grows. Without it, equal frames 28 and 33 would
    // not prove a pause.
    EXPECT_NE(d.frames[15].spectrum[0], d.frames[23].spectrum[0]) << "playing, the tone grows";
    // Key v goes in at frame 45, so by frame 55 the stop has long taken effect and the peak is
    // below the threshold of Peaks.
    EXPECT_EQ(peaks[55], -1) << "v: stopped, silence";
}

TEST_F(HostPlaylist, StartSkipsIntoTheSong) {
    Song("two-tones.wav", {{40, 1.0}, {90, 1.0}});
    hosttest::ChildResult r = hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--output", "o.y4m", "--fps",
                                                        "10", "--start", "1.2", "--vis-dump", "dump.bin", "two-tones.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> peaks = Peaks();
    // The song lasts 2 s, so a start at 1.2 s leaves 0.8 s, or 8 frames at 10 fps. The first is
    // already in the second tone, which begins at 1.0 s.
    ASSERT_EQ(peaks.size(), 8u) << "the 0.8 s left after the start";
    EXPECT_EQ(peaks[0], 181);
    // The same start without a render: here the frames are 5 ms apart, so the remaining 0.8 s
    // gives about 160.
    hosttest::ChildResult headless = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--no-delay", "--start", "1.2", "--vis-dump", "dump.bin",
               "two-tones.wav"});
    ASSERT_EQ(headless.status, 0) << headless.err;
    peaks = Peaks();
    ASSERT_GE(peaks.size(), 150u);
    EXPECT_LE(peaks.size(), 170u);
    EXPECT_EQ(peaks[0], 181);
    // A start at 3 s lies beyond the only song, so nothing is left to play and the run has to
    // fail.
    hosttest::ChildResult past = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--start", "3", "two-tones.wav"});
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("past the end of the song"), std::string::npos) << past.err;
}

TEST_F(HostPlaylist, StillsAndDurationsPastTheEndOfTheSong) {
    Song("short.wav", {{40, 1.0}});
    // At 10 fps frame 5 is at 0.50 s, inside the song, and frame 12 at 1.20 s, outside it. One bad
    // still refuses the whole run, including the good one.
    hosttest::ChildResult still = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--fps", "10", "--still", "5:ok.png", "--still", "12:late.png",
               "short.wav"});
    EXPECT_EQ(still.status, 1);
    // A single newline means that the error is one line, with no further messages after it.
    EXPECT_EQ(hosttest::CountOf(still.err, "\n"), 1) << still.err;
    EXPECT_NE(still.err.find("late.png is at 1.20 s, past the end of the song (1.00 s"), std::string::npos)
        << still.err;
    EXPECT_EQ(still.err.find("fake: Init"), std::string::npos) << "refused before any work";
    struct stat st;
    // stat fails when the file does not exist, which shows that the valid still was not written
    // either.
    EXPECT_NE(stat((dir_ + "/ok.png").c_str(), &st), 0);

    // Unlike a late still, a duration that is too long is only a warning: the run succeeds and is
    // cut to the song, 1.0 s at 10 fps, hence 10 frames and not 300.
    hosttest::ChildResult longer = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--fps", "10", "--duration", "30", "--output", "o.y4m", "--verbose",
               "short.wav"});
    EXPECT_EQ(longer.status, 0) << longer.err;
    EXPECT_NE(longer.err.find("--duration 30.00 s goes past the end of the song (1.00 s)"), std::string::npos)
        << longer.err;
    EXPECT_NE(longer.out.find("frames: 10\n"), std::string::npos) << "the render stops at the end: " << longer.out;
}

}  // namespace

namespace {

// A song that cannot be played is skipped with one line naming it and why,
// wherever it stands; the run fails only when nothing can be played.
TEST_F(HostPlaylist, SongsThatCannotBePlayedAreSkipped) {
    mkdir((dir_ + "/folder").c_str(), 0755);
    mkdir((dir_ + "/empty").c_str(), 0755);
    // The name ends in .wav but the content is 3000 letters, so the file is found as a song and
    // fails only when decoded. It sorts before b.wav, which must still play.
    std::ofstream(dir_ + "/folder/a damaged.wav") << std::string(3000, 'x');
    Song("folder/b.wav", {{60, 0.1}});
    Song("short.wav", {{40, 0.5}});
    Song("long.wav", {{90, 1.0}});
    std::ofstream(dir_ + "/noise.wav") << std::string(3000, 'x');
    // The temporary stream creates the file and closes it at once, leaving 0 bytes.
    std::ofstream(dir_ + "/zero.wav");
    struct Case {
        std::vector<std::string> args;
        int status;
        // A sole argument that fails ends the run with the bare reason, so the last two cases
        // expect 0 skips. With two bad songs each is skipped and a closing line says that nothing
        // is left.
        int skipped;         // lines saying a song is skipped
        const char* says;    // on standard error
        int peak;            // the spectrum's peak in the first frame, or 0 for no check
    } cases[] = {
        {{"missing.flac", "long.wav"}, 0, 1, "missing.flac: No such file or directory; skipping it", 181},
        {{"noise.wav", "long.wav"}, 0, 1, "noise.wav is not an audio file vishost can decode", 181},
        {{"zero.wav", "long.wav"}, 0, 1, "zero.wav is empty (0 bytes); skipping it", 181},
        {{"folder"}, 0, 1, "a damaged.wav is not an audio file", 121},
        {{"--start", "0.7", "short.wav", "long.wav"}, 0, 1, "past the end of the song short.wav (0.50 s)", 181},
        {{"empty", "short.wav"}, 0, 1, "the folder empty holds no audio files; skipping it", 81},
        {{"missing.flac", "noise.wav"}, 1, 2, "nothing to play: none of the 2 songs can be played", 0},
        {{"zero.wav"}, 1, 0, "zero.wav is empty (0 bytes)\n", 0},
        {{"empty"}, 1, 0, "the folder empty holds no audio files\n", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--plugin", hosttest::FakePlugin(), "--headless", "--no-delay", "--vis-dump",
                                      "dump.bin"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The cases share one dump name. Removing the old file keeps a run that writes no dump
        // from being judged by the spectra of the case before.
        std::remove((dir_ + "/dump.bin").c_str());
        hosttest::ChildResult r = hosttest::RunChild(dir_, args);
        const std::string name = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        EXPECT_EQ(hosttest::CountOf(r.err, "skipping it"), c.skipped) << name << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << name << ": " << r.err;
        if (c.peak != 0) {
            std::vector<int> peaks = Peaks();
            ASSERT_FALSE(peaks.empty()) << name;
            // Frame 5 is read, or the last one if the run was shorter. The emptiness check must
            // come first, since size() - 1 on an empty vector would wrap to a huge index.
            EXPECT_EQ(peaks[std::min<std::size_t>(5, peaks.size() - 1)], c.peak) << name;
        }
    }
}

// Folders are read with their subfolders, in natural order.
TEST_F(HostPlaylist, FoldersAreReadRecursivelyInNaturalOrder) {
    mkdir((dir_ + "/album").c_str(), 0755);
    mkdir((dir_ + "/album/x bonus").c_str(), 0755);
    // With case ignored, comparing character by character would put "track 10" before "Track 2";
    // only comparing the digits as numbers gives the order expected here.
    Song("album/track 10.wav", {{90, 0.25}});
    Song("album/Track 2.wav", {{60, 0.25}});
    Song("album/x bonus/track 1.wav", {{40, 0.25}});
    hosttest::ChildResult r = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--no-delay", "--vis-dump", "dump.bin", "album"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> peaks = Peaks();
    ASSERT_GE(peaks.size(), 140u);
    EXPECT_EQ(peaks[10], 121) << "Track 2 first";
    EXPECT_EQ(peaks[60], 181) << "then track 10";
    EXPECT_EQ(peaks[110], 81) << "then the subfolder's song";
}

// Each pair is tested both ways, as an ordering must never hold in both directions. "x9" comes
// before "x010" because 9 is less than 10 whatever the leading zeros, and "a/z" before "a b"
// because the path separator ranks below a space, keeping a folder's contents ahead of a sibling
// with a longer name.
TEST(HostNaturalOrder, NumbersByValueLettersWithoutCase) {
    struct Case {
        const char *a, *b;
    } before[] = {{"track 2", "track 10"}, {"Track 2", "track 10"}, {"a/z", "a b"}, {"a", "B"},
                  {"x9", "x010"},          {"", "a"},               {"1", "a"}};
    for (const Case& c : before) {
        EXPECT_TRUE(NaturalLess(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(NaturalLess(c.b, c.a)) << c.b << " !< " << c.a;
    }
    // Equal names must not count as less than each other; std::sort requires this of a comparison.
    EXPECT_FALSE(NaturalLess("same", "same"));
}

TEST_F(HostPlaylist, RepeatAndShuffle) {
    Song("a.wav", {{40, 0.25}});
    Song("b.wav", {{60, 0.25}});
    Song("c.wav", {{90, 0.25}});
    // 50 frames a song: the three, then the first again.
    hosttest::ChildResult r = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--no-delay", "--repeat", "--frames", "190",
               "--vis-dump", "dump.bin", "a.wav", "b.wav", "c.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> peaks = Peaks();
    // The list is 150 frames long, so reaching the 190 asked for already needs a second pass.
    // Frame 170 is some 20 frames into it.
    ASSERT_EQ(peaks.size(), 190u);
    EXPECT_EQ(peaks[10], 81);
    EXPECT_EQ(peaks[110], 181);
    EXPECT_EQ(peaks[170], 81) << "the first song again";

    // No order is checked for this run, only that shuffling neither drops nor repeats a song. The
    // order itself is tested below with a fixed seed.
    hosttest::ChildResult s = hosttest::RunChild(
        dir_, {"--plugin", hosttest::FakePlugin(), "--headless", "--no-delay", "--shuffle", "--verbose",
               "--vis-dump", "dump.bin", "a.wav", "b.wav", "c.wav"});
    ASSERT_EQ(s.status, 0) << s.err;
    for (const char* song : {"audio: a.wav", "audio: b.wav", "audio: c.wav"})
        EXPECT_EQ(hosttest::CountOf(s.out, song), 1) << "every song once: " << s.out;

    // `again` is copied before either list is shuffled, so both start out alike and only the seed
    // decides the result.
    std::vector<std::string> list{"1", "2", "3", "4", "5", "6", "7", "8"}, again = list, sorted;
    ShufflePlaylist(list, 7);
    ShufflePlaylist(again, 7);
    EXPECT_EQ(list, again) << "the same seed, the same order";
    // Sorting the shuffled list has to give back the original eight entries, which proves that it
    // is a permutation.
    sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"})) << "every song kept";
}

}  // namespace
