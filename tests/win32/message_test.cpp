// Tests of the message queue: order, filters, PostQuitMessage and WM_QUIT,
// TranslateMessage, and GetMessageA answering rather than waiting.
#include <gtest/gtest.h>
#include <windows.h>
#include "win32_host.h"

#include <vector>

namespace {

// Global because a window procedure is a plain function and has no access to the fixture; SetUp
// empties it for each test.
std::vector<UINT> g_dispatched;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Leaves out lower-numbered messages such as WM_CREATE and WM_DESTROY, which windows get
    // without any test sending them.
    if (msg >= WM_KEYDOWN) g_dispatched.push_back(msg);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Removes everything, a pending WM_QUIT included. The queue outlives a single test, so leftovers
// would turn up in the next one.
void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Drain();
        g_dispatched.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "QueueTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        a_ = CreateWindowExA(0, "QueueTest", "a", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        b_ = CreateWindowExA(0, "QueueTest", "b", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(a_);
        DestroyWindow(b_);
        // Comes after both windows are destroyed, since Win32 refuses to unregister a class that
        // still has windows.
        UnregisterClassA("QueueTest", nullptr);
        Drain();
    }
    // Null from the start because TearDown runs even when an ASSERT in SetUp fails before the
    // windows exist.
    HWND a_ = nullptr, b_ = nullptr;
};

TEST_F(MessageTest, PostedMessagesComeOutInOrderAndQuitComesLast) {
    PostMessageA(a_, WM_USER + 1, 11, 12);
    PostQuitMessage(7);
    PostMessageA(nullptr, WM_USER + 2, 0, 0);
    MSG m;
    // Compared with TRUE and not just tested for non-zero, because the -1 of an empty queue would
    // also count as true.
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(m.hwnd, a_);
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 12);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2)) << "WM_QUIT waits until the posted messages are gone";
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    // The exit code given to PostQuitMessage travels in wParam.
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1) << "an empty queue answers instead of blocking for ever";
}

TEST_F(MessageTest, PeekWithoutRemoveKeepsMessagesAndTheQuitFlag) {
    PostQuitMessage(0);
    MSG m;
    // Looking with PM_NOREMOVE leaves the quit flag set, so the next call finds WM_QUIT again;
    // PM_REMOVE clears it.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, FiltersByWindowAndRange) {
    PostMessageA(a_, WM_USER, 0, 0);
    PostMessageA(b_, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageA(nullptr, WM_USER + 5, 0, 0);
    MSG m;
    // The older message for a_ is passed over but stays queued, and the last check of this test
    // picks it up.
    ASSERT_TRUE(PeekMessageA(&m, b_, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_FALSE(PeekMessageA(&m, b_, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) << "-1 selects thread messages";
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
    // Only WM_USER for a_ is left, and it lies above WM_KEYUP. Both ends of a range are included,
    // so WM_USER to WM_USER below selects exactly that message.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a_);
}

TEST_F(MessageTest, DestroyingAWindowDropsItsPostedMessages) {
    PostMessageA(a_, WM_USER, 0, 0);
    PostMessageA(b_, WM_USER + 1, 0, 0);
    DestroyWindow(a_);
    MSG m;
    // The message for a_ was posted first, so getting b_'s here shows that the older one is gone.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b_);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageA(&m), 0);
}

TEST_F(MessageTest, TranslateMessagePostsCharacterNextAndDispatchReachesTheProcedure) {
    MSG key{a_, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    // Posted before the translation, yet WM_CHAR must come out ahead of it. It is never
    // dispatched, which is why the count below is 2.
    PostMessageA(a_, WM_USER, 0, 0);
    EXPECT_TRUE(TranslateMessage(&key));
    MSG shift{a_, WM_KEYDOWN, VK_SHIFT, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&shift)) << "keys that type nothing make no WM_CHAR";
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
    // The key code is the capital 'Q', but without Shift the character is the small letter.
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('q'));
    DispatchMessageA(&m);
    // SendMessageA calls the procedure directly, so WM_KEYUP is recorded although WM_USER is still
    // waiting in the queue.
    EXPECT_EQ(SendMessageA(a_, WM_KEYUP, 'Q', 0), 0);
    ASSERT_EQ(g_dispatched.size(), 2u);
    EXPECT_EQ(g_dispatched[0], static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(g_dispatched[1], static_cast<UINT>(WM_KEYUP));
}

}  // namespace
