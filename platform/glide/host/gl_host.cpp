// host/gl_host.cpp: the board's side of the host extension (glide_host.h)
// that needs nothing of the board: configuration from the environment and
// from GH_SetConfig, the presenter callback, the in-memory call trace and the
// misuse record. The extension's calls that read the board (buffer copies,
// configuration changes, the span path) are in api/gl_hostext.cpp.
//
// The configuration and GH_TRACE are read from the environment once, at the
// first use; GH_ResetConfig reads them again (and turns tracing off unless
// GH_TRACE asks for it). The trace keeps at most
// kTraceLimit bytes; a file named by GH_TRACE receives every line too.
#include "gl_host.h"

#include "gl_gamma.h"
#include "gl_screen.h"

#include <algorithm>
#include <thread>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kTraceLimit = 64u * 1024 * 1024;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text) return fallback;
    return int(value);
}

GH_Config EnvConfig()
{
    GH_Config c{};
    c.board_present = EnvInt("GH_BOARD", 1) != 0 ? 1 : 0;
    c.board_type = EnvInt("GH_BOARD_TYPE", GR_SSTTYPE_VOODOO);
    c.tmu_memory_mb = EnvInt("GH_TMU_MB", 2) == 4 ? 4 : 2;
    c.dither = EnvInt("GH_DITHER", 1) != 0 ? 1 : 0;
    c.refuse_lfb_8888 = EnvInt("GH_REFUSE_LFB_8888", 0) != 0 ? 1 : 0;
    c.refuse_lfb_565 = EnvInt("GH_REFUSE_LFB_565", 0) != 0 ? 1 : 0;
    c.refuse_win_open = EnvInt("GH_REFUSE_WINOPEN", 0) != 0 ? 1 : 0;
    c.force_generic = EnvInt("GH_GENERIC_SPANS", 0) != 0 ? 1 : 0;
    c.baseline_isa = EnvInt("GH_BASELINE_ISA", 0) != 0 ? 1 : 0;
    c.threads = EnvInt("GH_THREADS", 0);
    c.scale = EnvInt("GH_SCALE", 1);
    return c;
}

// The documented fallbacks: threads 0 (or less) is the machine's hardware
// threads, at most kDefaultThreads; at most kMaxThreads; a scale outside 1..4 is 1.
constexpr int kDefaultThreads = 16;
constexpr int kMaxThreads = 64;

void Settle(GH_Config& c)
{
    if (c.threads <= 0) c.threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kDefaultThreads)));
    c.threads = std::min(c.threads, kMaxThreads);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    c.threads = 1;  // a WebAssembly build without threads draws on the calling thread
#endif
    if (c.scale < 1 || c.scale > 4) c.scale = 1;
}

struct HostState {
    bool config_read = false;
    GH_Config config{};
    GH_Presenter presenter = nullptr;
    void* presenter_user = nullptr;
    bool trace_env_read = false;
    bool tracing = false;
    bool trace_full = false;
    std::string trace;
    FILE* trace_file = nullptr;
    GH_TraceSink sink = nullptr;
    void* sink_user = nullptr;
    std::string last_error;
    GrErrorCallbackFnc_t error_callback = nullptr;
};

HostState& Host()
{
    static HostState host;
    return host;
}

void ReadTraceEnvironment(HostState& h)
{
    if (h.trace_env_read) return;
    h.trace_env_read = true;
    const char* text = std::getenv("GH_TRACE");
    if (!text || !*text || std::strcmp(text, "0") == 0) return;
    h.tracing = true;
    if (std::strcmp(text, "1") != 0) {
        h.trace_file = std::fopen(text, "a");
        if (h.trace_file) std::setvbuf(h.trace_file, nullptr, _IOLBF, 0);
    }
}

} // namespace

const GH_Config& GL_Config()
{
    HostState& h = Host();
    if (!h.config_read) {
        h.config = EnvConfig();
        Settle(h.config);
        h.config_read = true;
    }
    return h.config;
}

bool GL_Tracing()
{
    HostState& h = Host();
    ReadTraceEnvironment(h);
    return h.tracing;
}

void GL_TraceLine(const char* format, ...)
{
    HostState& h = Host();
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (!h.trace_full) {
        if (h.trace.size() + std::strlen(line) + 1 > kTraceLimit) {
            h.trace_full = true;
            h.trace += "(trace full)\n";
        } else {
            h.trace += line;
            h.trace += '\n';
        }
    }
    if (h.trace_file) std::fprintf(h.trace_file, "%s\n", line);
    if (h.sink) h.sink(h.sink_user, line);
}

