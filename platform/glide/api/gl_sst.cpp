// api/gl_sst.cpp: the board as a whole: library start and shutdown, the
// hardware description, opening and closing the screen, the buffers (clear,
// swap, render buffer, clip window). The drawing context they draw with is
// the board's current one (board/gl_context.h).
//
// The screen: after grSstWinOpen both colour buffers and the aux buffer are
// zero and the render state has its power-on values. grBufferSwap exchanges
// the front and back buffers at once and hands the new front buffer to the
// host's presenter; it never waits, so grBufferNumPending is always 0.
// grBufferClear fills the clip window only: colour dithered, depth with the
// given value when depth writes are on.
#include "board/gl_board.h"

#include "base/gl_stats.h"
#include "base/gl_tables.h"
#include "board/gl_context.h"
#include "board/gl_profile.h"
#include "board/gl_queue.h"
#include "board/gl_texcache.h"
#include "board/gl_texunit.h"
#include "draw/gl_pixel.h"
#include "gl_gutex.h"
#include "gl_lfb.h"
#include "gl_perfstats.h"
#include "host/gl_gamma.h"
#include "host/gl_host.h"
#include "host/gl_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Resolution {
    int32_t width, height;
};
constexpr Resolution kResolutions[] = {{320, 200}, {320, 240}, {400, 256}, {512, 384}, {640, 200}, {640, 350},
                                       {640, 400}, {640, 480}, {800, 600}, {960, 720}, {856, 480}, {512, 256}};

void CloseScreen(GLBoard& b)
{
    GL_QueueStop();
    if (b.open) GL_ScreenClose();
    b.open = false;
    b.width = b.height = 0;
    std::vector<uint16_t>().swap(b.frame_memory);
    b.buffers[0] = b.buffers[1] = b.aux = nullptr;
    b.scale = 1;
    b.row_pixels = GL_ROW_PIXELS;
    b.read_lock = GLLfbLock{};
    b.write_lock = GLLfbLock{};
    b.staging = GLLfbStaging{};
    GL_MarkDirty();
}

void Unpack(uint32_t argb, int32_t& r, int32_t& g, int32_t& b)
{
    r = int32_t((argb >> 16) & 255);
    g = int32_t((argb >> 8) & 255);
    b = int32_t(argb & 255);
}

// Restores every drawing setting to the board's power-on values.
void ResetRenderState()
{
    GLBoard& b = gl_board;
    b.rs = GLRenderState{};
    b.rs.clip_maxx = uint32_t(b.width);
    b.rs.clip_maxy = uint32_t(b.height);
    GL_MarkDirty();
}

} // namespace

