// api/gl_lfb.cpp: the linear frame buffer: locks, the 32-bit write colour
// format, and region reads and writes.
//
// Buffers are rows of GL_ROW_PIXELS (1024) 16-bit pixels: 2048-byte stride for
// 16-bit access, 4096 for 32-bit. A read lock, and a write lock in RGB 5-6-5
// (GR_LFBWRITEMODE_565 or ANY), hand out the buffer itself. A write lock in
// another mode (555, 1555, 888, 8888) hands out a staging surface whose
// visible part (the screen's width of every row) is filled from the buffer in
// that mode (32-bit pixels in the grLfbWriteColorFormat layout); at unlock
// every visible staging pixel that differs from what it was filled with is
// converted back to 5-6-5 (truncating, no dither) into the buffer that was
// locked; pixels drawn meanwhile under unchanged staging pixels stay. What
// the buffer held at the fill is copied only when something first draws
// under the lock; until then the buffer itself holds it (and a 32-bit
// surface is simply converted back whole, which gives the same result). Staging
// pixels beyond the screen's width are not written back. The aux buffer can
// be locked for 16-bit reads and writes.
//
// The general staged form serves the locks the forms above do not: a
// lower-left lock (its row y is the screen's row height - 1 - y; a read lock
// then hands out a copy of the buffer taken at the lock), the write modes
// with depth (565_DEPTH, 555_DEPTH, 1555_DEPTH: 32-bit pixels, the colour in
// the low 16 bits, the depth in the high 16, written to the aux buffer too)
// and 32-bit writes under grLfbWriteColorSwizzle (bytes reversed in each
// word, and/or its 16-bit halves swapped). Every staged pixel is encoded
// when the lock is taken and a copy kept; at unlock each pixel that differs
// from its copy is decoded and written.
//
// At a board scale K above 1 the buffers hold K x K board pixels for each
// screen pixel (gl_board.h), and every lock takes the general staged form at
// the screen's size: a staged or copied pixel is the top-left pixel of its
// block, and a pixel written back (one the program changed) sets the whole
// block; region reads return top-left pixels and region writes set blocks.
// A read lock's copy is then taken at the lock.
//
// A lock names a role, front or back buffer, not a memory: held across
// grBufferSwap it keeps reaching the buffer of its role. A staged surface is
// written back into the buffer it was filled from before the swap and
// filled again from the buffer that takes the role; while a lock hands out
// a colour buffer itself, the swap exchanges the two buffers' contents
// instead of their roles, so the pointer the program holds reaches its
// role's picture.
//
// A write lock with the pixel-pipeline flag is staged in the general form
// too; at unlock its written pixels go through the pixel pipeline
// (PipelinePixel below), so the depth test, blending and the LFB constant
// alpha and depth apply to them. Only one lock of each type (read, write)
// is held at a time. GR_ORIGIN_ANY takes the screen's origin. The caller's info.size must be
// sizeof(GrLfbInfo_t) or 20, the record's size on the original 32-bit
// platform. Region transfers must lie inside the screen, always with the
// upper-left origin; their source formats are the write modes' (565, 555,
// 1555, 888, 8888, the depth forms, ZA16 for the aux buffer) and RLE16 (runs
// of 565 pixels, as guEncodeRLE16 writes them).
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "board/gl_profile.h"
#include "board/gl_queue.h"
#include "board/gl_setup.h"
#include "gl_lfb.h"
#include "host/gl_host.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kStride16 = GL_ROW_PIXELS * 2;
constexpr uint32_t kStride32 = GL_ROW_PIXELS * 4;

// The physical buffer behind a GR_BUFFER_* value: 0, 1 colour buffers, 2 aux; -1 none.
int32_t Physical(int32_t buffer)
{
    const GLBoard& b = gl_board;
    if (buffer == GR_BUFFER_FRONTBUFFER) return b.front;
    if (buffer == GR_BUFFER_BACKBUFFER) return 1 - b.front;
    if (buffer == GR_BUFFER_AUXBUFFER && b.aux) return 2;
    return -1;
}

// The index of the top-left board pixel of screen pixel (x, y)'s block; at
// scale 1 that is y * GL_ROW_PIXELS + x.
size_t BlockIndex(int32_t x, int32_t y)
{
    const GLBoard& b = gl_board;
    return size_t(y) * size_t(b.scale) * size_t(b.row_pixels) + size_t(x) * size_t(b.scale);
}

// Sets screen pixel (x, y)'s block of a buffer.
void SetBlock(uint16_t* buffer, int32_t x, int32_t y, uint16_t value)
{
    const GLBoard& b = gl_board;
    uint16_t* p = buffer + BlockIndex(x, y);
    if (b.scale == 1) {
        *p = value;
        return;
    }
    for (int32_t dy = 0; dy < b.scale; ++dy, p += b.row_pixels) std::fill(p, p + b.scale, value);
}

