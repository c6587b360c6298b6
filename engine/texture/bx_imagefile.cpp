// bx_imagefile.cpp: opening, sizing and buffered reading of the files the image
// and shade-table readers work on (see bx_imagefile.h for the contract).
#include "texture/bx_imagefile.h"

#include "texture/bx_image.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

// Serves a regular file through a 4096-byte window: bytes are drained from the buffer, and Fill
// loads the next block once cursor reaches filled. Fill reads on without seeking, so the stdio
// position must stay at bufferstart + filled; Seek keeps to this by moving only cursor inside the
// window and emptying the window otherwise. A failed opening leaves file null and size 0, so reads
// deliver nothing.
ImageFile::ImageFile(const char* path)
{
    if (path == nullptr)
        return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), error) || error)
        return;
    std::FILE* opened = std::fopen(path, "rb");
    if (opened == nullptr)
        return;
    long end = -1;
    if (std::fseek(opened, 0, SEEK_END) == 0)
        end = std::ftell(opened);
    if (end < 0 || std::fseek(opened, 0, SEEK_SET) != 0) {
        std::fclose(opened);
        return;
    }
    file = opened;
    size = end;
}

ImageFile::~ImageFile()
{
    if (file != nullptr)
        std::fclose(file);
}

bool ImageFile::Fill()
{
    // Must come before filled is cleared: with bufferstart 4096 and filled 4096, the next block
    // starts at 8192.
    bufferstart += static_cast<int64_t>(filled);
    cursor = 0;
    filled = 0;
    if (file == nullptr || bufferstart >= size)
        return false;
    size_t want = static_cast<size_t>(std::min<int64_t>(sizeof(buffer), size - bufferstart));
    filled = std::fread(buffer, 1, want, file);
    return filled > 0;
}

size_t ImageFile::Read(void* destination, size_t n)
{
    auto* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < n) {
        if (cursor == filled && !Fill())
            break;
        size_t take = std::min(n - done, filled - cursor);
        std::memcpy(out + done, buffer + cursor, take);
        cursor += take;
        done += take;
    }
    return done;
}

bool ImageFile::Seek(int64_t position)
{
    if (file == nullptr)
        return false;
    int64_t target = std::clamp<int64_t>(position, 0, size);
    // The window's end counts as inside: cursor then equals filled, and the next read refills from
    // there.
    if (target >= bufferstart && target <= bufferstart + static_cast<int64_t>(filled)) {
        cursor = static_cast<size_t>(target - bufferstart);
    } else {
        if (std::fseek(file, static_cast<long>(target), SEEK_SET) != 0) {
            target = size; // unreachable position: behave as at the end
        }
        bufferstart = target;
        cursor = 0;
        filled = 0;
    }
    return target == position;
}

bool ImageFile::Skip(uint64_t n)
{
    // Compared unsigned, before the cast below, so a huge n cannot turn negative and move
    // backwards.
    if (n > static_cast<uint64_t>(Left())) {
        Seek(size);
        return false;
    }
    return Seek(Position() + static_cast<int64_t>(n));
}

bool BX_ReadSides(ImageFile& file, int32_t& width, int32_t& height)
{
    uint8_t header[4];
    if (!file.ReadAll(header, sizeof header))
        return false;
    // Sign-extends the word: bytes FF FF give -1, not 65535, so callers must check the range.
    width = static_cast<int16_t>(BX_ReadLE16(header));
    height = static_cast<int16_t>(BX_ReadLE16(header + 2));
    return true;
}

void BX_StoreColours(Palette* palette, const uint8_t* colours, size_t n)
{
    if (palette == nullptr)
        return;
    auto* out = reinterpret_cast<uint8_t*>(palette->entry);
    // Scales 0..255 to 0..63: 255 becomes 63, and 3 becomes 0.
    for (size_t i = 0; i < n && i < sizeof(Palette); ++i)
        out[i] = static_cast<uint8_t>(colours[i] >> 2);
}
