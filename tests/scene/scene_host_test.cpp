// The real plug-in run by vishost as a child process, from a folder of its
// own: the settings file Quit writes (and leaves alone when it is read-only),
// and the set-up's fatal errors (the message shown, Init answering 1, no
// Quit). Child processes are run with the host tests' helpers.
#include <algorithm>
#include <fstream>

#include "../host/host_child.h"
#include "scene_support.h"

namespace {

using hosttest::ChildResult;

// A scratch folder with the plug-in and its data files, less `without`.
std::string PluginFolder(const std::string& without = "") {
    const std::string dir = hosttest::ScratchDir("scene");
    EXPECT_NE(hosttest::CopyOndrel(dir), "");
    if (!without.empty()) std::remove((dir + "/" + without).c_str());
    return dir;
}

ChildResult Host(const std::string& dir, int frames, std::vector<std::string> extra = {},
                 const std::vector<std::string>& env = {}) {
    std::vector<std::string> args{"--verbose", "--plugin", dir + "/vis_ondrel.so", "--headless", "--no-delay", "--frames",
                                  std::to_string(frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    return hosttest::RunChild(dir, args, env);
}

TEST(SceneHost, QuitWritesTheSettingsFileBesideThePlugin) {
    const std::string dir = PluginFolder();
    const ChildResult r = Host(dir, 5, {"--move-at", "2:120,80"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames: 5"), std::string::npos) << r.out;
    const std::string ini = hosttest::ReadFile(dir + "/plugin.ini");
    EXPECT_NE(ini.find("[3Dfx Ondrel]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Screen_x=120"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Screen_y=80"), std::string::npos) << ini;
}

// A read-only settings file (refused to root as well, as on Windows) is read
// but not written: Quit ends quietly, without a message box, and the file
// keeps its bytes and mode; nothing is left beside it.
TEST(SceneHost, QuitLeavesAReadOnlySettingsFileAsItIs) {
    const std::string dir = PluginFolder(), ini = dir + "/plugin.ini";
    const std::string kept = "[Other Vis]\r\nmode=2\r\n[3Dfx Ondrel]\r\nScreen_x=70\r\nScreen_y=60\r\n";
    std::ofstream(ini, std::ios::binary) << kept;
    chmod(ini.c_str(), 0444);
    const ChildResult r = Host(dir, 5, {"--move-at", "2:120,80"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames: 5"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(": "), std::string::npos) << "no message box (\"caption: text\"), no error: " << r.err;
    EXPECT_EQ(hosttest::ReadFile(ini), kept);
    struct stat st{};
    stat(ini.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    for (const auto& e : scene_test::fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        EXPECT_TRUE(name.find("plugin.ini") != 0 || name == "plugin.ini") << name << " is left beside it";
    }
}

// A plug-in folder that takes no new files (an installed copy) keeps the
// settings in $XDG_CONFIG_HOME/vis_ondrel, made 0700, and the next start reads
// them from there; nothing is written into the plug-in's folder. Root writes
// anywhere, so as root vishost runs without the capabilities that let it.
TEST(SceneHost, AnUnwritablePluginFolderKeepsTheSettingsUnderXdgConfigHome) {
    const std::string dir = PluginFolder(), config = dir + "/config";
    mkdir(config.c_str(), 0755);
    // The child's output files are made before the folder is closed.
    std::ofstream(dir + "/child.stdout").flush();
    std::ofstream(dir + "/child.stderr").flush();
    std::vector<std::string> before;
    for (const auto& e : scene_test::fs::directory_iterator(dir)) before.push_back(e.path().filename());
    chmod(dir.c_str(), 0555);
    const bool root = geteuid() == 0;
    const std::string program = root ? "/usr/bin/setpriv" : std::string(BX_BIN_DIR) + "/vishost";
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--verbose", "--plugin", dir + "/vis_ondrel.so", "--headless", "--no-delay",
                                      "--frames", "4"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (root)
            args.insert(args.begin(),
                        {"--bounding-set=-dac_override,-dac_read_search", "--", std::string(BX_BIN_DIR) + "/vishost"});
        return hosttest::RunChild(dir, args, {"XDG_CONFIG_HOME=" + config, "HOME=" + config}, program);
    };
    const ChildResult first = run({"--move-at", "2:130,70"});
    const ChildResult second = run({});  // no move: Quit writes back what Init read
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    const std::string ini = hosttest::ReadFile(config + "/vis_ondrel/plugin.ini");
    EXPECT_NE(ini.find("Screen_x=130"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Screen_y=70"), std::string::npos) << ini;
    struct stat st{};
    stat((config + "/vis_ondrel").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    std::vector<std::string> after;
    for (const auto& e : scene_test::fs::directory_iterator(dir)) after.push_back(e.path().filename());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "nothing new in the plug-in's folder";
}

// A fatal set-up error shows its message, then Init answers 1 and the host
// goes on (vishost then ends with 1 itself): the plug-in never ends it.
TEST(SceneHost, SetUpErrorsShowTheirMessageAndInitFails) {
    struct Case {
        const char* name;
        const char* without;   // data file left out of the folder
        const char* env;       // board configuration
        const char* garbage;   // data file replaced by a text file
        const char* message;
    } cases[] = {
        {"no walls", "walls.bxo", nullptr, nullptr, "Cannot find the walls.bxo file"},
        {"no ondrel", "ondrel.bxo", nullptr, nullptr, "Cannot find the ondrel.bxo file"},
        {"walls not a model", nullptr, nullptr, "walls.bxo", "Cannot find the walls.bxo file"},
        {"mode refused", nullptr, "GH_REFUSE_WINOPEN=1", nullptr, "Cannot set video mode"},
        {"no board", nullptr, "GH_BOARD=0", nullptr, "No 3Dfx accelerator was found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = PluginFolder(c.without ? c.without : "");
        if (c.garbage) std::ofstream(dir + "/" + c.garbage) << "not a model file\n";
        std::vector<std::string> env;
        if (c.env) env.push_back(c.env);
        const ChildResult r = Host(dir, 3, {}, env);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(std::string("Error: ") + c.message + "\nvishost: Init of module 0 failed (1)\n"),
                  std::string::npos)
            << "the message, then Init returns 1: " << r.err;
        EXPECT_EQ(r.out.find("quit: called"), std::string::npos) << "no Quit after a failed Init: " << r.out;
        EXPECT_FALSE(scene_test::fs::exists(dir + "/plugin.ini")) << "no Quit, so no settings written";
    }
}

// --verbose shows the engine's log lines that say what is wrong with a
// damaged model file: one cut in half loads what is left, one whose first
// chunk is wrong keeps the fixed message of a missing file.
TEST(SceneHost, VerboseShowsWhatIsWrongWithADamagedModelFile) {
    std::string dir = PluginFolder();
    const std::string model = hosttest::ReadFile(dir + "/ondrel.bxo");
    ASSERT_GT(model.size(), 100u);
    std::ofstream(dir + "/ondrel.bxo", std::ios::binary | std::ios::trunc) << model.substr(0, model.size() / 2);
    ChildResult r = Host(dir, 3);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ondrel.bxo (damaged model file: truncated at byte " + std::to_string(model.size() / 2) +
                         " of the " + std::to_string(model.size()) + " bytes its file chunk gives)\n"),
              std::string::npos)
        << r.err;

    dir = PluginFolder();
    std::string flipped = model;
    flipped[0] = static_cast<char>(flipped[0] ^ 0x01);
    std::ofstream(dir + "/ondrel.bxo", std::ios::binary | std::ios::trunc) << flipped;
    r = Host(dir, 3);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("ondrel.bxo (damaged model file: bad header: the first chunk's id is 0x0302, not 0x0303)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Error: Cannot find the ondrel.bxo file\n"), std::string::npos) << r.err;

    r = hosttest::RunChild(dir, {"--plugin", dir + "/vis_ondrel.so", "--headless", "--no-delay", "--frames", "3"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << "the log only with --verbose: " << r.err;
}

}  // namespace