uint32_t FromArgb(uint32_t argb, int32_t format)
{
    const uint32_t a = argb >> 24, r = argb >> 16 & 255, g = argb >> 8 & 255, bl = argb & 255;
    switch (format) {
    case GR_COLORFORMAT_ABGR: return a << 24 | bl << 16 | g << 8 | r;
    case GR_COLORFORMAT_RGBA: return r << 24 | g << 16 | bl << 8 | a;
    case GR_COLORFORMAT_BGRA: return bl << 24 | g << 16 | r << 8 | a;
    default: return argb;
    }
}

uint32_t Widen(uint32_t v, unsigned bits) { return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4); }

uint32_t Argb565(uint16_t p) { return 0xFF000000u | Widen(p >> 11, 5) << 16 | Widen(p >> 5 & 63, 6) << 8 | Widen(p & 31, 5); }

uint16_t Pack565(uint32_t argb)
{
    return uint16_t((argb >> 19 & 31) << 11 | (argb >> 10 & 63) << 5 | (argb >> 3 & 31));
}

// 16-bit 5-5-5 and 1-5-5-5 (alpha bit set) forms of a 5-6-5 pixel, and back.
uint16_t To555(uint16_t p, bool alpha) { return uint16_t((alpha ? 0x8000u : 0u) | (p >> 11) << 10 | (p >> 6 & 31) << 5 | (p & 31)); }
uint16_t From555(uint16_t p)
{
    const uint32_t g5 = p >> 5 & 31;
    return uint16_t((p >> 10 & 31) << 11 | (g5 << 1 | g5 >> 4) << 5 | (p & 31));
}

bool Is32Bit(int32_t mode) { return mode == GR_LFBWRITEMODE_888 || mode == GR_LFBWRITEMODE_8888; }
bool IsDepthMode(int32_t mode)
{
    return mode == GR_LFBWRITEMODE_565_DEPTH || mode == GR_LFBWRITEMODE_555_DEPTH || mode == GR_LFBWRITEMODE_1555_DEPTH;
}
bool IsWide(int32_t mode) { return Is32Bit(mode) || IsDepthMode(mode); }

uint32_t Swizzle(uint32_t v, bool bytes, bool words)
{
    if (words) v = v << 16 | v >> 16;
    if (bytes) v = __builtin_bswap32(v);
    return v;
}

// A pixel of a write mode from a buffer pixel (colour, or the aux value for
// ZA16) and the aux value, and back. Write modes and region source formats
// share their numbers.
uint32_t Encode(int32_t mode, uint16_t colour, uint16_t depth, int32_t colour_format)
{
    switch (mode) {
    case GR_LFBWRITEMODE_555: return To555(colour, false);
    case GR_LFBWRITEMODE_1555: return To555(colour, true);
    case GR_LFBWRITEMODE_888:
    case GR_LFBWRITEMODE_8888: return FromArgb(Argb565(colour), colour_format);
    case GR_LFBWRITEMODE_565_DEPTH: return uint32_t(depth) << 16 | colour;
    case GR_LFBWRITEMODE_555_DEPTH: return uint32_t(depth) << 16 | To555(colour, false);
    case GR_LFBWRITEMODE_1555_DEPTH: return uint32_t(depth) << 16 | To555(colour, true);
    default: return colour;   // 565, ZA16
    }
}

void Decode(int32_t mode, uint32_t v, int32_t colour_format, uint16_t& colour, uint16_t& depth)
{
    depth = uint16_t(v >> 16);
    switch (mode) {
    case GR_LFBWRITEMODE_555:
    case GR_LFBWRITEMODE_1555:
    case GR_LFBWRITEMODE_555_DEPTH:
    case GR_LFBWRITEMODE_1555_DEPTH: colour = From555(uint16_t(v)); break;
    case GR_LFBWRITEMODE_888:
    case GR_LFBWRITEMODE_8888: colour = Pack565(GL_ToArgb(v, colour_format)); break;
    default: colour = uint16_t(v); break;   // 565, 565_DEPTH, ZA16
    }
}

// The general staged form's copies: the encoding at the fill, and a lower-left
// read lock's copy of the buffer.
struct GeneralStaging {
    std::vector<uint32_t> filled;
    std::vector<uint16_t> read_copy;
};

GeneralStaging& General()
{
    static GeneralStaging g;
    return g;
}

// The staging surface covers the visible part of each row ([0, width)); the
// conversions are templates over the format so that the loops are vector code.
template <int32_t Format>
inline __attribute__((always_inline)) void FillWide(uint32_t* dst, const uint16_t* src, int32_t width, int32_t height)
{
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = size_t(y) * GL_ROW_PIXELS;
        for (int32_t x = 0; x < width; ++x) dst[row + size_t(x)] = FromArgb(Argb565(src[row + size_t(x)]), Format);
    }
}

