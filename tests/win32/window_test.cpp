// Tests of the window table: a window's life (create, move, size with a
// non-client frame, destroy twice), the messages Windows sends on the way,
// DefWindowProcA on WM_CLOSE, the window's user data and painting.
#include <gtest/gtest.h>
#include <windows.h>
#include "win32_host.h"

#include <string>
#include <vector>

namespace {

// Drives real window calls and watches what reaches the window procedure. The fixture registers
// one class whose procedure, RecordingProc, appends each message to g_seen and passes it to
// DefWindowProcA, except that WM_CREATE is answered with g_create_result. Tests make windows with
// Make, clear g_seen just before the step of interest and then look for messages with Saw or by
// index. The globals, the message queue and the frame metrics outlive a test, so SetUp and
// TearDown reset them.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Kept in order of arrival, which the creation test relies on when it indexes the first four
// entries.
std::vector<Seen> g_seen;
// A test sets this to -1 to refuse a creation; SetUp puts it back to 0.
LRESULT g_create_result = 0;
void* g_create_param = nullptr;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Recorded before it is handled, so messages sent from inside DefWindowProcA come after the
    // one that caused them.
    g_seen.push_back({msg, wParam, lParam});
    if (msg == WM_CREATE) {
        // The structure is only good during the message, so the pointer it carries is copied out
        // here.
        g_create_param = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
        return g_create_result;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Tells whether a message arrived at all, not how often or in what order.
bool Saw(UINT message) {
    for (const Seen& s : g_seen)
        if (s.message == message) return true;
    return false;
}

// Empties the queue without dispatching, so nothing gets recorded. WM_PAINT comes back as long as
// a visible window needs painting, so this loop ends only when no such window is left.
void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The module that holds this test code. Classes are looked up by instance, so registering,
// creating and unregistering must all use this same value.
HINSTANCE Instance() { return Win32Host_ModuleFromAddress(reinterpret_cast<const void*>(&RecordingProc)); }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Drain();
        g_seen.clear();
        g_create_result = 0;
        // Saved so that a test may set its own frame sizes; TearDown restores them.
        Win32Host_GetFrameMetrics(&saved_);
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = Instance();
        wc.lpszClassName = "TestWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        // Windows go first, because a class that still has windows cannot be unregistered and a
        // visible one would keep the final Drain supplied with WM_PAINT. Returning TRUE carries
        // the enumeration on to the next window.
        EnumWindows([](HWND h, LPARAM) -> BOOL { DestroyWindow(h); return TRUE; }, 0);
        UnregisterClassA("TestWindow", Instance());
        Win32Host_SetFrameMetrics(&saved_);
        Drain();
    }
    HWND Make(DWORD style, int x, int y, int w, int h, HWND owner = nullptr, DWORD exstyle = 0, void* param = nullptr) {
        return CreateWindowExA(exstyle, "TestWindow", "caption", style, x, y, w, h, owner, nullptr, Instance(), param);
    }
    Win32HostFrameMetrics saved_{};
};

