// Tests of vishost's settings file: its lines as a table of good and bad
// ones, where it is found, the window's place written back into it, and
// vishost runs that take their defaults from it and override them.
#include <gtest/gtest.h>

#include "config_file.h"
#include "host_child.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each row's args must match the parser's result exactly, while warning needs to be only a part of
// the one warning given. Empty args with a null warning therefore mean a line that is accepted
// without giving an option, such as a comment, a blank line or the capture source.
struct LineCase {
    const char* text;
    std::vector<std::string> args;  // the long options the line gives
    const char* warning;            // part of the warning it gives, or null
};

// Each text is parsed on its own under the name "settings", so a warning from this table must
// begin with "settings:1: ". Keys are written without dashes and come back as one "--key=value"
// string, with quotes, outer blanks and a trailing carriage return removed. A # starts a comment
// only after a blank and outside quotes: "/opt/vis#2/vis.so" stays whole.
TEST(ConfigFile, EachLineIsAGoodDefaultOrAWarningNamingFileAndLine) {
    const LineCase cases[] = {
        {"fps = 30", {"--fps=30"}, nullptr},
        {"  scale=2  ", {"--scale=2"}, nullptr},
        {"video-preset = fast", {"--video-preset=fast"}, nullptr},
        {"crf = 23\r", {"--crf=23"}, nullptr},
        {"threads = 4", {"--threads=4"}, nullptr},
        {"bitrate = 8M", {"--bitrate=8M"}, nullptr},
        {"plugin = \"/opt/my vis/vis_x.so\"", {"--plugin=/opt/my vis/vis_x.so"}, nullptr},
        {"module = 1", {"--module=1"}, nullptr},
        {"window-size = 1280x960", {"--window-size=1280x960"}, nullptr},
        {"window-position = -10,40", {"--window-position=-10,40"}, nullptr},
        {"# fps = 10", {}, nullptr},
        {"fps = 30   # smooth enough", {"--fps=30"}, nullptr},
        {"plugin = /opt/vis#2/vis.so", {"--plugin=/opt/vis#2/vis.so"}, nullptr},
        {"plugin = \"/opt/a #b/v.so\" # quoted", {"--plugin=/opt/a #b/v.so"}, nullptr},
        {"", {}, nullptr},
        {"   ", {}, nullptr},
        {"capture = alsa_input.usb-mic", {}, nullptr},  // a source, not capture itself
        {"fps = 0", {}, "settings:1: --fps needs a frame rate from 1 to 1000, not \"0\"; line ignored"},
        {"scale = two", {}, "--scale needs a scale from 1 to 4"},
        {"video-preset = turbo", {}, "--video-preset needs one of"},
        {"window-size = 20x20", {}, "--window-size needs WIDTHxHEIGHT"},
        {"window-position = 10", {}, "--window-position needs X,Y"},
        {"fps =", {}, "\"fps\" needs a value"},
        {"fps 30", {}, "settings:1: expected key = value, not \"fps 30\""},
        {"= 30", {}, "a line needs a key"},
        {"--fps = 30", {}, "unknown key \"--fps\""},
        {"frames-per-second = 30", {}, "unknown key \"frames-per-second\""},
        {"output = out.mp4", {}, "\"output\" is not a default: give --output on the command line"},
        {"help = yes", {}, "\"help\" is not a default"},
        {"settings = other", {}, "\"settings\" is not a default"},
        {"quiet = yes", {}, "\"quiet\" is not a default"},
    };
    for (const LineCase& c : cases) {
        ConfigDefaults d = ParseConfigText(c.text, "settings");
        EXPECT_EQ(d.args, c.args) << "line \"" << c.text << "\"";
        if (c.warning) {
            // The size is asserted first because the next checks index warnings[0], which an empty
            // vector does not have.
            ASSERT_EQ(d.warnings.size(), 1u) << "line \"" << c.text << "\"";
            EXPECT_NE(d.warnings[0].find(c.warning), std::string::npos) << d.warnings[0];
            // rfind with start position 0 can match only at the very beginning, so this asks
            // whether the warning starts with the file name and line.
            EXPECT_EQ(d.warnings[0].rfind("settings:1: ", 0), 0u) << d.warnings[0];
        } else {
            // The message is built only when the check fails, and then there is at least one
            // warning to read.
            EXPECT_TRUE(d.warnings.empty()) << "line \"" << c.text << "\": " << d.warnings[0];
        }
    }
}

