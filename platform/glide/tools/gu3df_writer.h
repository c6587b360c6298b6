// gu3df_writer.h: writes Glide 3DF texture files, for tests and tools.
// Header-only, standard library only; the reader is gu3dfGetInfo / gu3dfLoad.
//
// File layout written: "3df v<version>\n", "<format name>\n",
// "lod range: <small> <large>\n", "aspect ratio: <w> <h>\n", then the NCC
// table (yiq, ayiq8422: 16 Y, 12 I, 12 Q values as big-endian 16-bit words)
// or the palette (p8, ap88: 256 big-endian 32-bit entries), then the texels of
// every level, largest first: one byte each for the 8-bit formats, big-endian
// 16-bit words for the others.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gu3df {

struct Texture {
    std::string version = "1.1";
    std::string format_name = "rgb565"; // i8, a8, ai44, yiq, rgb332, rgb565, argb8332, argb1555,
                                        // ayiq8422, argb4444, ai88, p8, ap88
    int small_size = 1;                 // texels on the longer side of the smallest level
    int large_size = 1;                 // ... of the largest level
    int aspect_w = 1, aspect_h = 1;     // 8 1 ... 1 1 ... 1 8
    std::vector<uint16_t> ncc;          // 40 values for yiq and ayiq8422
    std::vector<uint32_t> palette;      // 256 entries 0x00RRGGBB for p8 and ap88
    std::vector<uint16_t> texels;       // every level, largest first; 8-bit formats use the low byte
};

inline bool IsWideFormat(const std::string& name)
{
    return name == "rgb565" || name == "argb8332" || name == "argb1555" || name == "ayiq8422" ||
           name == "argb4444" || name == "ai88" || name == "ap88";
}

// Texels of one level whose longer side is size texels.
inline int LevelTexels(int size, int aspect_w, int aspect_h)
{
    const int ratio = aspect_w > aspect_h ? aspect_w / aspect_h : aspect_h / aspect_w;
    const int shorter = size / ratio > 0 ? size / ratio : 1;
    return size * shorter;
}

// Texels of all levels from large_size down to small_size.
inline int ChainTexels(int small_size, int large_size, int aspect_w, int aspect_h)
{
    int n = 0;
    for (int size = large_size; size >= small_size && size > 0; size /= 2) n += LevelTexels(size, aspect_w, aspect_h);
    return n;
}

inline std::vector<uint8_t> Encode(const Texture& t)
{
    std::string header = "3df v" + t.version + "\n" + t.format_name + "\nlod range: " + std::to_string(t.small_size) +
                         " " + std::to_string(t.large_size) + "\naspect ratio: " + std::to_string(t.aspect_w) + " " +
                         std::to_string(t.aspect_h) + "\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    const auto put16 = [&out](uint32_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    for (uint16_t v : t.ncc) put16(v);
    for (uint32_t v : t.palette) {
        put16(v >> 16);
        put16(v & 0xFFFFu);
    }
    const bool wide = IsWideFormat(t.format_name);
    for (uint16_t v : t.texels) {
        if (wide)
            put16(v);
        else
            out.push_back(uint8_t(v));
    }
    return out;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline bool WriteFile(const std::string& path, const Texture& t)
{
    return WriteBytes(path, Encode(t));
}

} // namespace gu3df
