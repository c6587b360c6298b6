// Tests of where the plug-in keeps plugin.ini: beside the module when its
// folder takes files, else in the host's settings folder (the answer to
// IPC_GETINIDIRECTORY), else under $XDG_CONFIG_HOME or $HOME/.config, made
// 0700; and of the order the position is read in (the chosen file, then the
// one beside the module). The choices run in a child process, as nobody when
// the test runs as root (root may write any folder), in a scratch tree under
// /tmp that nobody can reach; the tree is removed afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "win32_host.h"

namespace {

namespace fs = std::filesystem;

// Checks the choice of settings file against real folders whose modes decide what can be written.
// The fixture builds the tree, and Choose forks a child that changes its user and environment,
// asks for the path and sends it back through a pipe, so the test process keeps its own rights and
// variables. The table test compares each answer and then looks at the folders for modes and
// leftovers. The remaining tests run in this process: one reads two small files into ScreenX and
// ScreenY, the other asks a fake host window that replies with g_answer.
constexpr uid_t kNobody = 65534;

// The mask drops the file type and keeps the permission, set-id and sticky bits. For a path that
// is not there the zeroed record gives 0, which matches no expected mode.
unsigned ModeOf(const std::string& path) {
    struct stat st{};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class SettingsLocation : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char name[] = "/tmp/vis_ondrel_settings_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        // mkdtemp makes the folder 0700; without this the child running as nobody could not pass
        // through it to any folder below.
        chmod(root_.c_str(), 0755);
        for (const char* open : {"plugins", "winamp", "config", "home"}) Folder(open, 0777);
        Folder("installed", 0555);
        Folder("marked", 0777);
        // The presence of this file marks the folder as an installed copy, which is passed over
        // although its mode lets anyone write.
        std::ofstream(root_ + "/marked/vis_ondrel.installed") << "installed copy\n";
        Folder("closed-winamp", 0555);
    }
    void TearDown() override {
        // The error_code form does not throw, so a failed removal cannot fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void Folder(const std::string& name, mode_t mode) {
        mkdir((root_ + "/" + name).c_str(), 0700);
        // mkdir's mode is reduced by the umask, so the exact mode is set separately.
        chmod((root_ + "/" + name).c_str(), mode);
    }
    // ChooseSettingsPath in a child (as nobody when root) with the environment
    // variables given ("NAME=value"; "NAME" unsets it); "" when it failed.
    std::string Choose(const std::string& module, const char* host, const std::vector<std::string>& env) {
        int out[2];
        if (pipe(out) != 0) return "";
        const pid_t child = fork();
        if (child == 0) {
            close(out[0]);
            // The group changes first, since the process has no right to change it once it has
            // given up root. If either step fails the child stops, because root could write to the
            // 0555 folders and the answers would mean nothing.
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(1);
            for (const std::string& kv : env) {
                const std::size_t eq = kv.find('=');
                // An entry without an equals sign removes the variable, which differs from setting
                // it to an empty value.
                if (eq == std::string::npos)
                    unsetenv(kv.c_str());
                else
                    setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
            }
            char path[MAX_PATH];
            // _exit ends the child without running the test framework's exit handlers or flushing
            // output buffers copied from the parent.
            if (!ChooseSettingsPath(module.c_str(), host, path, sizeof path)) _exit(1);
            const ssize_t n = write(out[1], path, std::strlen(path));
            _exit(n == static_cast<ssize_t>(std::strlen(path)) ? 0 : 1);
        }
        // The parent's copy of the write end must close before the loop below, or read would never
        // report the end of the data.
        close(out[1]);
        std::string chosen;
        char buf[512];
        // Collects the path in as many pieces as the pipe delivers and stops when the child's exit
        // closes the other end.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) chosen.append(buf, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // Output counts only after a clean exit. The last row of the table expects the empty
        // answer that a refused choice gives.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? chosen : "";
    }
    std::string root_;
};