TEST(ConfigFile, BadLinesAreLeftOutAndTheRestKeptInOrderWithTheirLineNumbers) {
    ConfigDefaults d = ParseConfigText("# vishost\nfps = 30\nscale = 9\n\nscale = 2\ncapture = mic\nbogus = 1\n",
                                       "/home/u/.config/vishost/config");
    EXPECT_EQ(d.args, (std::vector<std::string>{"--fps=30", "--scale=2"}));
    // The capture source travels in its own field and not in args, because a file may name the
    // source but not switch capturing on.
    EXPECT_EQ(d.capturesource, "mic");
    ASSERT_EQ(d.warnings.size(), 2u);
    EXPECT_EQ(d.warnings[0].rfind("/home/u/.config/vishost/config:3: ", 0), 0u) << d.warnings[0];
    EXPECT_EQ(d.warnings[1].rfind("/home/u/.config/vishost/config:7: ", 0), 0u) << d.warnings[1];
}

TEST(ConfigFile, AFileOfGarbageGivesTenWarningsAndACount) {
    std::string text;
    // Each of the 25 lines lacks an equals sign and is bad. The hex escape ends at the P, which is
    // not a hex digit, so every line begins with a byte outside ASCII.
    for (int i = 0; i < 25; ++i) text += "\x89PNG garbage " + std::to_string(i) + "\n";
    ConfigDefaults d = ParseConfigText(text + "fps = 30\n", "picture.png");
    EXPECT_EQ(d.args, (std::vector<std::string>{"--fps=30"}));
    ASSERT_EQ(d.warnings.size(), 11u);
    EXPECT_EQ(d.warnings[9].rfind("picture.png:10: ", 0), 0u) << d.warnings[9];
    EXPECT_EQ(d.warnings[10], "picture.png: 15 more lines ignored");
}

TEST(ConfigFile, CaptureNamesTheSourceOnlyWhenTheCommandLineCapturesWithoutOne) {
    ConfigDefaults d = ParseConfigText("capture = mic\n", "c");
    // A source given on the command line wins over the file's, and without capture the file's
    // source is not copied at all.
    struct {
        bool capture;
        const char* given;
        const char* source;
    } cases[] = {{true, "", "mic"}, {true, "line-in", "line-in"}, {false, "", ""}};
    for (const auto& c : cases) {
        HostOptions o;
        o.capture = c.capture;
        o.capturesource = c.given;
        ApplyConfigAfterParse(d, o);
        EXPECT_EQ(o.capture, c.capture);
        EXPECT_EQ(o.capturesource, c.source);
    }
}

// Sets an environment variable for one scope (null: unset).
class ScopedEnv {
public:
    // The name is kept as a pointer, so it must outlive the object; the callers pass literals. The
    // old value is copied into a string because setenv and unsetenv may invalidate what getenv
    // returned. had_ tells a variable that was unset from one that was set but empty, so that each
    // is restored as it was.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old, had_ = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(ConfigFile, FoundThroughXdgConfigHomeThenHome) {
    struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {{"/x/conf", "/home/u", "/x/conf/vishost/config"},
                 {nullptr, "/home/u", "/home/u/.config/vishost/config"},
                 {"relative/conf", "/home/u", "/home/u/.config/vishost/config"},  // not absolute: ignored
                 {nullptr, nullptr, ""}};
    for (const auto& c : cases) {
        // Both variables are replaced inside the loop body and restored at its end, so no case
        // sees the values of the one before it. With neither set, the path is empty.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(DefaultConfigPath(), c.path);
    }
}