extern "C" {

void FX_CALL grGlideInit(void)
{
    if (GL_Tracing()) GL_TraceLine("grGlideInit()");
    GLBoard& b = gl_board;
    GL_Tables();
    CloseScreen(b);
    b.initialised = true;
    b.selected = true;
    b.rs = GLRenderState{};
    std::memset(b.palette, 0, sizeof b.palette);
    std::memset(b.ncc, 0, sizeof b.ncc);
    std::memset(b.fog_table, 0, sizeof b.fog_table);
    std::memset(b.fog_delta, 0, sizeof b.fog_delta);
    b.lfb_write_format = GR_COLORFORMAT_ARGB;
    GL_ResetTextureUnit();
    GL_MarkDirty();
    GL_ResetTextureManager();
    GL_ResetGamma();
    GL_ResetPixelCounters();
    grResetTriStats();
}

void FX_CALL grGlideShutdown(void)
{
    if (GL_Tracing()) GL_TraceLine("grGlideShutdown()");
    GLBoard& b = gl_board;
    CloseScreen(b);
    std::vector<uint8_t>().swap(b.tmu);
    b.tmu_size = 0;
    GL_ForgetAllTextures();
    b.initialised = false;
}

void FX_CALL grGlideGetVersion(char version[80])
{
    if (GL_Tracing()) GL_TraceLine("grGlideGetVersion(%s)", GL_PointerText(version).text);
    if (version) std::snprintf(version, 80, "Glide Version 2.46 (software Voodoo Graphics)");
}

FxBool FX_CALL grSstQueryBoards(GrHwConfiguration* hwconfig)
{
    const GH_Config& cfg = GL_Config();
    const FxBool result = cfg.board_present ? FXTRUE : FXFALSE;
    if (hwconfig) {
        std::memset(hwconfig, 0, sizeof *hwconfig);
        hwconfig->num_sst = cfg.board_present ? 1 : 0;
        hwconfig->SSTs[0].type = cfg.board_type;
    }
    if (GL_Tracing()) GL_TraceLine("grSstQueryBoards(%s) -> %d", GL_PointerText(hwconfig).text, result);
    return result;
}

FxBool FX_CALL grSstQueryHardware(GrHwConfiguration* hwconfig)
{
    const GH_Config& cfg = GL_Config();
    FxBool result = cfg.board_present && hwconfig ? FXTRUE : FXFALSE;
    if (hwconfig) {
        std::memset(hwconfig, 0, sizeof *hwconfig);
        if (cfg.board_present) {
            hwconfig->num_sst = 1;
            hwconfig->SSTs[0].type = cfg.board_type;
            const int tmu_mb = cfg.tmu_memory_mb;
            switch (cfg.board_type) {
            case GR_SSTTYPE_SST96:
                hwconfig->SSTs[0].sstBoard.SST96Config.fbRam = 4;
                hwconfig->SSTs[0].sstBoard.SST96Config.nTexelfx = 1;
                hwconfig->SSTs[0].sstBoard.SST96Config.tmuConfig = GrTMUConfig_t{1, tmu_mb};
                break;
            case GR_SSTTYPE_AT3D: hwconfig->SSTs[0].sstBoard.AT3DConfig.rev = 1; break;
            default: {
                GrVoodooConfig_t& v = hwconfig->SSTs[0].sstBoard.VoodooConfig;
                v.fbRam = 4;
                v.fbiRev = 2;
                v.nTexelfx = 1;
                v.sliDetect = FXFALSE;
                v.tmuConfig[0] = GrTMUConfig_t{1, tmu_mb};
                break;
            }
            }
        }
    }
    if (GL_Tracing()) GL_TraceLine("grSstQueryHardware(%s) -> %d", GL_PointerText(hwconfig).text, result);
    return result;
}

void FX_CALL grSstSelect(int which_sst)
{
    if (GL_Tracing()) GL_TraceLine("grSstSelect(%d)", which_sst);
    if (which_sst != 0) GL_Error("grSstSelect", "only board 0 exists");
    gl_board.selected = which_sst == 0;
}

FxBool FX_CALL grSstWinOpen(FxU32 hWnd, GrScreenResolution_t screen_resolution, GrScreenRefresh_t refresh_rate,
                    GrColorFormat_t color_format, GrOriginLocation_t origin_location, int nColBuffers,
                    int nAuxBuffers)
{
    GLBoard& b = gl_board;
    const GH_Config& cfg = GL_Config();
    const char* refusal = nullptr;
    if (!b.initialised) refusal = "grGlideInit has not been called";
    else if (!cfg.board_present) refusal = "no board";
    else if (!b.selected) refusal = "no board selected";
    else if (cfg.refuse_win_open) refusal = "refused by the host configuration";
    else if (screen_resolution < 0 || size_t(screen_resolution) >= std::size(kResolutions)) refusal = "unsupported resolution";
    else if (refresh_rate < GR_REFRESH_60Hz || refresh_rate > GR_REFRESH_120Hz) refusal = "unsupported refresh rate";
    else if (color_format < GR_COLORFORMAT_ARGB || color_format > GR_COLORFORMAT_BGRA) refusal = "unknown colour format";
    else if (origin_location != GR_ORIGIN_UPPER_LEFT && origin_location != GR_ORIGIN_LOWER_LEFT)
        refusal = "unknown origin";
    else if (nColBuffers < 1 || nColBuffers > 2) refusal = "one or two colour buffers (the card has no third)";
    else if (nAuxBuffers < 0 || nAuxBuffers > 1) refusal = "at most one aux buffer";

    FxBool result = FXFALSE;
    if (refusal) {
        GL_Error("grSstWinOpen", refusal);
    } else {
        CloseScreen(b);
        const Resolution res = kResolutions[screen_resolution];
        b.width = res.width;
        b.height = res.height;
        b.colour_format = color_format;
        b.scale = cfg.scale;   // 1 to 4: the configuration settles it (host/gl_host.cpp)
        // A row holds the scaled screen's width and at least GL_BLOCK pixels
        // more (a span's last block reaches past the row's last pixel).
        b.row_pixels = std::max<int32_t>(GL_ROW_PIXELS, (res.width * b.scale + GL_BLOCK + 63) / 64 * 64);
        // Buffer starts 1 KB and 2.5 KB apart modulo 4 KB.
        const size_t rows = size_t(res.height) * size_t(b.scale);
        const size_t pixels = (size_t(b.row_pixels) * rows + 2047) / 2048 * 2048;
        const size_t second = pixels + 512, third = 2 * pixels + 512 + 768;
        // GL_BLOCK pixels after the last buffer: a span's last block reads
        // and writes back that far past its end.
        b.frame_memory.assign(third + pixels + GL_BLOCK, 0);
        b.buffers[0] = b.frame_memory.data();
        b.buffers[1] = b.frame_memory.data() + second;
        if (nColBuffers == 1) b.buffers[1] = b.buffers[0];   // single-buffered: front and back are one buffer
        if (nAuxBuffers > 0) b.aux = b.frame_memory.data() + third;
        b.front = 0;
        b.open = true;
        ResetRenderState();
        b.rs.origin = origin_location;
        GL_ResetTextureManager();
        GL_QueueStart(cfg.threads);
        result = FXTRUE;
    }
    if (GL_Tracing())
        GL_TraceLine("grSstWinOpen(%u, %d, %d, %d, %d, %d, %d) -> %d", hWnd, screen_resolution, refresh_rate,
                     color_format, origin_location, nColBuffers, nAuxBuffers, result);
    return result;
}

void FX_CALL grSstWinClose(void)
{
    if (GL_Tracing()) GL_TraceLine("grSstWinClose()");
    CloseScreen(gl_board);
}

FxU32 FX_CALL grSstScreenWidth(void)
{
    return FxU32(gl_board.width);
}

FxU32 FX_CALL grSstScreenHeight(void)
{
    return FxU32(gl_board.height);
}

void FX_CALL grBufferClear(GrColor_t color, GrAlpha_t alpha, FxU16 depth)
{
    if (GL_Tracing()) GL_TraceLine("grBufferClear(0x%08X, %u, %u)", color, unsigned(alpha), unsigned(depth));
    GLBoard& b = gl_board;
    if (!GL_PrepareDraw()) return;
    const GLDrawContext& dc = gl_draw.dc;
    const uint32_t argb = GL_ToArgb(color, b.colour_format);
    int32_t r, g, bl;
    Unpack(argb, r, g, bl);
    // The dithered colour repeats every 4 pixels in x and y.
    const uint32_t mode = GLPixelOps{dc.words.w1}.dither();
    GLClear clear;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int32_t d = mode == GR_DITHER_4x4 ? dc.bayer4[y][x] : dc.bayer4[y & 1][x & 1];
            clear.pattern[y][x] = uint16_t(GL_Dither5(r, d, mode) << 11 | GL_Dither6(g, d, mode) << 5 | GL_Dither5(bl, d, mode));
        }
    clear.depth = depth;
    clear.depth_too = b.rs.depth_mask && dc.aux;
    if (GLPixelOps{dc.words.w1}.alpha_planes()) {   // the aux buffer holds alpha: it takes the alpha
        clear.depth = alpha;
        clear.depth_too = true;
    }
    // Buffer clears count as pixels written (not as pixels in), in board pixels.
    gl_counters.pixels_out.fetch_add(uint32_t(dc.clip_x1 - dc.clip_x0) * uint32_t(dc.clip_y1 - dc.clip_y0) *
                                         uint32_t(dc.scale * dc.scale),
                                     std::memory_order_relaxed);
    GL_SubmitClear(clear);
}