TEST_F(WindowTest, CreationSendsCreateSizeMoveAndShowsVisibleWindows) {
    int param = 0;
    HWND w = Make(WS_VISIBLE | WS_SYSMENU, 50, 60, 288, 256, nullptr, 0, &param);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_create_param, &param) << "WM_CREATE carries the creation data";
    // Stops the test here if there are too few messages, as the indexing below would run past the
    // end.
    ASSERT_GE(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(g_seen[2].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(g_seen[3].message, static_cast<UINT>(WM_MOVE));
    EXPECT_TRUE(Saw(WM_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(w));

    Win32HostFrameMetrics m;
    // The expected sizes are worked out from the current metrics, not from fixed figures. With a
    // border of 4 and a caption of 20, the client area would be 280 by 228 and its origin 54, 84.
    Win32Host_GetFrameMetrics(&m);
    RECT outer, client;
    ASSERT_TRUE(GetWindowRect(w, &outer));
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(outer.left, 50);
    EXPECT_EQ(outer.top, 60);
    EXPECT_EQ(outer.right - outer.left, 288);
    EXPECT_EQ(outer.bottom - outer.top, 256);
    EXPECT_EQ(client.right, 288 - 2 * m.border) << "client width is the outer width less both borders";
    EXPECT_EQ(client.bottom, 256 - 2 * m.border - m.caption) << "client height also loses the caption";
    EXPECT_EQ(LOWORD(g_seen[3].lParam), 50 + m.border) << "WM_MOVE carries the client origin";
    EXPECT_EQ(HIWORD(g_seen[3].lParam), 60 + m.border + m.caption);
}

TEST_F(WindowTest, ToolWindowsHaveTheSmallCaptionAndAdjustWindowRectAgrees) {
    // Border 5, caption 30, small caption 12. A 200 by 100 window then has a client width of 190
    // and a client height of 60, or 78 for a tool window.
    Win32HostFrameMetrics m{5, 30, 12};
    Win32Host_SetFrameMetrics(&m);
    for (DWORD ex : {DWORD{0}, DWORD{WS_EX_TOOLWINDOW}}) {
        HWND w = Make(WS_SYSMENU, 0, 0, 200, 100, nullptr, ex);
        RECT client, want{0, 0, 0, 0};
        ASSERT_TRUE(GetClientRect(w, &client));
        want.right = client.right;
        want.bottom = client.bottom;
        // The reverse calculation: the client size is grown by the frame and must come back to 200
        // by 100. The left and top edges move as well, so differences are compared.
        ASSERT_TRUE(AdjustWindowRectEx(&want, WS_SYSMENU | WS_CAPTION, FALSE, ex));
        EXPECT_EQ(want.right - want.left, 200);
        EXPECT_EQ(want.bottom - want.top, 100);
        EXPECT_EQ(client.bottom, 100 - 10 - (ex ? 12 : 30));
        DestroyWindow(w);
    }
    HWND popup = Make(WS_POPUP, 0, 0, 64, 48);
    RECT client;
    ASSERT_TRUE(GetClientRect(popup, &client));
    EXPECT_EQ(client.right, 64) << "a popup without frame styles has no frame";
    EXPECT_EQ(client.bottom, 48);
}

TEST_F(WindowTest, MovingAndSizingSendMoveAndSizeOnlyForWhatChanged) {
    HWND w = Make(WS_SYSMENU, 10, 10, 100, 100);
    g_seen.clear();
    // The position 0, 0 is ignored because of SWP_NOMOVE, so the left edge stays at 10.
    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE));
    EXPECT_FALSE(Saw(WM_MOVE));
    EXPECT_TRUE(Saw(WM_SIZE));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 300);

    g_seen.clear();
    // The size equals the current one, so only the position changes and no WM_SIZE may come.
    ASSERT_TRUE(MoveWindow(w, -40, 70, 300, 200, TRUE));
    EXPECT_TRUE(Saw(WM_MOVE));
    EXPECT_FALSE(Saw(WM_SIZE));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, -40) << "windows may sit partly off screen";
    EXPECT_EQ(r.top, 70);

    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, -5, -5, SWP_NOMOVE));
    RECT c;
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 0) << "negative sizes clamp to zero, the client area never goes negative";
    EXPECT_EQ(c.bottom, 0);
}