TEST(ConfigFile, SettingsOnTheCommandLineNamesAnotherFileWhichMustBeReadable) {
    std::string dir = hosttest::ScratchDir("config_file");
    std::string file = dir + "/mine";
    std::ofstream(file) << "fps = 24\n";
    // This folder is not created here, so the default settings file is absent and the settings of
    // whoever runs the tests cannot leak into the expected defaults.
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir + "/empty").c_str());
    struct {
        std::vector<std::string> args;
        bool ok;
        std::string path;
        std::vector<std::string> defaults;
    } cases[] = {
        {{"vishost", "--settings", file}, true, file, {"--fps=24"}},
        {{"vishost", "--settings=" + file, "song.flac"}, true, file, {"--fps=24"}},
        {{"vishost", "--settings", dir + "/missing"}, false, dir + "/missing", {}},
        {{"vishost", "--", "--settings", file}, true, dir + "/empty/vishost/config", {}},  // a song's name
        {{"vishost", "--fps", "30"}, true, dir + "/empty/vishost/config", {}},  // no default file yet
    };
    // The loop takes the cases by non-const reference because argv needs writable char pointers
    // into their strings. Those strings stay in the table, so the pointers hold through the call.
    for (auto& c : cases) {
        std::vector<char*> argv;
        for (std::string& a : c.args) argv.push_back(a.data());
        std::string path, error;
        ConfigDefaults d;
        // A named file that cannot be read is an error, but an absent default file is not: that
        // succeeds with no defaults. The path is reported in both cases, even on failure.
        EXPECT_EQ(ReadConfigDefaults(static_cast<int>(argv.size()), argv.data(), path, d, error), c.ok) << error;
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(d.args, c.defaults);
        if (!c.ok) {
            EXPECT_NE(error.find("cannot read the settings file " + c.path), std::string::npos) << error;
        }
    }
}

TEST(ConfigFile, TheWindowsPlaceReplacesItsLinesAndKeepsTheOthers) {
    std::string dir = hosttest::ScratchDir("config_file");
    WindowPlace placed{800, 600, true, 30, 40};
    // With the flag false, the position is not written and an existing window-position line is
    // kept, as the fourth case shows.
    WindowPlace unplaced{800, 600, false, 0, 0};
    struct {
        const char* before;  // null: no file yet
        WindowPlace place;
        const char* after;
    } cases[] = {
        {nullptr, placed, "window-size = 800x600\nwindow-position = 30,40\n"},
        {"# mine\nfps = 30\n", placed, "# mine\nfps = 30\nwindow-size = 800x600\nwindow-position = 30,40\n"},
        {"window-position = 1,2\nfps = 30\nwindow-size=10x10\nwindow-size = 5x5\n", placed,
         "window-position = 30,40\nfps = 30\nwindow-size = 800x600\n"},
        {"window-position = 1,2\n", unplaced, "window-position = 1,2\nwindow-size = 800x600\n"},
        {"fps = 30", placed, "fps = 30\nwindow-size = 800x600\nwindow-position = 30,40\n"},  // no final newline
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own folder. In the case without a file the folders are not made here
        // either, so the save has to create them.
        std::string path = dir + "/case" + std::to_string(n++) + "/vishost/config";
        if (c.before) {
            std::filesystem::create_directories(path.substr(0, path.rfind('/')));
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before the save reads it.
            std::ofstream(path) << c.before;
        }
        std::string error;
        ASSERT_TRUE(SaveWindowPlace(path, c.place, error)) << error;
        // A key already present is replaced where it stands, and a repeated one is dropped: of
        // window-size 10x10 and 5x5, one line with 800x600 remains. Missing keys are appended,
        // after a newline if the last line had none.
        EXPECT_EQ(hosttest::ReadFile(path), c.after) << "from \"" << (c.before ? c.before : "(no file)") << "\"";
        EXPECT_TRUE(ParseConfigText(hosttest::ReadFile(path), path).warnings.empty()) << "it reads back";
    }
}

