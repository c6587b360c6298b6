// Model file reader: the bounded byte reader over a stdio file (see
// bx_modelread.h). Owns nothing beyond the FILE it opens; decodes every
// number byte by byte as little-endian, whatever the host's byte order.
#include "world/bx_modelread.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "world/bx_status.h"

bool ModelReader::Open(const char* filename) {
    if (!filename) return false;
    // Only regular files: a directory, pipe or device has no size to bound
    // the reads by.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(filename), error) || error) return false;
    file = std::fopen(filename, "rb");
    if (!file) return false;
    // Starting at -1 sends a failed seek down the same path as a failed ftell, which also gives
    // -1.
    long end = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    // Only the pointer is kept, so the caller's string must outlive the last Damage call.
    name = filename;
    size = end;
    pos = 0;
    // Until BX_ReadChunks narrows it, the whole file is the bound; BX_LoadModel reads the file
    // chunk's header under it.
    limit = size;
    damagelines = 0;
    return true;
}

void ModelReader::Damage(const char* format, ...) {
    if (BX_LogFileName == nullptr || damagelines > kMaxDamageLines) return;
    char detail[160];
    // With a maximum of 8, calls 1 to 8 log their detail, the ninth logs the closing notice and
    // leaves the counter at 9, and later calls return above.
    if (damagelines++ == kMaxDamageLines) {
        std::snprintf(detail, sizeof detail, "further damage not listed");
    } else {
        va_list args;
        va_start(args, format);
        std::vsnprintf(detail, sizeof detail, format, args);
        va_end(args);
    }
    BX_LogDamage(name, "model file", "%s", detail);
}

void ModelReader::Close() {
    if (file) std::fclose(file);
    file = nullptr;
}

bool ModelReader::Seek(int64_t to) {
    // fseek takes a long, which has only 32 bits on some platforms.
    if (to < 0 || to > size || to > LONG_MAX) return false;
    if (to == pos) return true;
    if (std::fseek(file, static_cast<long>(to), SEEK_SET) != 0) return false;
    pos = to;
    return true;
}

bool ModelReader::Bytes(void* out, int64_t n) {
    // With pos 100, limit 110 and n 18, Left() is 10: the log says 8 bytes short and pos stays
    // 100, so a smaller read can still succeed.
    if (n < 0 || n > Left() || n > size - pos) {
        if (n > 0) std::memset(out, 0, static_cast<size_t>(n));
        Damage("chunk 0x%04X at byte %lld ends at byte %lld, %lld bytes short of the field at byte %lld", chunkid,
               static_cast<long long>(chunkstart), static_cast<long long>(limit < size ? limit : size),
               static_cast<long long>(n - Left()), static_cast<long long>(pos));
        return false;
    }
    const size_t got = std::fread(out, 1, static_cast<size_t>(n), file);
    // A short read still advances pos by what fread consumed, because Seek skips the fseek when
    // pos already equals its target.
    pos += static_cast<int64_t>(got);
    if (got != static_cast<size_t>(n)) {
        std::memset(out, 0, static_cast<size_t>(n));
        return false;
    }
    return true;
}

uint16_t BX_FileU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int32_t BX_FileI32(const uint8_t* p) {
    // Each byte is widened to unsigned first, since shifting a top byte of 0x80 or more by 24
    // would overflow int.
    const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(u);
}

float BX_FileF32(const uint8_t* p) {
    const int32_t bits = BX_FileI32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return std::isfinite(f) ? f : 0.0f;
}

bool ModelReader::U8(uint8_t& v) {
    return Bytes(&v, 1);
}

bool ModelReader::U16(uint16_t& v) {
    uint8_t b[2];
    const bool ok = Bytes(b, 2);
    // Decoding without testing ok is fine: a failed Bytes zeroes b, so v becomes 0.
    v = BX_FileU16(b);
    return ok;
}

bool ModelReader::I16(int16_t& v) {
    uint16_t u;
    const bool ok = U16(u);
    v = static_cast<int16_t>(u);
    return ok;
}

bool ModelReader::I32(int32_t& v) {
    uint8_t b[4];
    const bool ok = Bytes(b, 4);
    v = BX_FileI32(b);
    return ok;
}

bool ModelReader::F32(float& v) {
    uint8_t b[4];
    const bool ok = Bytes(b, 4);
    v = BX_FileF32(b);
    return ok;
}

bool ModelReader::String(char* out, int32_t cap) {
    int32_t kept = 0;
    int32_t read = 0;
    // The loop counts bytes consumed, not kept, so a name cut by a small cap is still read through
    // its NUL and the next string starts in the right place.
    while (read < BX_FILE_STRING_MAX) {
        uint8_t c;
        if (Left() == 0) {
            Damage("chunk 0x%04X at byte %lld ends at byte %lld inside a string, before its NUL", chunkid,
                   static_cast<long long>(chunkstart), static_cast<long long>(pos));
            break;
        }
        if (!U8(c)) break;
        ++read;
        if (c == 0) break;
        if (kept < cap - 1) out[kept++] = static_cast<char>(c);
    }
    if (cap > 0) out[kept] = 0;
    // An empty string counts as read, because its NUL was consumed.
    return read > 0;
}
