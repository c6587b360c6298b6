// Model file reader internals: the bounded little-endian byte reader, the
// chunk-container walker and the handlers that the loader's files share.
// Only the model file reader (bx_modelfile.cpp, bx_modelread*.cpp) includes
// this header.
//
// Every read is bounded twice: by `limit`, the end of the chunk being read,
// and by the file's size. A read that does not fit fails, leaves its output
// zero and moves nothing, so a handler that checks nothing still never reads
// past its chunk. Floats that are not finite numbers (NaN, infinities) read
// as 0 so that no later conversion or projection works on them.
//
// What does not fit (a record or field cut by its chunk's end, a child past
// its container, a count the chunk cannot back) is reported through Damage,
// which names the file, the chunk and the byte positions in the engine's log,
// at most kMaxDamageLines lines per load.
#pragma once

#include <cstdint>
#include <cstdio>

#include "world/bx_modelfile.h"

struct Model;

struct ModelReader {
    static constexpr int32_t kMaxDamageLines = 8;

    std::FILE* file = nullptr;
    const char* name = nullptr; // the file name as opened, for the log
    int64_t size = 0;   // bytes in the file
    int64_t pos = 0;    // current position
    int64_t limit = 0;  // reads never pass this position
    uint16_t chunkid = 0;     // the chunk being read (set by BX_ReadChunks)
    int64_t chunkstart = 0;   // position of its header
    int32_t damagelines = 0;  // damage lines written for this load

    bool Open(const char* filename);
    // Logs one damage line about this file (see BX_LogDamage).
    void Damage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Close();
    // Absolute seek; positions beyond the file are refused.
    bool Seek(int64_t to);
    int64_t Left() const { return limit > pos ? limit - pos : 0; }

    // n raw bytes, or false with out zeroed when they do not fit.
    bool Bytes(void* out, int64_t n);
    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool I16(int16_t& v);
    bool I32(int32_t& v);
    bool F32(float& v);
    // A NUL-terminated string of at most BX_FILE_STRING_MAX bytes. Copies at
    // most cap - 1 characters to out and always terminates it. Stops after the
    // NUL, after BX_FILE_STRING_MAX bytes or at the limit. False when not even
    // one byte could be read.
    bool String(char* out, int32_t cap);
};

// Little-endian decoding of fields inside a record already read into memory.
uint16_t BX_FileU16(const uint8_t* p);
int32_t BX_FileI32(const uint8_t* p);
float BX_FileF32(const uint8_t* p); // non-finite values give 0

struct ChunkHeader {
    uint16_t id;
    int64_t start;  // position of the header
    int64_t end;    // start + length
};

// Walks the children of the container [start, end): for each child that lies
// wholly inside, sets reader.limit to the child's end, positions the reader
// after its header and calls handle(header); then seeks to the child's end.
// A child that reaches past the container, a header that does not fit, or a
// length below the 6-byte header (which would never advance) ends the walk.
template <typename Handler>
void BX_ReadChunks(ModelReader& reader, int64_t start, int64_t end, Handler&& handle) {
    int64_t pos = start;
    while (pos + BX_FILE_CHUNKHEADER <= end) {
        reader.limit = end;
        uint16_t id;
        int32_t length;
        if (!reader.Seek(pos) || !reader.U16(id) || !reader.I32(length)) return;
        if (length < BX_FILE_CHUNKHEADER) {
            reader.Damage("chunk 0x%04X at byte %lld gives length %d, less than its 6-byte header", id,
                          static_cast<long long>(pos), length);
            return;
        }
        const ChunkHeader header{id, pos, pos + length};
        if (header.end > end) {
            reader.Damage("chunk 0x%04X at byte %lld reaches byte %lld, past the end of its container at byte %lld", id,
                          static_cast<long long>(pos), static_cast<long long>(header.end), static_cast<long long>(end));
            return;
        }
        reader.limit = header.end;
        reader.chunkid = id;
        reader.chunkstart = pos;
        handle(header);
        pos = header.end;
    }
    if (pos < end)
        reader.Damage("%lld stray bytes at byte %lld, too few for a chunk header, before the end of their container",
                      static_cast<long long>(end - pos), static_cast<long long>(pos));
}

// The geometry chunk 0x1000 (bx_modelreadgeom.cpp): segments and their
// vertices, polygons, pivots, matrices, keys and links. The reader stands
// after the chunk header.
void BX_ReadGeometry(ModelReader& reader, Model* model, const ChunkHeader& chunk);