TEST(ConfigFile, TheWindowsPlaceKeepsTheFilesModeAndLinkAndLeavesAReadOnlyFile) {
    namespace fs = std::filesystem;
    std::string dir = hosttest::ScratchDir("config_file");
    WindowPlace place{800, 600, true, 30, 40};
    // The table below holds pointers into this string, so it must outlive the table and stay
    // unchanged.
    const std::string expected = "fps = 30\nwindow-size = 800x600\nwindow-position = 30,40\n";
    struct {
        const char* name;
        fs::perms mode;
        bool link;
        const char* after;  // the file's text afterwards
    } cases[] = {
        {"private", fs::perms::owner_read | fs::perms::owner_write, false, expected.c_str()},
        {"linked", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true, expected.c_str()},
        {"readonly", fs::perms::owner_read | fs::perms::group_read, false, "fps = 30\n"},
    };
    for (const auto& c : cases) {
        std::string file = dir + "/" + c.name, path = file;
        // The text is written before the mode is set, since the read-only case could not be
        // written afterwards.
        std::ofstream(file) << "fps = 30\n";
        fs::permissions(file, c.mode);
        // The assignment inside the call makes path the link's name, while file goes on naming the
        // target. Without a link both are the same.
        if (c.link) fs::create_symlink(file, path = dir + "/" + c.name + ".link");
        std::string error;
        // The read-only file also expects success: leaving it alone is not reported as an error.
        ASSERT_TRUE(SaveWindowPlace(path, place, error)) << c.name << ": " << error;
        EXPECT_EQ(hosttest::ReadFile(file), c.after) << c.name;
        EXPECT_EQ(fs::status(file).permissions(), c.mode) << c.name;
        // Replacing the link itself with a new file would give the right text through path but
        // break the link, which this check and the reading of the target catch.
        EXPECT_EQ(fs::is_symlink(path), c.link) << c.name;
        // Gives the owner write access back, so that a later run can write the same name again.
        fs::permissions(file, fs::perms::owner_all);
    }
    // No file with ".new-" in its name may remain in the folder after the saves, including the one
    // that left its file unchanged.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".new-"), std::string::npos) << "left behind: " << entry.path();
}

TEST(ConfigFile, VishostTakesItsDefaultsFromTheFileAndTheCommandLineOverridesThem) {
    std::string dir = hosttest::ScratchDir("config_file");
    std::string plugin = hosttest::CopyOndrel(dir);
    std::string file = dir + "/settings";
    std::ofstream(file) << "plugin = " << dir << "/none.so\nfps = many\n";
    std::vector<std::string> env{"DISPLAY", "WAYLAND_DISPLAY"};
    hosttest::ChildResult fromfile = hosttest::RunChild(dir, {"--settings", file, "--still", "1:a.png"}, env);
    EXPECT_EQ(fromfile.status, 1) << "the file's plug-in is used: " << fromfile.err;
    EXPECT_NE(fromfile.err.find("cannot load plug-in " + dir + "/none.so"), std::string::npos) << fromfile.err;
    EXPECT_NE(fromfile.err.find(file + ":2: --fps needs"), std::string::npos) << fromfile.err;

    // The same settings file with --plugin added now succeeds, which shows that the command line
    // replaced the missing plug-in before anything tried to load it.
    hosttest::ChildResult overridden =
        hosttest::RunChild(dir, {"--settings", file, "--plugin", plugin, "--still", "1:a.png"}, env);
    EXPECT_EQ(overridden.status, 0) << overridden.err;
    EXPECT_NE(overridden.err.find(file + ":2: --fps needs"), std::string::npos) << "the bad line is named";

    // The default file is $XDG_CONFIG_HOME/vishost/config.
    std::filesystem::create_directories(dir + "/xdg/vishost");
    std::ofstream(dir + "/xdg/vishost/config") << "plugin = " << dir << "/other.so\n";
    // From here on the child looks for its default file under this folder. The next run passes no
    // --settings, so the name other.so can come only from there.
    env.push_back("XDG_CONFIG_HOME=" + dir + "/xdg");
    hosttest::ChildResult fromdefault = hosttest::RunChild(dir, {"--still", "1:a.png"}, env);
    EXPECT_NE(fromdefault.err.find("cannot load plug-in " + dir + "/other.so"), std::string::npos) << fromdefault.err;

    hosttest::ChildResult missing = hosttest::RunChild(dir, {"--settings", dir + "/nothing", "--list"}, env);
    // A named settings file that cannot be read ends the run with status 2, apart from the 1 of a
    // plug-in that fails to load.
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the settings file " + dir + "/nothing"), std::string::npos) << missing.err;
}

}  // namespace