TEST_F(SettingsLocation, EachBranchOfTheRule) {
    const std::string r = root_;
    const std::string xdg = "XDG_CONFIG_HOME=" + r + "/config", home = "HOME=" + r + "/home";
    struct Case {
        const char* what;
        std::string module;
        std::string host;  // "" for no answer
        std::vector<std::string> env;
        std::string chosen;
    } cases[] = {
        {"a writable folder keeps it beside the module, whatever else is named", r + "/plugins/vis_ondrel.so",
         r + "/winamp", {xdg, home}, r + "/plugins/plugin.ini"},
        {"a read-only folder and a host that names its folder", r + "/installed/vis_ondrel.so", r + "/winamp",
         {xdg, home}, r + "/winamp/plugin.ini"},
        {"the host's folder with a separator at its end", r + "/installed/vis_ondrel.so", r + "/winamp/",
         {xdg, home}, r + "/winamp/plugin.ini"},
        {"a read-only folder, no host answer, XDG_CONFIG_HOME set", r + "/installed/vis_ondrel.so", "",
         {xdg, home}, r + "/config/vis_ondrel/plugin.ini"},
        {"a host folder that cannot be written either", r + "/installed/vis_ondrel.so", r + "/closed-winamp",
         {xdg, home}, r + "/config/vis_ondrel/plugin.ini"},
        {"XDG_CONFIG_HOME unset: $HOME/.config", r + "/installed/vis_ondrel.so", "", {"XDG_CONFIG_HOME", home},
         r + "/home/.config/vis_ondrel/plugin.ini"},
        {"a relative XDG_CONFIG_HOME is ignored", r + "/installed/vis_ondrel.so", "", {"XDG_CONFIG_HOME=rel", home},
         r + "/home/.config/vis_ondrel/plugin.ini"},
        {"nowhere else to go: beside the module all the same", r + "/installed/vis_ondrel.so", "",
         {"XDG_CONFIG_HOME", "HOME"}, r + "/installed/plugin.ini"},
        {"an installed copy's folder is passed over even when it takes files", r + "/marked/vis_ondrel.so", "",
         {xdg, home}, r + "/config/vis_ondrel/plugin.ini"},
        {"an installed copy with nowhere else to go keeps no settings", r + "/marked/vis_ondrel.so", "",
         {"XDG_CONFIG_HOME", "HOME"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Clears what an earlier row made, so the modes checked below belong to folders created by
        // this row.
        fs::remove_all(r + "/config/vis_ondrel", ignored);
        fs::remove_all(r + "/home/.config", ignored);
        // An empty host entry becomes a null pointer, which stands for a host that gave no answer.
        EXPECT_EQ(Choose(c.module, c.host.empty() ? nullptr : c.host.c_str(), c.env), c.chosen);
        // For an empty path rfind finds nothing, the folder is empty too and the mode checks are
        // skipped. A path under home/.config/vis_ondrel gets both checks, one under
        // config/vis_ondrel only the first.
        const std::string folder = c.chosen.substr(0, c.chosen.rfind('/'));
        if (fs::path(folder).filename() == "vis_ondrel") {
            EXPECT_EQ(ModeOf(folder), 0700u) << "the settings folder is the user's alone";
            if (fs::path(folder).parent_path().filename() == ".config") {
                EXPECT_EQ(ModeOf(r + "/home/.config"), 0700u) << "and so is a .config it made";
            }
        }
        // Trying whether a folder takes files may create something in it, so the folder must hold
        // no entries afterwards, even when it was chosen.
        EXPECT_EQ(std::distance(fs::directory_iterator(r + "/plugins"), fs::directory_iterator()), 0)
            << "the folders are only tried: nothing is left in them";
        EXPECT_EQ(std::distance(fs::directory_iterator(r + "/winamp"), fs::directory_iterator()), 0);
    }
    EXPECT_EQ(ModeOf(r + "/config"), 0777u) << "a folder that was there keeps its mode";
}

TEST(SettingsFiles, TheChosenFileIsReadFirstThenTheOneBesideTheModule) {
    const std::string dir = std::string(BX_TEST_TMP) + "/shell_settings_" + std::to_string(getpid());
    fs::create_directories(dir);
    const std::string chosen = dir + "/chosen.ini", beside = dir + "/beside.ini";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read. Only Screen_x is given here, which forces Screen_y to come from the other
    // file.
    std::ofstream(chosen) << "[3Dfx Ondrel]\r\nScreen_x=300\r\n";
    std::ofstream(beside) << "[3Dfx Ondrel]\r\nScreen_x=10\r\nScreen_y=20\r\n";
    ScreenX = ScreenY = 50;
    ReadSettingsFiles("3Dfx Ondrel", chosen.c_str(), beside.c_str());
    EXPECT_EQ(ScreenX, 300) << "from the chosen file";
    EXPECT_EQ(ScreenY, 20) << "the chosen file lacks it: from the one beside the module";
    // Reset so that values left by the first read cannot pass for values found under the other
    // section name.
    ScreenX = ScreenY = 50;
    ReadSettingsFiles("Other", chosen.c_str(), beside.c_str());
    EXPECT_EQ(ScreenX, 50);
    EXPECT_EQ(ScreenY, 50) << "in neither: the current value";
    // The same path serves as both files, as happens when the choice falls beside the module.
    ReadSettingsFiles("3Dfx Ondrel", beside.c_str(), beside.c_str());
    EXPECT_EQ(ScreenX, 10);
    fs::remove_all(dir);
}

// Set before each question; a string it points to must stay alive while the question is asked.
const char* g_answer = nullptr;

LRESULT CALLBACK WinampProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Returns the pointer itself, as the host does for a request within one process. Other
    // messages get the default treatment, so a wrongly formed request would yield no folder.
    if (msg == WM_USER && wParam == 0 && lParam == 335) return reinterpret_cast<LRESULT>(g_answer);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(SettingsFiles, TheHostNamesItsFolderOrNothing) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WinampProc;
    wc.lpszClassName = "Winamp v1.x";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND winamp = CreateWindowExA(0, "Winamp v1.x", "Winamp", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(winamp, nullptr);
    const unsigned failures = Win32Host_CheckFailures();
    char folder[MAX_PATH];
    g_answer = "C:\\Users\\me\\AppData\\Roaming\\Winamp";
    EXPECT_TRUE(HostSettingsFolder(winamp, folder, sizeof folder));
    EXPECT_STREQ(folder, g_answer);
    g_answer = nullptr;
    EXPECT_FALSE(HostSettingsFolder(winamp, folder, sizeof folder)) << "an older Winamp answers 0";
    // A refusal empties the buffer, so the folder from the earlier answer does not linger in it.
    EXPECT_STREQ(folder, "");
    // Address 1 cannot be read, so the answer has to be rejected by its value before anything
    // follows the pointer.
    g_answer = reinterpret_cast<const char*>(1);
    EXPECT_FALSE(HostSettingsFolder(winamp, folder, sizeof folder)) << "or a small number";
    g_answer = "";
    EXPECT_FALSE(HostSettingsFolder(winamp, folder, sizeof folder)) << "or an empty name";
    // MAX_PATH characters need one more byte for the terminator than the buffer has, the smallest
    // length that does not fit.
    const std::string tooLong(MAX_PATH, 'x');
    g_answer = tooLong.c_str();
    EXPECT_FALSE(HostSettingsFolder(winamp, folder, sizeof folder)) << "a name that does not fit is not cut";
    // From here the handle is stale. Sending to it would raise the failure count, so the equal
    // count below shows that the window is checked first.
    DestroyWindow(winamp);
    EXPECT_FALSE(HostSettingsFolder(winamp, folder, sizeof folder)) << "a host window that is gone";
    EXPECT_FALSE(HostSettingsFolder(nullptr, folder, sizeof folder));
    EXPECT_EQ(Win32Host_CheckFailures(), failures) << "the host is asked only while its window is there";
    UnregisterClassA("Winamp v1.x", nullptr);
}

}  // namespace