// With nothing drawn into the buffer since the fill (snapshot null), the
// buffer still holds the snapshot and every staging pixel is written back:
// an unchanged one packs back to exactly the pixel it was filled from.
template <int32_t Format>
inline __attribute__((always_inline)) void FlushWide(uint16_t* dst, const uint32_t* staging, const uint16_t* snapshot,
                                                     int32_t width, int32_t height)
{
    if (snapshot == nullptr) {
        for (int32_t y = 0; y < height; ++y) {
            const size_t row = size_t(y) * GL_ROW_PIXELS;
            for (int32_t x = 0; x < width; ++x) dst[row + size_t(x)] = Pack565(GL_ToArgb(staging[row + size_t(x)], Format));
        }
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = size_t(y) * GL_ROW_PIXELS;
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = row + size_t(x);
            const uint32_t v = staging[i];
            const uint16_t current = dst[i];
            dst[i] = v != FromArgb(Argb565(snapshot[i]), Format) ? Pack565(GL_ToArgb(v, Format)) : current;
        }
    }
}

// The whole-screen conversions of a 32-bit lock, for the colour format in
// force; built twice (AVX2 and the basic set) and chosen by the loader.
// Not under ThreadSanitizer, whose instrumented resolver would run before
// its run-time library is set up. A Windows DLL has no loader that chooses
// among clones: there both builds are named, and the processor's answer
// chooses at the call.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
#define GL_LFB_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define GL_LFB_CLONES
#endif
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && defined(_WIN32)
#define GL_LFB_CHOSEN_AT_CALL 1
#endif

inline __attribute__((always_inline)) void FillRows(uint32_t* dst, const uint16_t* src, int32_t width, int32_t height,
                                                    int32_t colour_format)
{
    switch (colour_format) {
    case GR_COLORFORMAT_ABGR: FillWide<GR_COLORFORMAT_ABGR>(dst, src, width, height); break;
    case GR_COLORFORMAT_RGBA: FillWide<GR_COLORFORMAT_RGBA>(dst, src, width, height); break;
    case GR_COLORFORMAT_BGRA: FillWide<GR_COLORFORMAT_BGRA>(dst, src, width, height); break;
    default: FillWide<GR_COLORFORMAT_ARGB>(dst, src, width, height); break;
    }
}

inline __attribute__((always_inline)) void FlushRows(uint16_t* dst, const uint32_t* staging, const uint16_t* snapshot,
                                                     int32_t width, int32_t height, int32_t colour_format)
{
    switch (colour_format) {
    case GR_COLORFORMAT_ABGR: FlushWide<GR_COLORFORMAT_ABGR>(dst, staging, snapshot, width, height); break;
    case GR_COLORFORMAT_RGBA: FlushWide<GR_COLORFORMAT_RGBA>(dst, staging, snapshot, width, height); break;
    case GR_COLORFORMAT_BGRA: FlushWide<GR_COLORFORMAT_BGRA>(dst, staging, snapshot, width, height); break;
    default: FlushWide<GR_COLORFORMAT_ARGB>(dst, staging, snapshot, width, height); break;
    }
}

#ifdef GL_LFB_CHOSEN_AT_CALL
bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

__attribute__((target("avx2"))) void FillRowsAvx2(uint32_t* dst, const uint16_t* src, int32_t width, int32_t height,
                                                  int32_t colour_format)
{
    FillRows(dst, src, width, height, colour_format);
}

__attribute__((target("avx2"))) void FlushRowsAvx2(uint16_t* dst, const uint32_t* staging, const uint16_t* snapshot,
                                                   int32_t width, int32_t height, int32_t colour_format)
{
    FlushRows(dst, staging, snapshot, width, height, colour_format);
}
#endif

GL_LFB_CLONES void FillWideRows(uint32_t* dst, const uint16_t* src, int32_t width, int32_t height, int32_t colour_format)
{
#ifdef GL_LFB_CHOSEN_AT_CALL
    if (HasAvx2()) return FillRowsAvx2(dst, src, width, height, colour_format);
#endif
    FillRows(dst, src, width, height, colour_format);
}

GL_LFB_CLONES void FlushWideRows(uint16_t* dst, const uint32_t* staging, const uint16_t* snapshot, int32_t width,
                                 int32_t height, int32_t colour_format)
{
#ifdef GL_LFB_CHOSEN_AT_CALL
    if (HasAvx2()) return FlushRowsAvx2(dst, staging, snapshot, width, height, colour_format);
#endif
    FlushRows(dst, staging, snapshot, width, height, colour_format);
}

// The queued write-back that still reads the staging surface (gl_queue.h place).
uint64_t g_staging_readers = 0;

