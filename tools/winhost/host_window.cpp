// host_window.cpp: winhost's main window and its answers (see host_window.h).
#include "host_window.h"

#include <atomic>

namespace {

// Creates a window whose procedure counts key releases and answers WM_USER questions, the command
// being in lParam. Two answers are pointers into g_folder and g_iniFile, so MakeHostWindow sets
// both strings before the window exists, and changing them later could invalidate a pointer
// already handed out. The counters are atomic and can be read from any thread.
constexpr LPARAM kIpcGetVersion = 0;
constexpr LPARAM kIpcGetIniFile = 334;
constexpr LPARAM kIpcGetIniDirectory = 335;
constexpr LRESULT kWinampVersion = 0x5092;

std::string g_folder, g_iniFile;
std::atomic<unsigned> g_keyreleases{0}, g_directoryQuestions{0};

LRESULT CALLBACK HostProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_KEYUP:
            ++g_keyreleases;
            return 0;
        case WM_USER:
            switch (lp) {
                case kIpcGetVersion:
                    return kWinampVersion;
                case kIpcGetIniFile:
                    // A bare address as the result works only because the asker lives in the same
                    // process.
                    return reinterpret_cast<LRESULT>(g_iniFile.c_str());
                case kIpcGetIniDirectory:
                    ++g_directoryQuestions;
                    return reinterpret_cast<LRESULT>(g_folder.c_str());
                default:
                    return 0;
            }
        default:
            return DefWindowProcA(w, message, wp, lp);
    }
}

}  // namespace

HWND MakeHostWindow(HINSTANCE instance, const std::string& settingsFolder) {
    g_folder = settingsFolder;
    // "C:\set" gives "C:\set\winamp.ini".
    g_iniFile = settingsFolder + "\\winamp.ini";
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = instance;
    wc.lpszClassName = "WinhostMain";
    if (!RegisterClassA(&wc)) return nullptr;
    HWND w = CreateWindowExA(0, "WinhostMain", "winhost", WS_OVERLAPPEDWINDOW, 400, 300, 320, 120, nullptr, nullptr,
                             instance, nullptr);
    // Shown without activation, so the window that has the focus keeps it.
    if (w) ShowWindow(w, SW_SHOWNOACTIVATE);
    return w;
}

unsigned HostKeyReleases() { return g_keyreleases; }
unsigned HostIniDirectoryQuestions() { return g_directoryQuestions; }
