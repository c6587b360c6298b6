// Tests of GetModuleFileNameA for a shared library and the program, wsprintfA's
// bound, MessageBoxA and its host hook, and the drive and path helpers.
#include <gtest/gtest.h>
#include <direct.h>
#include <windows.h>
#include "win32_host.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

TEST(ModuleFileName, SharedLibraryHandleGivesItsRealPath) {
    // Any address inside the library will do; RegisterClassA serves as one here and GetTickCount
    // below.
    HMODULE lib = Win32Host_ModuleFromAddress(reinterpret_cast<const void*>(&RegisterClassA));
    ASSERT_NE(lib, nullptr);
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(lib, buf, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(buf));
#ifdef __EMSCRIPTEN__
    // A WebAssembly build is one module, named by its file in the data folder.
    EXPECT_STREQ(buf, "/ondrel/vis_ondrel.wasm");
#else
    char want[PATH_MAX];
    // The name expected is the one with links resolved, so the build's path goes through realpath
    // first.
    ASSERT_NE(realpath(BX_BIN_DIR "/libwin32.so", want), nullptr);
    EXPECT_STREQ(buf, want);
#endif
    char other[MAX_PATH];
    HMODULE same = Win32Host_ModuleFromAddress(reinterpret_cast<const void*>(&GetTickCount));
    EXPECT_EQ(same, lib) << "any address inside the library names the same module";
    ASSERT_GT(GetModuleFileNameA(same, other, MAX_PATH), 0u);
    EXPECT_STREQ(other, buf);
}

TEST(ModuleFileName, NullIsTheProgramAndShortBuffersAreCutAndTerminated) {
    char buf[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, buf, MAX_PATH), 0u);
#ifdef __EMSCRIPTEN__
    EXPECT_STREQ(buf, "/ondrel/vis_ondrel.wasm");
#else
    EXPECT_NE(std::strstr(buf, "test_win32"), nullptr) << buf;
#endif
    char small[6];
    // The fill shows that a NUL was written: without one strlen would run past the 5 characters. A
    // cut name returns the buffer's size, 6, not the 5 characters stored.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 6u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::strlen(small), 5u);
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(16), buf, MAX_PATH), 0u) << "not an address of any module";
}

TEST(Wsprintf, FormatsAndStopsAt1024Characters) {
    char out[2048];
    EXPECT_EQ(wsprintfA(out, "%d", -50), 3);
    EXPECT_STREQ(out, "-50");
    std::string big(1500, 'a');
    std::memset(out, 'z', sizeof out);
    // 1500 letters are cut to 1023, and the NUL takes out[1023]. The fill set before lets
    // out[1024] show a longer write.
    EXPECT_EQ(wsprintfA(out, "%s", big.c_str()), 1023);
    EXPECT_EQ(std::strlen(out), 1023u);
    EXPECT_EQ(out[1024], 'z') << "nothing written past 1024 bytes";
}

// Keeps the last call's arguments, with the texts copied into strings, since the pointers need not
// last beyond the hook's call. calls counts on from one call to the next.
struct Box {
    HWND owner;
    std::string text, caption;
    UINT type;
    int calls;
};

void Hook(HWND owner, const char* text, const char* caption, UINT type, void* user) {
    // user is the address given with the hook. The new Box is built in full before it is assigned,
    // so b->calls + 1 still reads the old count.
    Box* b = static_cast<Box*>(user);
    *b = Box{owner, text, caption, type, b->calls + 1};
}

TEST(MessageBox, WritesCaptionAndTextOnStderrAndCallsTheHook) {
    Box box{};
    Win32Host_SetMessageBoxHook(Hook, &box);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Cannot set video mode", nullptr, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "two\nlines", "Configuration", MB_OK), IDOK);
    std::string err = testing::internal::GetCapturedStderr();
    // The hook holds the address of box, a local, so it is taken away before the test can end.
    Win32Host_SetMessageBoxHook(nullptr, nullptr);
    EXPECT_EQ(err, "Error: Cannot set video mode\nConfiguration: two\nlines\n");
    EXPECT_EQ(box.calls, 2);
    EXPECT_EQ(box.caption, "Configuration");
    EXPECT_EQ(box.text, "two\nlines");
}

