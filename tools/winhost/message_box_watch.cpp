// message_box_watch.cpp: the CBT hook that records and closes message boxes
// (see message_box_watch.h).
#include "message_box_watch.h"

#include <windows.h>

#include <cstdio>

namespace {

// Installs a per-thread CBT hook that logs each message box and dismisses it. CbtProc filters
// activations, Record gathers the caption and text through FindText and OneLine, and a posted OK
// click closes the box. The hook handle and last recorded window are per thread, so each thread
// must start and stop its own watch, while the log path is shared by the process.
std::string g_log;
thread_local HHOOK t_hook = nullptr;
thread_local HWND t_recorded = nullptr;  // a box activated again is not recorded twice

// Returning FALSE stops the enumeration at the first static control with text; a static without
// any, such as the box's icon, is passed over.
BOOL CALLBACK FindText(HWND child, LPARAM out) {
    char cls[32];
    if (GetClassNameA(child, cls, sizeof cls) == 0 || lstrcmpiA(cls, "Static") != 0) return TRUE;
    char text[1024];
    if (GetWindowTextA(child, text, sizeof text) <= 0) return TRUE;
    *reinterpret_cast<std::string*>(out) = text;
    return FALSE;
}

std::string OneLine(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\r') continue;
        if (c == '\n') r += "\\n";
        else r += c;
    }
    return r;
}

void Record(HWND box) {
    char caption[256] = "";
    GetWindowTextA(box, caption, sizeof caption);
    std::string text;
    EnumChildWindows(box, FindText, reinterpret_cast<LPARAM>(&text));
    std::string line = std::string(caption) + ": " + OneLine(text);
    std::printf("message box: %s\n", line.c_str());
    std::fflush(stdout);
    if (g_log.empty()) return;
    if (std::FILE* f = std::fopen(g_log.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

LRESULT CALLBACK CbtProc(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE) {
        HWND w = reinterpret_cast<HWND>(wparam);
        char cls[16];
        // "#32770" is the system class of dialogs in general, so an ordinary dialog activated on
        // this thread is recorded and sent OK too.
        if (w != t_recorded && GetClassNameA(w, cls, sizeof cls) > 0 && lstrcmpA(cls, "#32770") == 0) {
            t_recorded = w;
            Record(w);
            // Posted rather than sent, so the activation finishes first and the box handles the
            // click in its own message loop.
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(t_hook, code, wparam, lparam);
}

}  // namespace

void SetMessageBoxLog(const std::string& path) { g_log = path; }

void WatchMessageBoxes() {
    if (t_hook == nullptr) t_hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
}

void StopWatchingMessageBoxes() {
    if (t_hook != nullptr) UnhookWindowsHookEx(t_hook);
    t_hook = nullptr;
}
