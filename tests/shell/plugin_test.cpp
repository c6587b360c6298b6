// In-process tests of the plug-in's host interface: the records, getModule,
// Config, Init's window (class, owner, position, client area 288 x 256 for any
// frame), the window procedure (moves, Escape, key releases), Init's failure
// paths and Quit after Escape. The module handle given here names no file, so
// these runs use no settings file; the settings are tested through vishost.
// Init sets the scene up, which loads its model files from the current
// directory when the start path is empty: the tests run in the build's bin
// folder, where the build writes them.
#include <gtest/gtest.h>

#include <unistd.h>

#include "device/bx_device.h"
#include "glide_host.h"
#include "plugin.h"
#include "win32_host.h"
#include "world/bx_status.h"

#include <string>
#include <vector>

namespace {

// Drives the plug-in through the module record winampVisGetHeader hands out, inside a small fake
// host: a parent window that keeps the key releases it receives and a message box hook that keeps
// the boxes. The fixture builds both before a test and empties the two global lists, so a test
// sees only what its own calls added. Tests that open the window pair Init with Quit, because the
// window and its position in ScreenX and ScreenY are process-wide state that the next test would
// inherit. Posted messages reach a window procedure only through Pump, while Drain discards them.
// The SettingsPath tests at the end need none of this and call the path function directly.
struct Box {
    HWND owner;
    std::string text, caption;
    UINT type;
};
// Kept in call order. A test that provokes a second box clears the list first, so a size of 1
// proves that the step under test showed exactly one.
std::vector<Box> g_boxes;

// Copies text and caption into strings, so a test can still read them after the call that showed
// the box has returned and its buffers are gone.
void RecordBox(HWND owner, const char* text, const char* caption, UINT type, void*) {
    g_boxes.push_back({owner, text, caption, type});
}

std::vector<MSG> g_parent_messages;

// Recording does not consume the message, which still goes on to DefWindowProcA. Time and point
// are stored as zero; the tests compare only the window message's own parameters.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYUP) g_parent_messages.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A module handle that is no module: GetModuleFileNameA fails on it.
HINSTANCE const kNoFile = reinterpret_cast<HINSTANCE>(0x10);

// Takes messages off the queue without dispatching them, so a WM_QUIT or key left by one test
// cannot end or disturb the next test's Pump.
void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Dispatches pending messages; returns true when WM_QUIT came (with its code).
bool Pump(int* quitcode = nullptr) {
    MSG m;
    // The bound of 100 keeps a procedure that goes on producing messages from hanging the test.
    // Reaching it returns false, just as an empty queue does.
    for (int i = 0; i < 100 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_QUIT) {
            // Written only when WM_QUIT arrives. Callers start from -1, so a real exit code of 0
            // can be told from no quit at all.
            if (quitcode) *quitcode = static_cast<int>(m.wParam);
            return true;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return false;
}

// The header and module records live longer than a test, so SetUp writes the host's fields again
// each time, and TearDown puts back the hook and the frame metrics that a test may have changed.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(BX_BIN_DIR), 0) << "the model files are in " << BX_BIN_DIR;
        Drain();
        g_boxes.clear();
        g_parent_messages.clear();
        Win32Host_SetMessageBoxHook(RecordBox, nullptr);
        Win32Host_GetFrameMetrics(&metrics_);
        // The window procedure stores every move here and Init opens at these values, so without
        // the reset a test would start wherever the last one left its window.
        ScreenX = ScreenY = 50;
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "TestHost";
        ASSERT_NE(RegisterClassA(&wc), 0);
        parent_ = CreateWindowExA(0, "TestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        header_ = winampVisGetHeader();
        module_ = header_->getModule(0);
        // Set for each test because one test leaves the handle of a destroyed window here.
        module_->hwndParent = parent_;
        module_->hDllInstance = kNoFile;
    }
    void TearDown() override {
        // The window goes before its class: UnregisterClassA fails while a window of that class
        // exists.
        DestroyWindow(parent_);
        UnregisterClassA("TestHost", nullptr);
        Win32Host_SetMessageBoxHook(nullptr, nullptr);
        Win32Host_SetFrameMetrics(&metrics_);
        Drain();
    }
    // Looks the window up by class and title, independently of the PluginWindow global, and gives
    // null when none is open.
    HWND PluginWindowNow() { return FindWindowA(PLUGIN_WINDOW_CLASS, "3Dfx Ondrel"); }

    Win32HostFrameMetrics metrics_{};
    HWND parent_ = nullptr;
    winampVisHeader* header_ = nullptr;
    winampVisModule* module_ = nullptr;
};

TEST_F(PluginTest, HeaderAndModuleRecords) {
    EXPECT_EQ(header_->version, 0x101);
    EXPECT_STREQ(header_->description, "Brelvix 3Dfx Ondrel");
    ASSERT_NE(module_, nullptr);
    EXPECT_STREQ(module_->description, "3Dfx Ondrel");
    EXPECT_EQ(module_->latencyMs, 25);
    EXPECT_EQ(module_->delayMs, 25);
    EXPECT_EQ(module_->spectrumNch, 2);
    EXPECT_EQ(module_->waveformNch, 0);
    EXPECT_EQ(module_->userData, nullptr);
    EXPECT_TRUE(module_->Config && module_->Init && module_->Render && module_->Quit);
    // A host counts up from 0 until it gets null, so index 1 must already end the list; -1 and
    // 1000 check the lookup at both ends.
    for (int index : {1, 2, -1, 1000}) EXPECT_EQ(header_->getModule(index), nullptr) << "index " << index;
    EXPECT_EQ(header_->getModule(0), module_) << "one record for the life of the module";
}

// Runs without Init: the box takes its owner from the module record alone, so a host may open the
// configuration before it starts the plug-in.
TEST_F(PluginTest, ConfigShowsTheAboutBoxOwnedByTheHost) {
    module_->Config(module_);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].owner, parent_);
    EXPECT_EQ(g_boxes[0].caption, "Configuration");
    EXPECT_EQ(g_boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_NE(g_boxes[0].text.find('\n'), std::string::npos) << "two lines";
    EXPECT_EQ(PluginWindowNow(), nullptr) << "Config opens nothing";
}

