// Tests of vishost's command line: how options pick the mode, the song and
// the frame count, contradictions refused with one line and exit code 2, and
// the one-line errors with exit code 1 for a song, an output or a display
// that cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_child.h"
#include "options.h"

namespace {

using hosttest::ChildResult;
using hosttest::CountOf;

// Runs ParseOptions inside the test process on an argument list built as main would get it,
// program name first. args is taken by value so that argv can point into strings this call owns
// and the parser may write to. argv ends at its last argument with no null pointer after it, so
// the count passed along is what bounds it.
ParseResult Parse(std::vector<std::string> args, HostOptions& o, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("vishost")};
    for (std::string& a : args) argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// The table pairs a command line with the mode and song it must give. Auto stays when nothing on
// the line picks a mode, and --output or --still makes the run Offline even when --headless is
// given too. After a bare "--" an argument is a song whatever it starts with, which is how
// --odd-name.wav gets through.
TEST(HostCli, OptionsPickModeSongAndLength) {
    struct Case {
        std::vector<std::string> args;
        HostMode mode;
        const char* audio;
    } cases[] = {
        {{}, HostMode::Auto, ""},
        {{"song.flac"}, HostMode::Auto, "song.flac"},
        {{"--audio", "a.mp3", "--window"}, HostMode::Window, "a.mp3"},
        {{"--headless", "--", "--odd-name.wav"}, HostMode::Headless, "--odd-name.wav"},
        {{"--output", "x.y4m"}, HostMode::Offline, ""},
        {{"--headless", "--output=x.mp4", "t.ogg"}, HostMode::Offline, "t.ogg"},
        {{"--still", "10:s.png"}, HostMode::Offline, ""},
    };
    // Each row gets fresh options, so a mode or song from one row cannot make the next one pass.
    for (Case& c : cases) {
        HostOptions o;
        std::string error;
        ASSERT_EQ(Parse(c.args, o, error), ParseResult::Run) << error;
        EXPECT_EQ(o.mode, c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(o.audio, c.audio);
    }
    HostOptions o;
    std::string error;
    // The stills are given as frame 9, then frame 3, and must come out sorted by frame. The
    // upper-case suffix of a.PNG must be accepted as well.
    ASSERT_EQ(Parse({"--fps", "30", "--duration", "2.5", "--still", "9:b.png", "--still", "3:a.PNG"}, o, error),
              ParseResult::Run)
        << error;
    EXPECT_EQ(o.fps, 30u);
    EXPECT_DOUBLE_EQ(o.duration, 2.5);
    ASSERT_EQ(o.stills.size(), 2u);
    EXPECT_EQ(o.stills[0].frame, 3u) << "stills in frame order";
    EXPECT_EQ(o.stills[1].path, "b.png");
    // Options not on the command line keep their defaults; a crf of -1 stands for "not given",
    // which no valid --crf can produce since the parser refuses negative values.
    EXPECT_EQ(o.verbosity, Verbosity::Normal);
    EXPECT_TRUE(o.videopreset.empty());
    EXPECT_EQ(o.crf, -1) << "the container's defaults unless asked";
    // A value may follow as the next argument or after an equals sign; both spellings appear in
    // this one call.
    ASSERT_EQ(Parse({"--quiet", "--video-preset", "slow", "--crf=23"}, o, error), ParseResult::Run) << error;
    EXPECT_EQ(o.verbosity, Verbosity::Quiet);
    EXPECT_EQ(o.videopreset, "slow");
    EXPECT_EQ(o.crf, 23);
    ASSERT_EQ(Parse({"--size", "1920x1080", "--fit", "crop"}, o, error), ParseResult::Run) << error;
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_TRUE(o.crop);
    // The suffixes are decimal: 8M is 8 x 1,000,000 and 2500k is 2500 x 1,000 bits, not multiples
    // of 1024.
    ASSERT_EQ(Parse({"--bitrate=8M"}, o, error), ParseResult::Run) << error;
    EXPECT_EQ(o.bitrate, 8000000u);
    ASSERT_EQ(Parse({"--bitrate", "2500k"}, o, error), ParseResult::Run) << error;
    EXPECT_EQ(o.bitrate, 2500000u);
    // The options are set back to their defaults before the calls that check songs and capture, so
    // that nothing left by the calls above can be mistaken for a result of the next one.
    o = HostOptions{};
    // The first song goes into audio as well as to the head of playlist, so code that looks at
    // audio alone still finds it. A folder such as songs/ stays in the list as it was written.
    ASSERT_EQ(Parse({"--start", "2.5", "a.wav", "songs/"}, o, error), ParseResult::Run) << error;
    EXPECT_EQ(o.start, 2.5);
    EXPECT_EQ(o.audio, "a.wav");
    EXPECT_EQ(o.playlist, (std::vector<std::string>{"a.wav", "songs/"})) << "several songs play one after another";
    o = HostOptions{};
    ASSERT_EQ(Parse({"--capture", "mic.source", "--headless"}, o, error), ParseResult::Run) << error;
    EXPECT_TRUE(o.capture);
    EXPECT_EQ(o.capturesource, "mic.source");
    o = HostOptions{};
    // The source name after --capture is optional. An argument that is itself an option, here
    // --headless, must not be swallowed as the name, so capturesource stays empty.
    ASSERT_EQ(Parse({"--capture", "--headless"}, o, error), ParseResult::Run) << error;
    EXPECT_TRUE(o.capturesource.empty()) << "the default output's monitor";
}

TEST(HostCli, ContradictionsAndBadValuesAreRefused) {
    // Each row is a whole command line that must be refused. Some rows combine options that
    // contradict each other, such as a window with an output file, or several songs with one
    // output. The others hold one bad value, often just past a limit: 0 and 1001 for --fps, whose
    // range is 1 to 1000. A new limit in the parser needs its row changed here.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "10", "--duration", "1"}, {"--window", "--headless"}, {"--window", "--output", "a.y4m"},
        {"--window", "--still", "1:a.png"},    {"--output", "o.y4m", "one.wav", "two.wav"},
        {"--still", "1:a.png", "--audio", "a.wav", "b.wav"},                 {"--start", "-1"},
        {"--start", "soon"},                   {"--capture=monitor", "a.wav"},
        {"--fps", "0"},                        {"--fps", "1001"},          {"--fps", "12.5"},
        {"--duration", "0"},                   {"--duration", "-2"},       {"--duration", "ten"},
        {"--frames", "0"},                     {"--still", "5"},           {"--still", "5:a.jpg"},
        {"--still", "x:a.png"},                {"--output"},               {"--audio="},
        {"--window=yes"},                      {"--quiet", "--verbose"},   {"--quiet=1"},
        {"--video-preset", "quick"},           {"--crf", "64"},            {"--crf", "-1"},
        {"--threads", "0"},                    {"--threads", "65"},        {"--threads", "many"},
        {"--scale", "0"},                      {"--scale", "5"},           {"--scale", "2.5"},
        {"--bitrate", "50k"},                  {"--bitrate", "fast"},      {"--bitrate", "1G"},
        {"--bitrate", "-8M"},                  {"--size", "1920"},         {"--size", "1921x1080"},
        {"--size", "16x16"},                   {"--size", "8000x4000"},    {"--fit", "stretch"},
    };
    for (const std::vector<std::string>& args : bad) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(Parse(args, o, error), ParseResult::Error) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty());
        // The message must hold no line break, because the program promises one line for each
        // refusal.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// --help is made from the option table: every option is in it, in a line
// that fits 80 columns, and the parser knows every option it shows.
TEST(HostCli, HelpAndParserComeFromOneTable) {
    const std::string help = UsageText();
    std::size_t start = 0, end;
    // Measures each line that ends in a line break. The limit is 79 characters, not 80, which
    // leaves the last column of the terminal free.
    while ((end = help.find('\n', start)) != std::string::npos) {
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
    // Only the first line is measured at this width. If the text had no line break at all, find
    // would return npos and the check would fail too.
    EXPECT_LE(UsageText(50).find('\n'), 50u) << "a narrower width wraps sooner";
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        const OptionSpec& spec = kOptions[i];
        // An option that takes a value must be followed by a space in the help, where the name of
        // its argument comes.
        EXPECT_NE(help.find(std::string(spec.name) + (spec.argname ? " " : "")), std::string::npos) << spec.name;
        HostOptions o;
        std::string error;
        // The second argument does two jobs: it is the value for an option that needs one, and an
        // unknown option after one that does not. The parse may fail either way, so its result is
        // ignored; what counts is that the message does not call the table's own option unknown.
        Parse({spec.name, "--bogus-option"}, o, error);
        EXPECT_EQ(error.find("unknown option \"" + std::string(spec.name)), std::string::npos) << error;
    }
    HostOptions o;
    std::string error;
    EXPECT_EQ(Parse({"-h"}, o, error), ParseResult::Help);
    EXPECT_EQ(Parse({"--nonsense"}, o, error), ParseResult::Error);
    // The messages are compared whole from here on, so a change of wording in the parser or in the
    // option table has to be made here as well.
    EXPECT_EQ(error, "unknown option \"--nonsense\" (see --help)");
    EXPECT_EQ(Parse({"--fps", "x"}, o, error), ParseResult::Error);
    EXPECT_EQ(error, "--fps needs a frame rate from 1 to 1000, not \"x\"");
    EXPECT_EQ(Parse({"--window=1"}, o, error), ParseResult::Error);
    EXPECT_EQ(error, "option --window takes no value");
    EXPECT_EQ(Parse({"--fps"}, o, error), ParseResult::Error);
    EXPECT_EQ(error, "option --fps needs a value");
}

// Base of the tests that run the built vishost as a child process, where the tests above call the
// parser directly. The child works in the test's own scratch folder, so relative paths on its
// command line land there. Nothing removes the folder afterwards, and its files can still be read
// when a test has failed.
class HostCliRun : public ::testing::Test {
protected:
    void SetUp() override { dir_ = hosttest::ScratchDir("host_cli"); }

