// message.cpp: the process's one message queue: PostMessageA, SendMessageA,
// PostQuitMessage, GetMessageA, PeekMessageA, TranslateMessage, DispatchMessageA.
//
// Owns the posted-message queue and the quit flag. Retrieval order is Windows':
// posted messages first (oldest first), then WM_QUIT once PostQuitMessage has
// been called and no matching posted message is left, then WM_PAINT for a
// window that needs painting. WM_QUIT is returned whatever the filters say.
// GetMessageA never waits: with the queue empty there is no other thread that
// could post, so it answers -1 rather than hang.
#include "w32_internal.h"

#include <deque>

namespace {

std::deque<MSG> g_queue;
bool g_quit = false;
int g_quit_code = 0;

bool in_range(UINT message, UINT min, UINT max) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool matches(const MSG& m, HWND hwnd, UINT min, UINT max) {
    if (!in_range(m.message, min, max)) return false;
    if (hwnd == nullptr) return true;
    if (hwnd == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
    return w32_window_is_within(m.hwnd, hwnd);
}

MSG make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
}

// Finds the next message for the filters; false when there is none.
bool next(LPMSG out, HWND hwnd, UINT min, UINT max, bool remove) {
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (!matches(*it, hwnd, min, max)) continue;
        *out = *it;
        if (remove) g_queue.erase(it);
        return true;
    }
    if (g_quit) {
        *out = make(nullptr, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0);
        if (remove) g_quit = false;
        return true;
    }
    if (in_range(WM_PAINT, min, max) && hwnd != reinterpret_cast<HWND>(-1))
        if (HWND painted = w32_window_needing_paint(hwnd)) {
            *out = make(painted, WM_PAINT, 0, 0);
            return true;
        }
    return false;
}

bool valid_filter(HWND hwnd, const char* call) {
    if (hwnd == nullptr || hwnd == reinterpret_cast<HWND>(-1) || w32_window(hwnd)) return true;
    w32_check_handle(hwnd, call);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

void w32_purge_messages(HWND hwnd) {
    for (auto it = g_queue.begin(); it != g_queue.end();) it = it->hwnd == hwnd ? g_queue.erase(it) : it + 1;
}

extern "C" {

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != nullptr && w32_window(hWnd) == nullptr) {
        w32_check_handle(hWnd, "PostMessageA");
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    g_queue.push_back(make(hWnd, Msg, wParam, lParam));
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (w32_window(hWnd) == nullptr) {
        w32_check_handle(hWnd, "SendMessageA");
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return w32_send(hWnd, Msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
    g_quit = true;
    g_quit_code = nExitCode;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!valid_filter(hWnd, "GetMessageA")) return -1;
    if (!next(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (lpMsg == nullptr || !valid_filter(hWnd, "PeekMessageA")) return FALSE;
    return next(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Posts WM_CHAR, ahead of everything else, for a key that types a character.
// Letters come out lower case: the layer keeps no shift state.
BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (lpMsg == nullptr || lpMsg->message != WM_KEYDOWN) return FALSE;
    WPARAM vk = lpMsg->wParam, ch = 0;
    if (vk >= 'A' && vk <= 'Z')
        ch = vk - 'A' + 'a';
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB ||
             vk == VK_ESCAPE)
        ch = vk;
    if (ch == 0 || w32_window(lpMsg->hwnd) == nullptr) return FALSE;
    g_queue.push_front(make(lpMsg->hwnd, WM_CHAR, ch, lpMsg->lParam));
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
    if (w32_window(lpMsg->hwnd) == nullptr) {
        w32_check_handle(lpMsg->hwnd, "DispatchMessageA");
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return w32_send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

}  // extern "C"