int FX_CALL grBufferNumPending(void)
{
    if (GL_Tracing()) GL_TraceLine("grBufferNumPending() -> 0");
    return 0;
}

void FX_CALL grBufferSwap(int swap_interval)
{
    if (GL_Tracing()) GL_TraceLine("grBufferSwap(%d)", swap_interval);
    GLBoard& b = gl_board;
    {
        const GLProfScope profile(GLProfPart::kSwap);
        if (!b.open) return;
        // The presenter sees the finished frame, and a held lock is written back
        // or exchanged with the buffers; otherwise the drawing goes on while the
        // application prepares the next frame.
        if (GL_SwapShowsFrame() || b.read_lock.held || b.write_lock.held) GL_Drain();
        GL_SwapUnderLocks();
        GL_MarkDirty();
    }
    const GLProfScope profile(GLProfPart::kPresent);
    GL_Present(b.buffers[b.front], b.width * b.scale, b.height * b.scale, b.row_pixels);
    GL_ProfFrame();
}

void FX_CALL grRenderBuffer(GrBuffer_t buffer)
{
    if (GL_Tracing()) GL_TraceLine("grRenderBuffer(%d)", buffer);
    if (buffer != GR_BUFFER_FRONTBUFFER && buffer != GR_BUFFER_BACKBUFFER) {
        GL_Error("grRenderBuffer", "only the front and back buffers can be drawn to");
        return;
    }
    gl_board.rs.render_buffer = buffer;
    GL_MarkDirty();
}

void FX_CALL grClipWindow(FxU32 minx, FxU32 miny, FxU32 maxx, FxU32 maxy)
{
    if (GL_Tracing()) GL_TraceLine("grClipWindow(%u, %u, %u, %u)", minx, miny, maxx, maxy);
    GLRenderState& rs = gl_board.rs;
    rs.clip_minx = minx;
    rs.clip_miny = miny;
    rs.clip_maxx = maxx;
    rs.clip_maxy = maxy;
    GL_MarkDirty();
}

} // extern "C"
