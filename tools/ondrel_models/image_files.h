// image_files.h: 8-bit palette images and the files the engine reads them
// from, written by the model builder: PCX (version 5, run-length coded, one
// plane, the 256-colour palette after a 12 marker), BMP (Windows 3 bitmap,
// 8 bits per pixel, uncompressed, rows bottom-up) and the engine's
// shade-table file (int32 header value, int32 row count, rows of 256 bytes).
//
// Palette components are the engine's 0..63; the files carry them scaled to
// 0..255 (c * 4 + c / 16), which the engine's readers shift back to 0..63.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace models {

struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;  // 0..63 each
};

struct Image8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;    // width * height indices, top row first
    std::array<Rgb6, 256> palette{};

    Image8(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    std::uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Each writes the whole file; false with a message in *error when it cannot.
bool WritePCX(const std::string& path, const Image8& image, std::string* error);
bool WriteBMP(const std::string& path, const Image8& image, std::string* error);
bool WriteShadeTable(const std::string& path, std::int32_t headerValue, const std::vector<std::uint8_t>& rows,
                     std::string* error);

}  // namespace models
