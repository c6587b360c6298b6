// board/gl_texcache.cpp: the decoded-texture cache described in gl_texcache.h, and
// the decoding of every texel format into A8R8G8B8.
//
// Texel layouts (bit fields widened by bit replication, gl_tables.h):
//   0 RGB 3-3-2, 1 YIQ 4-2-2 (NCC), 2 A8 (A = R = G = B), 3 I8, 4 AI 4-4,
//   5 P8 (palette), 8 ARGB 8-3-3-2, 9 AYIQ 8-4-2-2, 10 RGB 5-6-5, 11 ARGB
//   1-5-5-5, 12 ARGB 4-4-4-4, 13 AI 8-8, 14 AP 8-8. 16-bit texels are stored in
//   the host's byte order. Formats without alpha read alpha 255.
#include "gl_texcache.h"

#include "base/gl_tables.h"
#include "gl_board.h"
#include "gl_profile.h"
#include "gl_queue.h"
#include "gl_texlayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Key {
    uint32_t base = 0, even_odd = 0;
    int32_t small_lod = 0, large_lod = 0, aspect = 0, format = 0, ncc = 0;
    int32_t multibase = 0;
    uint32_t multibase_address[4] = {};   // zero unless multibase
    bool operator==(const Key&) const = default;
};

struct Entry {
    Key key;
    uint32_t begin = 0, end = 0;  // the texture-memory bytes the texture was read from
    std::vector<uint32_t> texels;
    int32_t level_offset[9] = {};
    uint64_t last_use = 0;
};

struct Cache {
    std::vector<Entry> entries;
    uint64_t clock = 0;
    size_t texels = 0;
};

Cache& TheCache()
{
    // Never destroyed: queued spans may still read decoded texels while the
    // process runs its exit handlers.
    static Cache& cache = *new Cache;
    return cache;
}

bool UsesPalette(int32_t f) { return f == GR_TEXFMT_P_8 || f == GR_TEXFMT_AP_88; }
bool UsesNcc(int32_t f) { return f == GR_TEXFMT_YIQ_422 || f == GR_TEXFMT_AYIQ_8422; }

// Decode tables of a format: an 8-bit texel is low[t] | alpha, a 16-bit one
// high[t >> 8] | low[t & 0xFF].
struct Decoder {
    const uint32_t* low;
    const uint32_t* high;
    uint32_t alpha;
};

Decoder DecoderOf(int32_t format, int32_t ncc)
{
    const GLTables& t = GL_Tables();
    const GLBoard& b = gl_board;
    switch (format) {
    case GR_TEXFMT_RGB_332: return {t.rgb332, nullptr, 0xFF000000u};
    case GR_TEXFMT_YIQ_422: return {b.ncc[ncc], nullptr, 0xFF000000u};
    case GR_TEXFMT_ALPHA_8: return {t.alpha8, nullptr, 0};
    case GR_TEXFMT_INTENSITY_8: return {t.intensity8, nullptr, 0xFF000000u};
    case GR_TEXFMT_ALPHA_INTENSITY_44: return {t.ai44, nullptr, 0};
    case GR_TEXFMT_P_8: return {b.palette, nullptr, 0xFF000000u};
    case GR_TEXFMT_ARGB_8332: return {t.rgb332, t.alpha_high, 0};
    case GR_TEXFMT_AYIQ_8422: return {b.ncc[ncc], t.alpha_high, 0};
    case GR_TEXFMT_RGB_565: return {t.rgb565_low, t.rgb565_high, 0};
    case GR_TEXFMT_ARGB_1555: return {t.argb1555_low, t.argb1555_high, 0};
    case GR_TEXFMT_ARGB_4444: return {t.argb4444_low, t.argb4444_high, 0};
    case GR_TEXFMT_ALPHA_INTENSITY_88: return {t.intensity8, t.alpha_high, 0};
    default: return {b.palette, t.alpha_high, 0};   // AP 88
    }
}