void FillStaging(GLLfbStaging& st, int32_t write_mode, const uint16_t* src, int32_t width, int32_t height,
                 int32_t colour_format)
{
    GL_DrainUpTo(g_staging_readers);
    const size_t pixels = size_t(GL_ROW_PIXELS) * size_t(height);
    st.drawn = false;   // the snapshot is taken when something first draws under the lock
    if (Is32Bit(write_mode)) {
        st.pixels32.resize(pixels);
        // With the drawing threads idle, on them, each on its own rows (the
        // caller gets the surface once it is filled); while they draw into
        // the other buffer, here.
        if (!GL_QueueIdle()) {
            FillWideRows(st.pixels32.data(), src, width, height, colour_format);
            return;
        }
        GLRowsJob job{};
        job.run = [](const GLRowsJob& j, int32_t first, int32_t end) {
            const size_t at = size_t(first) * GL_ROW_PIXELS;
            FillWideRows(static_cast<uint32_t*>(j.dst) + at, static_cast<const uint16_t*>(j.src) + at, j.width,
                         end - first, j.format);
        };
        job.dst = st.pixels32.data();
        job.src = src;
        job.width = width, job.rows = height, job.format = colour_format;
        const GLProfScope profile(GLProfPart::kFill);
        GL_SubmitRows(job);
        GL_Drain();
        return;
    }
    st.pixels16.resize(pixels);
    const bool alpha = write_mode == GR_LFBWRITEMODE_1555;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * GL_ROW_PIXELS + size_t(x);
            st.pixels16[i] = To555(src[i], alpha);
        }
}

void FlushStaging(const GLLfbStaging& st, int32_t write_mode, uint16_t* dst, int32_t width, int32_t height,
                  int32_t colour_format)
{
    if (Is32Bit(write_mode)) {
        // Queued like a primitive, each thread on its own rows: the surface
        // and the snapshot stay until the next lock, which drains the queue.
        GLRowsJob job{};
        job.run = [](const GLRowsJob& j, int32_t first, int32_t end) {
            const size_t at = size_t(first) * GL_ROW_PIXELS;
            const uint16_t* snapshot = static_cast<const uint16_t*>(j.reference);
            FlushWideRows(static_cast<uint16_t*>(j.dst) + at, static_cast<const uint32_t*>(j.src) + at,
                          snapshot ? snapshot + at : nullptr, j.width, end - first, j.format);
        };
        job.dst = dst;
        job.src = st.pixels32.data();
        job.reference = st.drawn ? st.snapshot.data() : nullptr;
        job.width = width, job.rows = height, job.format = colour_format;
        g_staging_readers = GL_SubmitRows(job);
        return;
    }
    const bool alpha = write_mode == GR_LFBWRITEMODE_1555;
    const uint16_t* const reference = st.drawn ? st.snapshot.data() : dst;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * GL_ROW_PIXELS + size_t(x);
            const uint16_t v = st.pixels16[i];
            if (v != To555(reference[i], alpha)) dst[i] = From555(v);
        }
}

void FillGeneral(GLLfbStaging& st, const GLLfbLock& lock)
{
    GLBoard& b = gl_board;
    const GLRenderState& rs = b.rs;
    const bool wide = IsWide(lock.write_mode);
    const size_t pixels = size_t(GL_ROW_PIXELS) * size_t(b.height);
    std::vector<uint32_t>& filled = General().filled;
    // Only the visible part of each row is filled and compared.
    filled.resize(pixels);
    if (wide) st.pixels32.resize(pixels); else st.pixels16.resize(pixels);
    const uint16_t* colour = GL_BufferPixels(lock.buffer);
    if (Is32Bit(lock.write_mode) && !lock.flip && !rs.lfb_swizzle_bytes && !rs.lfb_swap_words) {
        // A plain 32-bit lock at a scale above 1: each row's top-left
        // pixels gathered, then converted as at scale 1.
        std::vector<uint16_t> row(size_t(b.width));
        for (int32_t y = 0; y < b.height; ++y) {
            for (int32_t x = 0; x < b.width; ++x) row[size_t(x)] = colour[BlockIndex(x, y)];
            uint32_t* to = st.pixels32.data() + size_t(y) * GL_ROW_PIXELS;
            FillWideRows(to, row.data(), b.width, 1, b.lfb_write_format);
            std::memcpy(filled.data() + size_t(y) * GL_ROW_PIXELS, to, size_t(b.width) * 4);
        }
        return;
    }
    for (int32_t y = 0; y < b.height; ++y) {
        const int32_t from_y = lock.flip ? b.height - 1 - y : y;
        const size_t to = size_t(y) * GL_ROW_PIXELS;
        for (int32_t x = 0; x < b.width; ++x) {
            const size_t from = BlockIndex(x, from_y);
            const uint16_t depth = b.aux ? b.aux[from] : 0;
            uint32_t v = Encode(lock.write_mode, colour[from], depth, b.lfb_write_format);
            if (wide) {
                v = Swizzle(v, rs.lfb_swizzle_bytes != 0, rs.lfb_swap_words != 0);
                st.pixels32[to + size_t(x)] = v;
            } else {
                st.pixels16[to + size_t(x)] = uint16_t(v);
            }
            filled[to + size_t(x)] = v;
        }
    }
}

