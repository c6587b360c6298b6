// bx_imagefile.h: the file a reader of images or shade tables works on for
// one call, with bounded, buffered, byte-level reads.
//
// Owns the open file for the life of one ImageFile (closed by the destructor,
// so every return path of a reader closes it). Only regular files are opened:
// a directory, device or FIFO under a texture's name counts as missing, so a
// hostile model folder cannot make a reader block. The file's size is taken
// once at opening; positions never pass it, and every read reports how much it
// really delivered, so readers can stop at the end of the file.
//
// Also holds the little- and big-endian field decoders of the file formats and
// the small steps several readers share. Readers name a damaged file (bad
// header, truncated at byte N, a chunk past the end of the file) in the
// engine's log through BX_LogDamage (world/bx_status.h), whatever they return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "world/bx_status.h"

struct Palette;

class ImageFile {
public:
    // Opens path in binary read mode; IsOpen() tells whether that worked.
    explicit ImageFile(const char* path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool IsOpen() const { return file != nullptr; }

    // Bytes in the file, the current position, and the bytes after it.
    int64_t Size() const { return size; }
    int64_t Position() const { return bufferstart + static_cast<int64_t>(cursor); }
    int64_t Left() const { return size - Position(); }

    // Next byte 0..255, or -1 at the end of the file or on a read error.
    int Byte()
    {
        if (cursor == filled && !Fill())
            return -1;
        return buffer[cursor++];
    }

    // Reads up to n bytes into destination; returns how many it read.
    size_t Read(void* destination, size_t n);

    // Reads exactly n bytes; false (and an unspecified part read) when short.
    bool ReadAll(void* destination, size_t n) { return Read(destination, n) == n; }

    // Moves to an absolute position, or by n bytes forward. A target beyond
    // the end leaves the file at its end and returns false.
    bool Seek(int64_t position);
    bool Skip(uint64_t n);

private:
    bool Fill();

    std::FILE* file = nullptr;
    int64_t size = 0;
    int64_t bufferstart = 0; // file position of buffer[0]
    size_t cursor = 0;       // next byte of buffer to deliver
    size_t filled = 0;       // valid bytes in buffer
    uint8_t buffer[4096];
};

inline uint16_t BX_ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint16_t BX_ReadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t BX_ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t BX_ReadBE32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Reads the two little-endian signed 16-bit sides that open a PAK or BLK file.
bool BX_ReadSides(ImageFile& file, int32_t& width, int32_t& height);

// Stores n file colour bytes (R, G, B, R, ...; 8 bits each) from palette byte 0
// on, each shifted right by 2; n is at most 768. A null palette stores nothing.
void BX_StoreColours(Palette* palette, const uint8_t* colours, size_t n);