GLArgText GL_VertexText(const GrVertex* v)
{
    GLArgText t;
    if (v)
        std::snprintf(t.text, sizeof t.text, "(%g, %g)", double(v->x), double(v->y));
    else
        std::snprintf(t.text, sizeof t.text, "null");
    return t;
}

GLArgText GL_TexInfoText(const GrTexInfo* info)
{
    GLArgText t;
    if (info)
        std::snprintf(t.text, sizeof t.text, "{%d,%d,%d,%d}", int(info->smallLod), int(info->largeLod),
                      int(info->aspectRatio), int(info->format));
    else
        std::snprintf(t.text, sizeof t.text, "null");
    return t;
}

GLArgText GL_PointerText(const void* p)
{
    GLArgText t;
    std::snprintf(t.text, sizeof t.text, "%s", p ? "ptr" : "null");
    return t;
}

void GL_Error(const char* function, const char* reason)
{
    HostState& h = Host();
    h.last_error = std::string(function) + ": " + reason;
    // The program's error callback hears of it too (never as fatal: the call
    // was refused or corrected and the board goes on).
    if (h.error_callback) h.error_callback(h.last_error.c_str(), FXFALSE);
}

bool GL_SwapShowsFrame() { return Host().presenter != nullptr || GL_ScreenShowsFrames(); }

void GL_Present(const uint16_t* pixels, int width, int height, int stride_pixels)
{
    HostState& h = Host();
    const uint16_t* shown = GL_GammaView(pixels, width, height, stride_pixels);
    if (h.presenter) h.presenter(h.presenter_user, shown, width, height, stride_pixels);
    GL_ScreenShow(shown, width, height, stride_pixels);
}

void GL_SetConfig(const GH_Config& config)
{
    GL_Config();
    HostState& h = Host();
    h.config = config;
    h.config.board_present = config.board_present ? 1 : 0;
    h.config.tmu_memory_mb = config.tmu_memory_mb == 4 ? 4 : 2;
    Settle(h.config);
}

void GL_ResetConfig()
{
    HostState& h = Host();
    h.config = EnvConfig();
    Settle(h.config);
    h.config_read = true;
    if (h.trace_file) std::fclose(h.trace_file);
    h.trace_file = nullptr;
    h.tracing = false;
    h.trace_env_read = false;
    ReadTraceEnvironment(h);
}

extern "C" {

void FX_CALL grErrorSetCallback(GrErrorCallbackFnc_t fnc)
{
    if (GL_Tracing()) GL_TraceLine("grErrorSetCallback(%s)", GL_PointerText(reinterpret_cast<const void*>(fnc)).text);
    Host().error_callback = fnc;
}

void GH_SetPresenter(GH_Presenter presenter, void* user)
{
    HostState& h = Host();
    h.presenter = presenter;
    h.presenter_user = user;
}

void GH_GetConfig(GH_Config* config)
{
    if (config) *config = GL_Config();
}

void GH_SetTrace(int on)
{
    HostState& h = Host();
    ReadTraceEnvironment(h);
    h.tracing = on != 0;
}

const char* GH_TraceText(void)
{
    return Host().trace.c_str();
}

int GH_TraceCount(const char* name)
{
    if (!name || !*name) return 0;
    const std::string& t = Host().trace;
    const size_t n = std::strlen(name);
    int count = 0;
    size_t at = 0;
    while (at < t.size()) {
        const size_t end = t.find('\n', at);
        const size_t line_end = end == std::string::npos ? t.size() : end;
        if (line_end - at > n && t.compare(at, n, name) == 0 && t[at + n] == '(') ++count;
        at = line_end + 1;
    }
    return count;
}

void GH_TraceClear(void)
{
    HostState& h = Host();
    h.trace.clear();
    h.trace_full = false;
}

void GH_SetTraceSink(GH_TraceSink sink, void* user)
{
    HostState& h = Host();
    h.sink = sink;
    h.sink_user = user;
}

const char* GH_LastError(void)
{
    return Host().last_error.c_str();
}

void GH_ClearError(void)
{
    Host().last_error.clear();
}

} // extern "C"