void Decode(Entry& e)
{
    const Key& k = e.key;
    const Decoder d = DecoderOf(k.format, k.ncc);
    const uint8_t* memory = gl_board.tmu.data();
    const uint32_t bytes_per_texel = GL_TexelBytes(k.format);
    const uint32_t* multibase = k.multibase ? k.multibase_address : nullptr;
    uint32_t texels = 0;
    e.begin = k.base;
    e.end = k.base + 1;
    for (int32_t lod = k.large_lod; lod <= k.small_lod; ++lod) {
        const GLLevelSize s = GL_LevelSize(lod, k.aspect);
        texels += uint32_t(s.width * s.height);
    }
    // One spare texel after the last: the span routine reads texels in pairs.
    e.texels.assign(texels + 1, 0);
    uint32_t* out = e.texels.data();
    for (int32_t lod = k.large_lod; lod <= k.small_lod; ++lod) {
        const GLLevelSize s = GL_LevelSize(lod, k.aspect);
        const uint32_t n = uint32_t(s.width * s.height);
        // A level left out by the even/odd mask is not in this unit's memory;
        // it shows the texture's first bytes.
        const uint8_t* src = memory + k.base;
        if (GL_LevelSelected(lod, k.even_odd)) {
            // Addresses are limited so that a level always lies inside the
            // memory and its guard (grTexSource and grTexMultibaseAddress check them).
            const uint32_t at = GL_LevelAddress(k.base, multibase, k.large_lod, lod, k.aspect, k.format, k.even_odd);
            src = memory + at;
            e.begin = std::min(e.begin, at);
            e.end = std::max(e.end, at + n * bytes_per_texel);
        }
        e.level_offset[lod] = int32_t(out - e.texels.data());
        if (!d.high) {
            for (uint32_t i = 0; i < n; ++i) out[i] = d.low[src[i]] | d.alpha;
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                uint16_t t;
                std::memcpy(&t, src + 2 * i, 2);
                out[i] = d.high[t >> 8] | d.low[t & 0xFFu];
            }
        }
        out += n;
    }
}

// Queued primitives may still read a copy that is dropped: the queue is
// drained before the first one goes.
template <typename Drop>
void DropIf(Drop drop)
{
    Cache& c = TheCache();
    if (std::any_of(c.entries.begin(), c.entries.end(), [&](const Entry& e) { return drop(e); })) {
        const GLProfScope profile(GLProfPart::kTexture);
        GL_Drain();
    }
    for (size_t i = 0; i < c.entries.size();) {
        if (drop(c.entries[i])) {
            c.texels -= c.entries[i].texels.size();
            c.entries[i] = std::move(c.entries.back());
            c.entries.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace

const uint32_t* GL_DecodedTexture(const GLRenderState& rs, int32_t level_offset[9])
{
    Cache& c = TheCache();
    Key key;
    key.base = rs.tex_base;
    key.even_odd = rs.tex_even_odd;
    key.small_lod = rs.tex_small_lod;
    key.large_lod = rs.tex_large_lod;
    key.aspect = rs.tex_aspect;
    key.format = rs.tex_format;
    key.ncc = UsesNcc(rs.tex_format) ? rs.tex_ncc_table : 0;
    key.multibase = rs.tex_multibase;
    if (rs.tex_multibase)
        for (int i = 0; i < 4; ++i) key.multibase_address[i] = rs.tex_multibase_address[i];
    Entry* hit = nullptr;
    for (Entry& e : c.entries)
        if (e.key == key) hit = &e;
    if (!hit) {
        // Make room, oldest first, then decode.
        if (!c.entries.empty() && (c.texels > GL_TEXCACHE_TEXELS || c.entries.size() >= GL_TEXCACHE_ENTRIES)) {
            const GLProfScope profile(GLProfPart::kTexture);
            GL_Drain();
        }
        while (!c.entries.empty() && (c.texels > GL_TEXCACHE_TEXELS || c.entries.size() >= GL_TEXCACHE_ENTRIES)) {
            size_t oldest = 0;
            for (size_t i = 1; i < c.entries.size(); ++i)
                if (c.entries[i].last_use < c.entries[oldest].last_use) oldest = i;
            c.texels -= c.entries[oldest].texels.size();
            c.entries[oldest] = std::move(c.entries.back());
            c.entries.pop_back();
        }
        c.entries.emplace_back();
        hit = &c.entries.back();
        hit->key = key;
        Decode(*hit);
        c.texels += hit->texels.size();
    }
    hit->last_use = ++c.clock;
    std::memcpy(level_offset, hit->level_offset, sizeof hit->level_offset);
    return hit->texels.data();
}

void GL_ForgetTexturesIn(uint32_t begin, uint32_t end)
{
    DropIf([&](const Entry& e) { return e.begin < end && begin < e.end; });
}

void GL_ForgetTexturesUsing(int32_t table)
{
    DropIf([&](const Entry& e) {
        return table == GR_TEXTABLE_PALETTE ? UsesPalette(e.key.format) : (UsesNcc(e.key.format) && e.key.ncc == table);
    });
}

void GL_ForgetAllTextures()
{
    DropIf([](const Entry&) { return true; });
}