// Pixel-pipeline writes: each written pixel goes through the pipeline as a
// point of its colour, with its alpha (1555, 8888) or the constant alpha,
// and its depth (the depth formats) or the constant depth as the Z value or
// as the w whose W-buffer value it is. The point is drawn into the locked
// buffer with the render state in force (depth test, blending, fog ...),
// without the depth bias.
std::vector<GrVertex>& PipelinePixels()
{
    static std::vector<GrVertex> pixels;
    return pixels;
}

// The oow whose W-buffer value (gl_pixel.h) is d.
float OowOfWDepth(uint16_t d)
{
    if (d == 0) return 1.0f;
    const uint32_t k = uint32_t(d) - 1, e = k >> 12, mantissa = ~k & 0xFFFu;
    const uint32_t bits = (126u - e) << 23 | mantissa << 11 | 1u << 10;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void PipelinePixel(const GLLfbLock& lock, uint32_t raw, uint16_t colour, uint16_t depth, int32_t x, int32_t row)
{
    const GLBoard& b = gl_board;
    int32_t alpha = b.rs.lfb_constant_alpha;
    if (lock.write_mode == GR_LFBWRITEMODE_8888) alpha = int32_t(GL_ToArgb(raw, b.lfb_write_format) >> 24);
    if (lock.write_mode == GR_LFBWRITEMODE_1555 || lock.write_mode == GR_LFBWRITEMODE_1555_DEPTH)
        alpha = (raw & 0x8000u) ? 255 : 0;
    const uint32_t argb = Argb565(colour);
    GrVertex v{};
    v.x = float(x) + 0.5f;
    v.y = float(row) + 0.5f;
    v.r = float(argb >> 16 & 255), v.g = float(argb >> 8 & 255), v.b = float(argb & 255);
    v.a = float(alpha);
    v.ooz = float(depth);
    v.oow = v.tmuvtx[0].oow = OowOfWDepth(depth);
    PipelinePixels().push_back(v);
}

void DrawPipelinePixels(const GLLfbLock& lock)
{
    GLBoard& b = gl_board;
    std::vector<GrVertex>& pixels = PipelinePixels();
    const GLRenderState saved = b.rs;
    b.rs.render_buffer = lock.role;
    b.rs.origin = GR_ORIGIN_UPPER_LEFT;   // the pixels' rows are memory rows
    b.rs.depth_bias = 0;
    GL_MarkDirty();
    if (GL_PrepareDraw())
        for (const GrVertex& v : pixels) GL_SubmitPoint(GL_VertexIn(v));
    pixels.clear();
    b.rs = saved;
    GL_MarkDirty();
}

void FlushGeneral(const GLLfbStaging& st, const GLLfbLock& lock)
{
    GLBoard& b = gl_board;
    const GLRenderState& rs = b.rs;
    const bool wide = IsWide(lock.write_mode);
    const std::vector<uint32_t>& filled = General().filled;
    uint16_t* colour = GL_BufferPixels(lock.buffer);
    uint16_t* aux = IsDepthMode(lock.write_mode) ? b.aux : nullptr;
    for (int32_t y = 0; y < b.height; ++y) {
        const size_t from = size_t(y) * GL_ROW_PIXELS;
        const int32_t to_y = lock.flip ? b.height - 1 - y : y;
        for (int32_t x = 0; x < b.width; ++x) {
            const uint32_t v = wide ? st.pixels32[from + size_t(x)] : st.pixels16[from + size_t(x)];
            if (v == filled[from + size_t(x)]) continue;
            uint16_t c, depth;
            Decode(lock.write_mode, wide ? Swizzle(v, rs.lfb_swizzle_bytes != 0, rs.lfb_swap_words != 0) : v,
                   b.lfb_write_format, c, depth);
            if (lock.pipeline) {
                const uint32_t raw = wide ? Swizzle(v, rs.lfb_swizzle_bytes != 0, rs.lfb_swap_words != 0) : v;
                PipelinePixel(lock, raw, c, IsDepthMode(lock.write_mode) ? depth : uint16_t(rs.lfb_constant_depth),
                              x, to_y);
                continue;
            }
            SetBlock(colour, x, to_y, c);
            if (aux) SetBlock(aux, x, to_y, depth);
        }
    }
    if (lock.pipeline) DrawPipelinePixels(lock);
}

void FillAny(GLLfbLock& lock)
{
    GLBoard& b = gl_board;
    if (lock.general)
        FillGeneral(b.staging, lock);
    else
        FillStaging(b.staging, lock.write_mode, GL_BufferPixels(lock.buffer), b.width, b.height, b.lfb_write_format);
    GL_MarkDirty();   // the next drawing call's preparation notes that it draws under the lock
}

void FlushAny(const GLLfbLock& lock)
{
    GLBoard& b = gl_board;
    if (lock.general)
        FlushGeneral(b.staging, lock);
    else
        FlushStaging(b.staging, lock.write_mode, GL_BufferPixels(lock.buffer), b.width, b.height, b.lfb_write_format);
}

// A read lock's copy (a lower-left lock's rows flipped; at a scale above 1
// the top-left pixel of every block).
void FillReadCopy(const GLLfbLock& lock)
{
    const GLBoard& b = gl_board;
    std::vector<uint16_t>& copy = General().read_copy;
    copy.assign(size_t(GL_ROW_PIXELS) * size_t(b.height), 0);
    const uint16_t* src = GL_BufferPixels(lock.buffer);
    for (int32_t y = 0; y < b.height; ++y) {
        const int32_t from_y = lock.flip ? b.height - 1 - y : y;
        for (int32_t x = 0; x < b.width; ++x) copy[size_t(y) * GL_ROW_PIXELS + size_t(x)] = src[BlockIndex(x, from_y)];
    }
}

bool InsideScreen(FxU32 x, FxU32 y, FxU32 w, FxU32 h)
{
    const GLBoard& b = gl_board;
    return x <= uint32_t(b.width) && w <= uint32_t(b.width) - x && y <= uint32_t(b.height) &&
           h <= uint32_t(b.height) - y;
}

} // namespace