TEST_F(WindowTest, DestroySendsDestroyOnceAndLeavesAnInvalidHarmlessHandle) {
    HWND w = Make(WS_VISIBLE | WS_SYSMENU, 0, 0, 100, 100);
    // Taken before the misuse below, so that only new reports count. Builds without checks skip
    // the comparison.
    unsigned checks = Win32Host_CheckFailures();
    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_TRUE(Saw(WM_DESTROY));
    EXPECT_TRUE(Saw(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(w));

    g_seen.clear();
    // Cleared so that the error code found afterwards must come from the second destroy.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(w)) << "destroying twice fails";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetWindowRect(w, &r));
    EXPECT_FALSE(SetWindowPos(w, nullptr, 1, 1, 1, 1, 0));
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
    // A send to a dead handle returns 0 and does not call the window procedure, which the empty
    // g_seen below confirms.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 0);
    EXPECT_TRUE(g_seen.empty()) << "no message reaches a destroyed window";
    if (Win32Host_ChecksEnabled()) {
        EXPECT_GT(Win32Host_CheckFailures(), checks) << "checked builds report the misuse";
    }
}

TEST_F(WindowTest, DestroyingAnOwnerDestroysOwnedWindowsFirst) {
    HWND owner = Make(WS_SYSMENU, 0, 0, 100, 100);
    HWND owned = Make(WS_SYSMENU, 0, 0, 50, 50, owner);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    ASSERT_TRUE(DestroyWindow(owner));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowTest, CloseThroughDefWindowProcDestroys) {
    HWND w = Make(WS_SYSMENU, 0, 0, 100, 100);
    // Posting only queues the message. It is recorded when DispatchMessageA calls RecordingProc,
    // and from there DefWindowProcA destroys the window.
    ASSERT_TRUE(PostMessageA(w, WM_CLOSE, 0, 0));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CLOSE));
    DispatchMessageA(&m);
    EXPECT_TRUE(Saw(WM_DESTROY));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowTest, CreateFailsForUnknownClassBadOwnerAndRefusedCreate) {
    unsigned checks = Win32Host_CheckFailures();
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, Instance(), nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(CreateWindowExA(0, "TestWindow", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr)
        << "a class belongs to the instance that registered it";
    // The number is not the handle of any window, so the creation fails instead of going on
    // without an owner.
    EXPECT_EQ(Make(WS_SYSMENU, 0, 0, 1, 1, reinterpret_cast<HWND>(0x1234)), nullptr);
    if (Win32Host_ChecksEnabled()) {
        EXPECT_GT(Win32Host_CheckFailures(), checks);
    }

    // The class and arguments are valid this time; the window procedure's answer to WM_CREATE
    // alone makes the creation fail.
    g_create_result = -1;
    g_seen.clear();
    EXPECT_EQ(Make(WS_SYSMENU, 0, 0, 10, 10), nullptr);
    EXPECT_TRUE(Saw(WM_DESTROY)) << "a refused WM_CREATE destroys the new window";
}

TEST_F(WindowTest, ClassesRegisterOncePerInstanceAndUnregisterOnlyWithoutWindows) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = Instance();
    wc.lpszClassName = "testwindow";
    EXPECT_EQ(RegisterClassA(&wc), 0) << "class names compare without case";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    HWND w = Make(WS_SYSMENU, 0, 0, 10, 10);
    // Refused while w exists, and accepted once it is destroyed. The second attempt after that
    // fails because the class is gone.
    EXPECT_FALSE(UnregisterClassA("TestWindow", Instance()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("TestWindow", Instance()));
    EXPECT_FALSE(UnregisterClassA("TestWindow", Instance()));
    // Registered again under the fixture's name, so TearDown finds the class it expects to remove.
    wc.lpszClassName = "TestWindow";
    EXPECT_NE(RegisterClassA(&wc), 0) << "and it can be registered again";
}

TEST_F(WindowTest, UserDataTextAndLookups) {
    HWND w = Make(WS_SYSMENU, 0, 0, 10, 10);
    int anything = 0;
    LONG value = static_cast<LONG>(reinterpret_cast<LONG_PTR>(&anything));
    // Returns the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, value), 0);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), value) << "a pointer survives the round trip";
    char text[8];
    // Eight bytes are exactly enough for the 7 characters and the terminator. With a size of 4
    // only 3 characters fit, and the return value is the number copied.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 7);
    EXPECT_STREQ(text, "caption");
    EXPECT_EQ(GetWindowTextA(w, text, 4), 3) << "cut to the buffer";
    EXPECT_STREQ(text, "cap");
    // The class name is compared without case, while a different title finds nothing.
    EXPECT_EQ(FindWindowA("TESTWINDOW", "caption"), w);
    EXPECT_EQ(FindWindowA("TestWindow", "other"), nullptr);
}

TEST_F(WindowTest, ShownWindowGetsPaintUntilBeginPaintValidatesIt) {
    HWND w = Make(WS_VISIBLE | WS_SYSMENU, 0, 0, 100, 80);
    MSG m;
    // Messages such as WM_CREATE and WM_SIZE went straight to the procedure, so WM_PAINT is the
    // first one the queue hands out.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(m.hwnd, w);
    PAINTSTRUCT ps;
    // This call, not the removal from the queue, marks the window as painted. Without it the next
    // PeekMessageA would give WM_PAINT again.
    ASSERT_NE(BeginPaint(w, &ps), nullptr);
    RECT c;
    GetClientRect(w, &c);
    EXPECT_EQ(ps.rcPaint.right, c.right);
    EXPECT_EQ(ps.rcPaint.bottom, c.bottom);
    EXPECT_TRUE(EndPaint(w, &ps));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "validated: no more WM_PAINT";
    SetWindowPos(w, nullptr, 0, 0, 120, 90, SWP_NOMOVE);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT)) << "a resize asks for painting again";
    DispatchMessageA(&m);  // DefWindowProcA paints and validates
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
