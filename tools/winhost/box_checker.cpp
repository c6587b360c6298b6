// box_checker.cpp: the thread that finds, reports and answers message boxes
// for the tests (see box_checker.h).
#include "box_checker.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Polls from its own thread for the process's visible dialogs, reports each new one and later
// posts the answer to it. StartCheckingBoxes fills the globals before it creates the thread; from
// then on the thread alone writes g_seen and g_unexpected, and StopCheckingBoxes reads them after
// the thread has ended. That order is why only the stop flag is atomic.
constexpr DWORD kPollMs = 15;
constexpr char kCardClass[] = "GlideSoftwareScreen";

HWND g_host = nullptr;
std::vector<std::string> g_expected;
std::vector<bool> g_seen;
std::atomic<bool> g_stop{false};
bool g_unexpected = false;
HANDLE g_thread = nullptr;
DWORD g_answerAfter = 0;

bool ClassIs(HWND w, const char* name) {
    char cls[64];
    return GetClassNameA(w, cls, sizeof cls) > 0 && lstrcmpiA(cls, name) == 0;
}

struct Found {
    std::vector<HWND> boxes, cards;
};

BOOL CALLBACK FindTopLevel(HWND w, LPARAM p) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // EnumWindows hands over the windows of other processes too. Returning TRUE merely goes on to
    // the next window.
    if (pid != GetCurrentProcessId() || !IsWindowVisible(w)) return TRUE;
    auto* f = reinterpret_cast<Found*>(p);
    if (ClassIs(w, "#32770")) f->boxes.push_back(w);
    else if (ClassIs(w, kCardClass)) f->cards.push_back(w);
    return TRUE;
}

BOOL CALLBACK FindText(HWND child, LPARAM out) {
    if (!ClassIs(child, "Static")) return TRUE;
    char text[1024];
    // A message box's icon is a Static control as well, but without text. Empty ones are passed
    // over, and the first with words ends the search.
    if (GetWindowTextA(child, text, sizeof text) <= 0) return TRUE;
    *reinterpret_cast<std::string*>(out) = text;
    return FALSE;
}

std::string OneLine(const std::string& s) {
    std::string r;
    for (char c : s) {
        // The text must fit one output line: "a", CR, LF, "b" becomes a\nb with a visible
        // backslash.
        if (c == '\r') continue;
        if (c == '\n') r += "\\n";
        else r += c;
    }
    return r;
}

std::string Owner(HWND box) {
    HWND owner = GetWindow(box, GW_OWNER);
    if (owner == nullptr) return "none";
    // Tested before the thread comparison, because a box opened on the main thread shares its
    // thread with the host window too.
    if (owner == g_host) return "host window";
    if (GetWindowThreadProcessId(owner, nullptr) == GetWindowThreadProcessId(box, nullptr))
        return "plug-in thread window";
    return "other";
}

// Where the card's screen stands against the box in the z-order.
std::string Card(HWND box, const std::vector<HWND>& cards) {
    if (cards.empty()) return "none";
    // GW_HWNDNEXT steps down the z-order, so a card met on the way lies behind the box; one that
    // is never met must be above it.
    for (HWND w = GetWindow(box, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
        for (HWND c : cards)
            if (w == c) return "behind it";
    return "in front of it";
}

// Reports a box the first time it is seen.
void Report(HWND box, const std::vector<HWND>& cards) {
    char caption[256] = "";
    GetWindowTextA(box, caption, sizeof caption);
    std::string text;
    EnumChildWindows(box, FindText, reinterpret_cast<LPARAM>(&text));
    const std::string line = std::string(caption) + ": " + OneLine(text);
    bool expected = false;
    // No early exit: one box may satisfy several expected texts, and each of them has to be
    // marked.
    for (size_t i = 0; i < g_expected.size(); ++i)
        if (line.find(g_expected[i]) != std::string::npos) {
            g_seen[i] = true;
            expected = true;
        }
    std::printf("%smessage box: %s\nmessage box owner: %s; card window: %s\n", expected ? "" : "unexpected ",
                line.c_str(), Owner(box).c_str(), Card(box, cards).c_str());
    if (!expected) g_unexpected = true;
}

// Posted rather than sent, so the checker does not wait for the box's thread to handle it.
void Answer(HWND box) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

DWORD WINAPI Watch(LPVOID) {
    std::map<HWND, DWORD> seen;  // box -> when it was first seen (0 once answered)
    while (!g_stop) {
        Found f;
        EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&f));
        std::set<HWND> now(f.boxes.begin(), f.boxes.end());
        // Boxes no longer visible are forgotten, so a new box that gets a reused handle is
        // reported again.
        for (auto it = seen.begin(); it != seen.end();) it = now.count(it->first) ? ++it : seen.erase(it);
        for (HWND box : f.boxes) {
            auto it = seen.find(box);
            if (it == seen.end()) {
                Report(box, f.cards);
                it = seen.emplace(box, GetTickCount() | 1).first;
            }
            if (it->second != 0 && GetTickCount() - it->second >= g_answerAfter) {
                Answer(box);
                // The entry stays while the box is visible; 0 keeps later polls from posting a
                // second IDOK.
                it->second = 0;
            }
        }
        Sleep(kPollMs);
    }
    return 0;
}

}  // namespace

void StartCheckingBoxes(HWND host, const std::vector<std::string>& expected, DWORD answerAfterMs) {
    g_host = host;
    g_answerAfter = answerAfterMs;
    g_expected = expected;
    g_seen.assign(expected.size(), false);
    g_stop = false;
    g_thread = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
}

bool StopCheckingBoxes() {
    // Lets the caller stop unconditionally, also when checking was never started.
    if (g_thread == nullptr) return true;
    g_stop = true;
    WaitForSingleObject(g_thread, INFINITE);
    CloseHandle(g_thread);
    g_thread = nullptr;
    bool ok = !g_unexpected;
    for (size_t i = 0; i < g_expected.size(); ++i)
        if (!g_seen[i]) {
            std::printf("missing message box: %s\n", g_expected[i].c_str());
            ok = false;
        }
    return ok;
}