TEST(Drives, OnlyDriveCExists) {
    // Drives count from 1 for A, so 3 is C. The refused changes below leave it the current one.
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(_chdrive(3), 0);
    EXPECT_EQ(_chdrive(4), -1);
    EXPECT_EQ(_chdrive(0), -1);
    EXPECT_EQ(_getdrive(), 3);
}

TEST(Directories, GetcwdChdirAndTooSmallBuffers) {
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    char buf[PATH_MAX];
    ASSERT_EQ(_getcwd(buf, sizeof buf), buf);
    EXPECT_STREQ(buf, here);
    // Two bytes hold only "/" and its NUL, so the test expects to be run from a folder other than
    // the root.
    char tiny[2];
    EXPECT_EQ(_getcwd(tiny, sizeof tiny), nullptr) << "refused rather than cut";
    char* owned = _getcwd(nullptr, 0);
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned, here);
    free(owned);
    EXPECT_EQ(_chdir("/"), 0);
    EXPECT_EQ(_chdir(""), -1);
    EXPECT_EQ(_chdir("/no/such/dir"), -1);
    // The working directory belongs to the whole process; without going back, later tests would
    // run from "/".
    ASSERT_EQ(_chdir(here), 0);
}

TEST(Splitpath, WindowsAndPosixPaths) {
    // The four parts joined give back the path, slashes as they were. The extension starts at the
    // last dot after the last slash: "a/b.c.d" gives "b.c" and ".d", while the dot in "dir.d/name"
    // belongs to the folder, so the extension is empty.
    struct Case {
        const char *path, *drive, *dir, *fname, *ext;
    } cases[] = {
        {"c:\\winamp\\plugins\\vis_ondrel.dll", "c:", "\\winamp\\plugins\\", "vis_ondrel", ".dll"},
        {"D:/tools/x.dll", "D:", "/tools/", "x", ".dll"},
        {"/usr/lib/vis/vis_ondrel.so", "", "/usr/lib/vis/", "vis_ondrel", ".so"},
        {"c:\\x.dll", "c:", "\\", "x", ".dll"},
        {"vis_ondrel.so", "", "", "vis_ondrel", ".so"},
        {"dir.d/name", "", "dir.d/", "name", ""},
        {"a/b.c.d", "", "a/", "b.c", ".d"},
        {"", "", "", "", ""},
        {"c:", "c:", "", "", ""},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char dir[_MAX_DIR];
    _splitpath("c:\\only\\dir\\", nullptr, dir, nullptr, nullptr);
    EXPECT_STREQ(dir, "\\only\\dir\\") << "null outputs are skipped";
}

TEST(Splitpath, LongPartsAreCutToTheirBuffers) {
    // The folder part is 402 characters with its slashes, the name 300 and the extension 301 with
    // its dot. Each is cut to 255, and the NUL makes 256 bytes. The guards must keep their fill.
    std::string path = "/" + std::string(400, 'd') + "/" + std::string(300, 'n') + "." + std::string(300, 'e');
    char guard1[8], dir[_MAX_DIR], guard2[8], fname[_MAX_FNAME], guard3[8], ext[_MAX_EXT], guard4[8];
    for (char* g : {guard1, guard2, guard3, guard4}) std::memset(g, 'G', 8);
    _splitpath(path.c_str(), nullptr, dir, fname, ext);
    EXPECT_EQ(std::strlen(dir), 255u);
    EXPECT_EQ(std::strlen(fname), 255u);
    EXPECT_EQ(std::strlen(ext), 255u);
    for (char* g : {guard1, guard2, guard3, guard4}) EXPECT_EQ(std::string(g, 8), "GGGGGGGG");
}

}  // namespace
