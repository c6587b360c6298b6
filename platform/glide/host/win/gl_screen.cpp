// host/win/gl_screen.cpp (Windows): the card's screen as a window of its own. A
// 640 x 480 client area at first; the user may resize it, and the picture is
// scaled to the client area with GDI. The window belongs to the thread that
// draws (the plug-in's thread, whose message loop runs it), is made at the
// first swap and destroyed when the screen closes or the library unloads.
// It opens beside its owner, the window that was active when it opened (the
// plug-in's), and keys pressed in it go to that owner, as they would on a PC
// whose keyboard stays with the program while the card drives its own monitor.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "host/gl_screen.h"
#include "host/win/gl_expand565.h"

namespace {

constexpr char kClassName[] = "GlideSoftwareScreen";
constexpr int kInitialWidth = 640, kInitialHeight = 480;

struct Screen {
    HINSTANCE instance = nullptr;
    bool registered = false;
    HWND window = nullptr;
    DWORD thread = 0;
    int width = 0, height = 0;  // the last picture
    std::vector<uint32_t> pixels;  // as 8-8-8 (X8R8G8B8) rows
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

void Paint(HWND window, HDC dc)
{
    Screen& s = TheScreen();
    if (s.pixels.empty()) return;
    RECT client;
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = s.width;
    info.bmiHeader.biHeight = -s.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, s.width, s.height, s.pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (HWND owner = GetWindow(window, GW_OWNER)) PostMessageA(owner, message, wparam, lparam);
        return 0;
    case WM_CLOSE:
        // The screen goes away only with the card's session.
        ShowWindow(window, SW_MINIMIZE);
        return 0;
    case WM_APP:  // closed from another thread
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (TheScreen().window == window) TheScreen().window = nullptr;
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

bool Open(Screen& s)
{
    if (!s.registered) {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ScreenProc;
        wc.hInstance = s.instance;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kClassName;
        if (!RegisterClassA(&wc)) return false;
        s.registered = true;
    }
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT r{0, 0, kInitialWidth, kInitialHeight};
    AdjustWindowRect(&r, style, FALSE);
    // Beside its owner (the plug-in's small window), so it does not cover it.
    HWND owner = GetActiveWindow();
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    RECT o;
    if (owner && GetWindowRect(owner, &o)) {
        x = o.right + 8;
        y = o.top;
    }
    s.window = CreateWindowExA(0, kClassName, "Voodoo Graphics (software)", style, x, y, r.right - r.left,
                               r.bottom - r.top, owner, nullptr, s.instance, nullptr);
    if (s.window == nullptr) return false;
    s.thread = GetCurrentThreadId();
    ShowWindow(s.window, SW_SHOWNOACTIVATE);
    return true;
}

void Close(Screen& s)
{
    if (s.window == nullptr) return;
    if (s.thread == GetCurrentThreadId())
        DestroyWindow(s.window);
    else
        PostMessageA(s.window, WM_APP, 0, 0);
    s.window = nullptr;
}

}  // namespace

bool GL_ScreenShowsFrames() { return true; }

void GL_ScreenShow(const uint16_t* pixels, int width, int height, int stride_pixels)
{
    Screen& s = TheScreen();
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    if (s.window == nullptr && !Open(s)) return;
    // The picture in the format of the desktop's own surfaces: GDI (and
    // Wine's X11 driver) then copies it as it is instead of converting
    // every pixel at every blit.
    s.width = width;
    s.height = height;
    s.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        GL_Expand565Row(&s.pixels[size_t(y) * size_t(width)], pixels + size_t(y) * size_t(stride_pixels), width);
    if (HDC dc = GetDC(s.window)) {
        Paint(s.window, dc);
        ReleaseDC(s.window, dc);
    }
}

void GL_ScreenClose()
{
    Close(TheScreen());
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    Screen& s = TheScreen();
    if (reason == DLL_PROCESS_ATTACH) {
        s.instance = instance;
    } else if (reason == DLL_PROCESS_DETACH) {
        if (s.window != nullptr && s.thread == GetCurrentThreadId()) DestroyWindow(s.window);
        s.window = nullptr;
        if (s.registered) UnregisterClassA(kClassName, instance);
    }
    return TRUE;
}