void GL_SwapUnderLocks()
{
    GLBoard& b = gl_board;
    const auto colour_role = [](const GLLfbLock& l) {
        return l.held && (l.role == GR_BUFFER_FRONTBUFFER || l.role == GR_BUFFER_BACKBUFFER);
    };
    GLLfbLock& w = b.write_lock;
    GLLfbLock& r = b.read_lock;
    // What the program wrote so far belongs to the buffer locked before the swap.
    if (colour_role(w) && w.staged) {
        FlushAny(w);
        GL_Drain();   // pixel-pipeline writes are drawn as primitives
    }
    const bool direct = (colour_role(w) && !w.staged) || (colour_role(r) && !r.general);
    if (direct) {
        const size_t pixels = size_t(b.row_pixels) * size_t(b.height) * size_t(b.scale);
        std::swap_ranges(b.buffers[0], b.buffers[0] + pixels, b.buffers[1]);
    } else {
        b.front = 1 - b.front;
    }
    if (colour_role(w) && w.staged) {
        w.buffer = Physical(w.role);
        FillAny(w);
    }
    if (colour_role(r) && r.general) {
        r.buffer = Physical(r.role);
        FillReadCopy(r);
    }
}

extern "C" {

FxBool FX_CALL grLfbLock(GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t writeMode, GrOriginLocation_t origin,
                 FxBool pixelPipeline, GrLfbInfo_t* info)
{
    const GLProfScope profile(GLProfPart::kLock);
    GLBoard& b = gl_board;
    const GH_Config& cfg = GL_Config();
    const bool write = (type & GR_LFB_WRITE_ONLY) != 0;
    const int32_t physical = b.open ? Physical(buffer) : -1;
    int32_t mode = writeMode;
    if (mode == GR_LFBWRITEMODE_ANY) mode = physical == 2 ? GR_LFBWRITEMODE_ZA16 : GR_LFBWRITEMODE_565;
    GLLfbLock& lock = write ? b.write_lock : b.read_lock;
    const int32_t resolved_origin = origin == GR_ORIGIN_ANY ? b.rs.origin : origin;

    const char* refusal = nullptr;
    if (!b.open) refusal = "no screen open";
    else if (!info) refusal = "no info record";
    else if (info->size != int(sizeof(GrLfbInfo_t)) && info->size != 20) refusal = "info.size is not the record's size";
    else if (physical < 0) refusal = "no such buffer";
    else if (origin != GR_ORIGIN_UPPER_LEFT && origin != GR_ORIGIN_LOWER_LEFT && origin != GR_ORIGIN_ANY)
        refusal = "unknown origin";
    else if (lock.held) refusal = "a lock of this type is already held";
    else if (write && physical == 2 && mode != GR_LFBWRITEMODE_ZA16 && mode != GR_LFBWRITEMODE_565)
        refusal = "the aux buffer takes 16-bit writes only";
    else if (write && physical != 2 && mode != GR_LFBWRITEMODE_565 && mode != GR_LFBWRITEMODE_555 &&
             mode != GR_LFBWRITEMODE_1555 && !Is32Bit(mode) && !IsDepthMode(mode))
        refusal = "unsupported write mode";
    else if (write && Is32Bit(mode) && cfg.refuse_lfb_8888) refusal = "32-bit writes refused by the host configuration";
    else if (write && !Is32Bit(mode) && cfg.refuse_lfb_565) refusal = "16-bit writes refused by the host configuration";

    FxBool result = FXFALSE;
    if (refusal) {
        GL_Error("grLfbLock", refusal);
    } else {
        // A plain 32-bit write lock reads only the buffer it stages (at any
        // scale): only the drawing into that buffer is waited for (the other
        // may go on).
        const bool plain_wide = write && Is32Bit(mode) && resolved_origin == GR_ORIGIN_UPPER_LEFT &&
                                !b.rs.lfb_swizzle_bytes && !b.rs.lfb_swap_words;
        if (plain_wide)
            GL_DrainWritesTo(GL_BufferPixels(physical));
        else
            GL_Drain();
        lock = GLLfbLock{};
        lock.held = true;
        lock.buffer = physical;
        lock.role = buffer;
        lock.write_mode = write ? mode : GR_LFBWRITEMODE_565;
        lock.flip = resolved_origin == GR_ORIGIN_LOWER_LEFT;
        lock.pipeline = write && pixelPipeline && physical != 2;
        const bool swizzled = IsWide(mode) && (b.rs.lfb_swizzle_bytes || b.rs.lfb_swap_words);
        uint16_t* pixels = GL_BufferPixels(physical);
        const bool scaled = b.scale > 1;
        const bool direct = !lock.flip && !scaled && !lock.pipeline &&
                            (!write || mode == GR_LFBWRITEMODE_565 || mode == GR_LFBWRITEMODE_ZA16);
        if (direct) {
            info->lfbPtr = pixels;
            info->strideInBytes = kStride16;
        } else if (!write) {
            lock.general = true;
            FillReadCopy(lock);
            info->lfbPtr = General().read_copy.data();
            info->strideInBytes = kStride16;
        } else {
            lock.staged = true;
            lock.general = lock.flip || IsDepthMode(mode) || swizzled || scaled || lock.pipeline;
            FillAny(lock);
            info->lfbPtr = IsWide(mode) ? static_cast<void*>(b.staging.pixels32.data())
                                        : static_cast<void*>(b.staging.pixels16.data());
            info->strideInBytes = IsWide(mode) ? kStride32 : kStride16;
        }
        info->writeMode = lock.write_mode;
        info->origin = resolved_origin;
        result = FXTRUE;
    }
    if (GL_Tracing())
        GL_TraceLine("grLfbLock(%u, %d, %d, %d, %d, %s) -> %d", type, buffer, writeMode, origin, pixelPipeline,
                     GL_PointerText(info).text, result);
    return result;
}

FxBool FX_CALL grLfbUnlock(GrLock_t type, GrBuffer_t buffer)
{
    const GLProfScope profile(GLProfPart::kUnlock);
    GLBoard& b = gl_board;
    const bool write = (type & GR_LFB_WRITE_ONLY) != 0;
    GLLfbLock& lock = write ? b.write_lock : b.read_lock;
    FxBool result = FXFALSE;
    if (!b.open || !lock.held) {
        GL_Error("grLfbUnlock", "no lock of this type is held");
    } else if (buffer != GR_BUFFER_FRONTBUFFER && buffer != GR_BUFFER_BACKBUFFER && buffer != GR_BUFFER_AUXBUFFER) {
        GL_Error("grLfbUnlock", "no such buffer");
    } else {
        if (Physical(buffer) != lock.buffer) GL_Error("grLfbUnlock", "unlocking a buffer other than the locked one");
        // A 32-bit staged surface goes back on the drawing threads, queued;
        // the other forms are written back at once: a general one without
        // depth or the pixel pipeline writes only into the colour buffer it
        // locked, so only the drawing into that buffer is waited for.
        const bool colour_only = lock.general && lock.buffer != 2 && !IsDepthMode(lock.write_mode) && !lock.pipeline;
        if (lock.staged && colour_only)
            GL_DrainWritesTo(GL_BufferPixels(lock.buffer));
        else if (!lock.staged || lock.general || !Is32Bit(lock.write_mode))
            GL_Drain();
        if (lock.staged) FlushAny(lock);
        lock = GLLfbLock{};
        result = FXTRUE;
    }
    if (GL_Tracing()) GL_TraceLine("grLfbUnlock(%u, %d) -> %d", type, buffer, result);
    return result;
}

void FX_CALL grLfbWriteColorFormat(GrColorFormat_t colorFormat)
{
    if (GL_Tracing()) GL_TraceLine("grLfbWriteColorFormat(%d)", colorFormat);
    if (colorFormat < GR_COLORFORMAT_ARGB || colorFormat > GR_COLORFORMAT_BGRA) {
        GL_Error("grLfbWriteColorFormat", "unknown colour format");
        return;
    }
    gl_board.lfb_write_format = colorFormat;
}

FxBool FX_CALL grLfbReadRegion(GrBuffer_t src_buffer, FxU32 src_x, FxU32 src_y, FxU32 src_width, FxU32 src_height,
                       FxU32 dst_stride, void* dst_data)
{
    GLBoard& b = gl_board;
    const int32_t physical = b.open ? Physical(src_buffer) : -1;
    FxBool result = FXFALSE;
    if (physical < 0 || !dst_data) {
        GL_Error("grLfbReadRegion", "no such buffer or no destination");
    } else if (!InsideScreen(src_x, src_y, src_width, src_height)) {
        GL_Error("grLfbReadRegion", "region outside the screen");
    } else {
        GL_Drain();
        const uint16_t* src = GL_BufferPixels(physical);
        uint8_t* dst = static_cast<uint8_t*>(dst_data);
        for (FxU32 row = 0; row < src_height; ++row) {
            uint8_t* out = dst + size_t(row) * dst_stride;
            if (b.scale == 1) {
                std::memcpy(out, src + BlockIndex(int32_t(src_x), int32_t(src_y + row)), size_t(src_width) * 2);
                continue;
            }
            for (FxU32 x = 0; x < src_width; ++x) {
                const uint16_t p = src[BlockIndex(int32_t(src_x + x), int32_t(src_y + row))];
                std::memcpy(out + 2 * x, &p, 2);
            }
        }
        result = FXTRUE;
    }
    if (GL_Tracing())
        GL_TraceLine("grLfbReadRegion(%d, %u, %u, %u, %u, %u, %s) -> %d", src_buffer, src_x, src_y, src_width,
                     src_height, dst_stride, GL_PointerText(dst_data).text, result);
    return result;
}

FxBool FX_CALL grLfbWriteRegion(GrBuffer_t dst_buffer, FxU32 dst_x, FxU32 dst_y, GrLfbSrcFmt_t src_format,
                        FxU32 src_width, FxU32 src_height, FxI32 src_stride, void* src_data)
{
    GLBoard& b = gl_board;
    const int32_t physical = b.open ? Physical(dst_buffer) : -1;
    const int32_t format = int32_t(src_format);
    const bool format_ok = physical == 2 ? (format == GR_LFB_SRC_FMT_ZA16 || format == GR_LFB_SRC_FMT_565)
                                         : (format == GR_LFB_SRC_FMT_565 || format == GR_LFB_SRC_FMT_555 ||
                                            format == GR_LFB_SRC_FMT_1555 || Is32Bit(format) || IsDepthMode(format) ||
                                            format == GR_LFB_SRC_FMT_RLE16);
    FxBool result = FXFALSE;
    if (physical < 0 || !src_data) {
        GL_Error("grLfbWriteRegion", "no such buffer or no source");
    } else if (!format_ok) {
        GL_Error("grLfbWriteRegion", "unsupported source format");
    } else if (!InsideScreen(dst_x, dst_y, src_width, src_height)) {
        GL_Error("grLfbWriteRegion", "region outside the screen");
    } else {
        GL_NoteFrameBufferWrite();
        GL_Drain();
        uint16_t* dst = GL_BufferPixels(physical);
        uint16_t* aux = IsDepthMode(format) ? b.aux : nullptr;
        const uint8_t* src = static_cast<const uint8_t*>(src_data);
        if (format == GR_LFB_SRC_FMT_RLE16) {
            // Runs of (length << 16 | pixel) words fill the rectangle row after row.
            FxU32 x = 0, y = 0;
            for (const uint8_t* s = src; y < src_height; s += 4) {
                uint32_t word;
                std::memcpy(&word, s, 4);
                for (uint32_t n = word >> 16; n > 0 && y < src_height; --n) {
                    SetBlock(dst, int32_t(dst_x + x), int32_t(dst_y + y), uint16_t(word));
                    if (++x == src_width) x = 0, ++y;
                }
                if ((word >> 16) == 0) break;   // a run of nothing ends the data
            }
        } else {
            const size_t bytes = IsWide(format) ? 4 : 2;
            for (FxU32 row = 0; row < src_height; ++row) {
                const uint8_t* s = src + ptrdiff_t(row) * ptrdiff_t(src_stride);
                for (FxU32 x = 0; x < src_width; ++x) {
                    uint32_t v = 0;
                    std::memcpy(&v, s + x * bytes, bytes);
                    uint16_t colour, depth;
                    Decode(format, v, b.lfb_write_format, colour, depth);
                    SetBlock(dst, int32_t(dst_x + x), int32_t(dst_y + row), colour);
                    if (aux) SetBlock(aux, int32_t(dst_x + x), int32_t(dst_y + row), depth);
                }
            }
        }
        result = FXTRUE;
    }
    if (GL_Tracing())
        GL_TraceLine("grLfbWriteRegion(%d, %u, %u, %u, %u, %u, %d, %s) -> %d", dst_buffer, dst_x, dst_y, src_format,
                     src_width, src_height, src_stride, GL_PointerText(src_data).text, result);
    return result;
}

} // extern "C"