    // One line "vishost: ..." on standard error holding `says`, and the status.
    void ExpectOneLine(const ChildResult& r, int status, const std::string& says) {
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_EQ(CountOf(r.err, "\n"), 1) << r.err;
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // check.
        EXPECT_EQ(r.err.rfind("vishost: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }

    // The child's working folder, which also receives child.stdout and child.stderr. Each run
    // truncates those two files, so use the ChildResult, not the files, to look at an earlier run.
    std::string dir_;
};

TEST_F(HostCliRun, HelpNamesTheNewOptions) {
    ChildResult r = hosttest::RunChild(dir_, {"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--audio", "--duration", "--fps", "--output", "--still", "--window", "--headless"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // A contradiction on the command line ends with exit code 2, while the errors met later, when
    // files are opened, end with 1.
    ExpectOneLine(hosttest::RunChild(dir_, {"--frames", "3", "--duration", "1"}), 2, "not both");
}

TEST_F(HostCliRun, SongsAndOutputsThatCannotBeUsedStopBeforeThePluginStarts) {
    // The file exists and has the right suffix but holds 3000 letters x, so it is the decoding
    // that fails and not the opening. The next line makes a plain file named "file", so that paths
    // through it, such as file/out.y4m, cannot be created.
    std::ofstream(dir_ + "/noise.wav") << std::string(3000, 'x');
    std::ofstream(dir_ + "/file") << "x";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"missing.flac"}, "cannot open audio file missing.flac: No such file or directory"},
        {{"--audio", "noise.wav"}, "noise.wav is not an audio file vishost can decode"},
        {{"--output", "file/out.y4m"}, "cannot write file/out.y4m: file is not a folder"},
        {{"--output", "out.txt"}, "cannot tell what to write"},
        {{"--still", "3:file/s.png"}, "cannot write file/s.png"},
    };
    for (Case& c : cases) {
        // The common options go in front of the row's own, which keeps an option at the end of a
        // row next to its value.
        c.args.insert(c.args.begin(), {"--plugin", hosttest::FakePlugin(), "--headless"});
        ChildResult r = hosttest::RunChild(dir_, c.args);
        ExpectOneLine(r, 1, c.says);
        // fake_vis reports its calls on standard error, so the absence of its Init line shows that
        // the run stopped before the plug-in was started.
        EXPECT_EQ(CountOf(r.err, "fake: Init"), 0);
    }
}

TEST_F(HostCliRun, WindowNeedsADisplayAndWithoutOneTheDefaultIsHeadless) {
    // Names without an equals sign make StartChild unset the variables, so the child finds no
    // display even when the tests run on a desktop.
    std::vector<std::string> nodisplay{"DISPLAY", "WAYLAND_DISPLAY"};
    ChildResult r = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--window"}, nodisplay);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("vishost: --window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set"),
              std::string::npos)
        << r.err;
    // Neither --window nor --headless is given here, so the mode is left to vishost, and --frames
    // 2 makes the run end by itself.
    ChildResult d = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--frames", "2", "--no-delay"}, nodisplay);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_NE(d.out.find("mode: headless\n"), std::string::npos) << d.out;
}

TEST_F(HostCliRun, HeadlessRunEndsWithTheSongOnWinampsClock) {
    // fake_vis asks for 5 ms between frames: a 0.1 s song is 20 frames.
    ChildResult r = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--headless", "--no-delay",
                                              "--duration", "0.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The three lines are matched as one string, so their order and the fact that they follow each
    // other are checked too.
    EXPECT_NE(r.out.find("frames: 20\nmessages: 0\nended: end of song (0)\n"), std::string::npos) << r.out;
    // With no song named the demo song plays. The report gives its full 16 s although --duration
    // ends the run after 0.1 s.
    EXPECT_NE(r.out.find("audio: demo song, 44100 Hz, 16.00 s\n"), std::string::npos) << r.out;
}

TEST_F(HostCliRun, ReportOnlyWhenVerboseAndQuietLeavesErrorsOnly) {
    // The still is asked for at frame 9 of a run of 2 frames, so it is never reached. That must
    // give a message but leave the exit code at 0.
    std::vector<std::string> run{"--plugin", hosttest::FakePlugin(), "--frames", "2", "--output", "a.y4m",
                                 "--still", "9:late.png"};
    ChildResult normal = hosttest::RunChild(dir_, run);
    ASSERT_EQ(normal.status, 0) << normal.err;
    EXPECT_TRUE(normal.out.empty()) << normal.out;
    EXPECT_NE(normal.err.find("vishost: still late.png not written"), std::string::npos) << normal.err;
    EXPECT_NE(normal.err.find("vishost: rendered 2 frames"), std::string::npos) << normal.err;
    EXPECT_NE(normal.err.find("x real time)\n"), std::string::npos) << "the speed against the song: " << normal.err;
    run.insert(run.begin(), "--quiet");
    ChildResult quiet = hosttest::RunChild(dir_, run);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    // Counts vishost's own prefix instead of asking for an empty stream, because fake_vis writes
    // its lines to standard error as well.
    EXPECT_EQ(CountOf(quiet.err, "vishost:"), 0) << quiet.err;
    ExpectOneLine(hosttest::RunChild(dir_, {"--quiet", "--plugin", hosttest::FakePlugin(), "--output", "a.txt"}), 1,
                  "cannot tell what to write");
    // Encoder settings the container cannot take stop before the plug-in starts.
    ExpectOneLine(hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--output", "a.mp4", "--crf", "52"}), 1,
                  "past H.264's 51");
    ExpectOneLine(hosttest::RunChild(dir_, {"--plugin", hosttest::FakePlugin(), "--output", "a.avi", "--video-preset",
                                            "slow"}),
                  1, "not a.avi");
}

TEST_F(HostCliRun, MissingModelFileShowsThePluginsMessageAndItsExitCode) {
    std::string plugin = hosttest::CopyOndrel(dir_);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    struct Case {
        const char* remove;
        const char* says;
    } cases[] = {{"walls.bxo", "Cannot find the walls.bxo file"}, {"ondrel.bxo", "Cannot find the ondrel.bxo file"}};
    // The rows build on each other, as a removed file is not put back. In the second run both
    // files are missing and the message must name ondrel.bxo, so that one is looked for first.
    // With the rows swapped, the second run would still complain about ondrel.bxo and the test
    // would fail.
    for (const Case& c : cases) {
        std::remove((dir_ + "/" + c.remove).c_str());
        ChildResult r = hosttest::RunChild(dir_, {"--verbose", "--plugin", plugin, "--output", "x.y4m"});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The report is printed only with --verbose, which is why the run above asks for it;
        // without it this check would pass whatever happened.
        EXPECT_EQ(CountOf(r.out, "init: ok"), 0);
    }
}

}  // namespace

namespace {

// Init makes the plug-in's folder current; relative output paths still name
// places in the folder vishost was started in.
TEST_F(HostCliRun, RelativeOutputPathsAreTakenFromTheStartFolder) {
    // The plug-in gets a folder below the start folder. If both were the same, a path taken from
    // the wrong one would go unnoticed.
    std::string plugdir = dir_ + "/plug";
    mkdir(plugdir.c_str(), 0755);
    std::string plugin = hosttest::CopyOndrel(plugdir);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    ChildResult r = hosttest::RunChild(dir_, {"--verbose", "--plugin", plugin, "--frames", "2", "--output", "rel.y4m",
                                              "--still", "1:rel.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st{};
    EXPECT_EQ(stat((dir_ + "/rel.y4m").c_str(), &st), 0) << "the stream belongs beside the start folder";
    EXPECT_EQ(stat((dir_ + "/rel.png").c_str(), &st), 0) << "the still belongs beside the start folder";
    EXPECT_NE(stat((plugdir + "/rel.y4m").c_str(), &st), 0) << "nothing is written into the plug-in's folder";
}

}  // namespace