// Init has to work out the outer size from the frame metrics in force at that moment. A fixed
// outer size could give the right client area for one of the four frames but not for the others.
TEST_F(PluginTest, InitOpensTheToolWindowWithA288By256ClientForAnyFrame) {
    for (Win32HostFrameMetrics m : {Win32HostFrameMetrics{0, 0, 0}, Win32HostFrameMetrics{3, 20, 16},
                                    Win32HostFrameMetrics{8, 31, 24}, Win32HostFrameMetrics{40, 70, 60}}) {
        Win32Host_SetFrameMetrics(&m);
        ScreenX = 50;
        ScreenY = 50;
        ASSERT_EQ(module_->Init(module_), 0);
        HWND w = PluginWindowNow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w, PluginWindow);
        RECT client, outer;
        GetClientRect(w, &client);
        GetWindowRect(w, &outer);
        EXPECT_EQ(client.right, 288) << "border " << m.border << ", tool caption " << m.toolcaption;
        EXPECT_EQ(client.bottom, 256) << "border " << m.border << ", tool caption " << m.toolcaption;
        EXPECT_EQ(outer.left, 50);
        EXPECT_EQ(outer.top, 50);
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_EQ(GetWindow(w, GW_OWNER), parent_);
        EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE), WS_EX_APPWINDOW | WS_EX_TOOLWINDOW);
        // The module pointer is narrowed to LONG, the type GetWindowLongA returns, so both sides
        // are cut alike where pointers are wider.
        EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), static_cast<LONG>(reinterpret_cast<LONG_PTR>(module_)));
        EXPECT_EQ(module_->Render(module_), 0);
        module_->Quit(module_);
        // The window must be gone before the next pass, which changes the metrics and starts again
        // in the same process.
        EXPECT_FALSE(IsWindow(w));
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PluginTest, MovesUpdateTheStoredPositionAtOnce) {
    ScreenX = -200;
    ScreenY = 900;
    ASSERT_EQ(module_->Init(module_), 0);
    RECT outer;
    GetWindowRect(PluginWindow, &outer);
    EXPECT_EQ(outer.left, -200) << "the window opens at the stored position";
    EXPECT_EQ(outer.top, 900);
    // SWP_NOSIZE makes the zero width and height ignored. No Pump follows, so the checks below
    // hold only if the position is stored during the call itself.
    SetWindowPos(PluginWindow, nullptr, 321, 123, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(ScreenX, 321);
    EXPECT_EQ(ScreenY, 123);
    // Moves and resizes in one call, with negative coordinates that must keep their sign: read as
    // an unsigned 16-bit value, -5 would come back as 65531.
    MoveWindow(PluginWindow, -5, -6, 10, 10, TRUE);
    EXPECT_EQ(ScreenX, -5);
    EXPECT_EQ(ScreenY, -6);
    module_->Quit(module_);
}

TEST_F(PluginTest, EscapeClosesTheWindowAndPostsQuitZeroOtherKeysDoNot) {
    ASSERT_EQ(module_->Init(module_), 0);
    // Keeps its own copy of the handle, so IsWindow can be asked about this window after it has
    // closed.
    HWND w = PluginWindow;
    PostMessageA(w, WM_KEYDOWN, 'A', 1);
    int code = -1;
    EXPECT_FALSE(Pump(&code));
    EXPECT_TRUE(IsWindow(w)) << "other keys go to DefWindowProcA and close nothing";

    // Moves away from the starting 50, 50 before closing, so the values checked at the end can
    // only come from this move.
    SetWindowPos(w, nullptr, 77, 88, 0, 0, SWP_NOSIZE);
    PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(Pump(&code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(w));
    // Read after Escape has closed the window, so a rise in the count can only come from the Quit
    // call that follows.
    unsigned checks = Win32Host_CheckFailures();
    module_->Quit(module_);
    EXPECT_EQ(Win32Host_CheckFailures(), checks) << "Quit after Escape misuses nothing";
    EXPECT_EQ(ScreenX, 77) << "the last position survives the window";
    EXPECT_EQ(ScreenY, 88);
    EXPECT_EQ(module_->Init(module_), 0) << "the class was unregistered, so Init works again";
    module_->Quit(module_);
}

// The queue keeps posting order, so entries 0, 1 and 2 are A, space and Escape. Escape closes the
// window on key down only; its release is passed on like the others.
TEST_F(PluginTest, EveryKeyReleaseIsForwardedToTheHostWindow) {
    ASSERT_EQ(module_->Init(module_), 0);
    for (WPARAM vk : {WPARAM{'A'}, WPARAM{VK_SPACE}, WPARAM{VK_ESCAPE}})
        PostMessageA(PluginWindow, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    // Runs until the queue is empty, so the releases arrive whether the plug-in sends or posts
    // them to its parent.
    Pump();
    ASSERT_EQ(g_parent_messages.size(), 3u);
    EXPECT_EQ(g_parent_messages[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(g_parent_messages[2].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(g_parent_messages[1].lParam, static_cast<LPARAM>(0xC0000001u));
    EXPECT_EQ(SendMessageA(PluginWindow, WM_ERASEBKGND, 0, 0), 0);
    EXPECT_EQ(SendMessageA(PluginWindow, WM_PAINT, 0, 0), 0);
    module_->Quit(module_);
}

// Provokes the two failures in the order Init meets them: first registration, then, with the class
// name free again, window creation.
TEST_F(PluginTest, InitFailsWithItsBoxesWhenTheClassOrWindowCannotBeMade) {
    WNDCLASSA taken{};
    taken.lpfnWndProc = ParentProc;
    // Registered under the handle Init itself uses, so its own registration collides with this
    // one.
    taken.hInstance = kNoFile;
    taken.lpszClassName = PLUGIN_WINDOW_CLASS;
    ASSERT_NE(RegisterClassA(&taken), 0);
    EXPECT_EQ(module_->Init(module_), 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "blah");
    EXPECT_EQ(g_boxes[0].text, "Error registering window class");
    EXPECT_EQ(g_boxes[0].owner, parent_);
    // The name must be freed here, or the second Init would stop at registration again and never
    // reach window creation.
    ASSERT_TRUE(UnregisterClassA(PLUGIN_WINDOW_CLASS, kNoFile));

    // Makes a handle that was valid and no longer is. As the parent it lets registration succeed
    // and window creation fail.
    HWND gone = CreateWindowExA(0, "TestHost", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    module_->hwndParent = gone;
    g_boxes.clear();
    EXPECT_EQ(module_->Init(module_), 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Error creating window");
    // Unregistering fails only because Init has already removed the class; a leftover class would
    // block every later start.
    EXPECT_FALSE(UnregisterClassA(PLUGIN_WINDOW_CLASS, kNoFile)) << "the class is released with the failed start";
}

// A fatal set-up error shows its message (owned by the host's window), then
// everything is released and Init answers 1; the next start works.
TEST_F(PluginTest, FatalSetUpErrorsReleaseEverythingAndInitAnswersOne) {
    struct Case {
        const char* name;
        // A pointer to the GH_Config member that causes the failure, so one loop body can serve
        // both cases.
        int GH_Config::*field;
        const char* message;
    } cases[] = {
        {"no board", &GH_Config::board_present, "No 3Dfx accelerator was found"},
        {"mode refused", &GH_Config::refuse_win_open, "Cannot set video mode"},
    };
    GH_Config normal;
    GH_GetConfig(&normal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GH_Config config = normal;
        // The two fields fail in opposite directions: board_present breaks the start at 0,
        // refuse_win_open at 1.
        config.*c.field = c.field == &GH_Config::board_present ? 0 : 1;
        GH_SetConfig(&config);
        g_boxes.clear();
        EXPECT_EQ(module_->Init(module_), 1);
        // Restored before the first ASSERT, which would leave the test at once and hand the broken
        // board to later tests.
        GH_SetConfig(&normal);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, c.message);
        EXPECT_EQ(g_boxes[0].owner, parent_);
        EXPECT_EQ(PluginWindowNow(), nullptr) << "the window is closed";
        EXPECT_FALSE(UnregisterClassA(PLUGIN_WINDOW_CLASS, kNoFile)) << "the class is released";
        EXPECT_EQ(BX_FatalHandler, nullptr) << "the engine's fatal paths end the process again";

        g_boxes.clear();
        ASSERT_EQ(module_->Init(module_), 0) << "a start after the failed one";
        EXPECT_EQ(module_->Render(module_), 0);
        module_->Quit(module_);
        EXPECT_TRUE(g_boxes.empty());
    }
}

// A fatal error in a frame: Render releases everything, shows the message
// and answers 1; the host's Quit then finds nothing left to release.
TEST_F(PluginTest, AFatalErrorInAFrameEndsThePluginNotTheHost) {
    ASSERT_EQ(module_->Init(module_), 0);
    ASSERT_EQ(module_->Render(module_), 0);
    const auto swap = BX_Device.swapBuffers;
    // Replaces the device's swap so that the error arises deep inside Render. The first argument
    // becomes the box's text and the second its caption.
    BX_Device.swapBuffers = [](std::int32_t) { BX_FatalError("Cannot swap", "BX_SwapBuffers"); };
    EXPECT_EQ(module_->Render(module_), 1);
    // Put back before the checks, so a failing ASSERT cannot leave later tests with a device that
    // cannot swap.
    BX_Device.swapBuffers = swap;
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Cannot swap");
    EXPECT_EQ(g_boxes[0].caption, "BX_SwapBuffers");
    EXPECT_EQ(g_boxes[0].owner, parent_);
    EXPECT_EQ(PluginWindowNow(), nullptr);
    int code = -1;
    // Escape closes the window with a WM_QUIT, but here that message would end the host's own
    // loop.
    EXPECT_FALSE(Pump(&code)) << "no quit message left behind by the plug-in's own closing";
    module_->Quit(module_);
    EXPECT_EQ(g_boxes.size(), 1u);
    ASSERT_EQ(module_->Init(module_), 0) << "and it starts again";
    EXPECT_EQ(module_->Render(module_), 0);
    module_->Quit(module_);
}

// A start while one runs fails at once with its own message and leaves the
// running one alone.
TEST_F(PluginTest, ASecondStartWhileOneRunsFailsAndLeavesTheFirstRunning) {
    ASSERT_EQ(module_->Init(module_), 0);
    HWND first = PluginWindowNow();
    EXPECT_EQ(module_->Init(module_), 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].text.find("already running"), std::string::npos) << g_boxes[0].text;
    EXPECT_EQ(g_boxes[0].owner, parent_);
    // The same handle shows that the refused start neither closed nor replaced the running window.
    EXPECT_EQ(PluginWindowNow(), first);
    EXPECT_EQ(module_->Render(module_), 0);
    module_->Quit(module_);
    EXPECT_EQ(PluginWindowNow(), nullptr);
    ASSERT_EQ(module_->Init(module_), 0) << "free to start again after Quit";
    module_->Quit(module_);
}

// The last separator of either kind decides. In the mixed row, cutting at the last slash alone
// would give c:\mixed/plugin.ini and lose dir. Without a separator, or with a null name, the bare
// file name remains.
TEST(SettingsPath, CutAfterTheLastSeparatorOfEitherKind) {
    struct Case {
        const char* module;
        const char* settings;
    } cases[] = {
        {"c:\\winamp\\plugins\\vis_ondrel.dll", "c:\\winamp\\plugins\\plugin.ini"},
        {"/usr/lib/vis/vis_ondrel.so", "/usr/lib/vis/plugin.ini"},
        {"c:\\mixed/dir\\x.dll", "c:\\mixed/dir\\plugin.ini"},
        {"/x.so", "/plugin.ini"},
        {"vis_ondrel.so", "plugin.ini"},
        {"", "plugin.ini"},
        {nullptr, "plugin.ini"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH];
        EXPECT_TRUE(SettingsPathFor(c.module, out, sizeof out)) << (c.module ? c.module : "(null)");
        EXPECT_STREQ(out, c.settings) << (c.module ? c.module : "(null)");
    }
}

TEST(SettingsPath, ANameThatWouldNotFitIsRefusedNotCut) {
    std::string dir = "/" + std::string(248, 'd') + "/";  // 250 characters
    char out[MAX_PATH];
    EXPECT_FALSE(SettingsPathFor((dir + "x.so").c_str(), out, sizeof out)) << "250 + 10 + terminator > 260";
    // A refusal leaves an empty string, so a caller that ignores the result does not find half a
    // path.
    EXPECT_STREQ(out, "");
    std::string fits = "/" + std::string(247, 'd') + "/";  // 249 + 10 + 1 = 260
    EXPECT_TRUE(SettingsPathFor((fits + "x.so").c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), fits + "plugin.ini");
    // Even with no folder, plugin.ini needs 11 bytes with its terminator; the refusal must still
    // end the string within these 4.
    char tiny[4];
    EXPECT_FALSE(SettingsPathFor("x.so", tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

}  // namespace
