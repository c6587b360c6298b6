// image_files.h: helpers of the image-reader and shade-table tests: a scratch
// folder per test, byte builders for little- and big-endian files, running the
// netpbm / ImageMagick command-line tools and reading the PPM they decode to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "texture/bx_image.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// A fresh folder under BX_TEST_TMP for the running test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("images-") + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" +
                           info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        path = std::filesystem::path(BX_TEST_TMP) / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

inline void Put16LE(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32LE(Bytes& b, uint32_t v)
{
    Put16LE(b, v & 0xFFFF);
    Put16LE(b, v >> 16);
}
inline void Put16BE(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void Put32BE(Bytes& b, uint32_t v)
{
    Put16BE(b, v >> 16);
    Put16BE(b, v & 0xFFFF);
}
inline void PutText(Bytes& b, const char* text)
{
    for (; *text != 0; ++text)
        b.push_back(static_cast<uint8_t>(*text));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline std::string WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Releases an image at the end of a scope.
struct ImageOwner {
    explicit ImageOwner(IndexedImage* i) : image(i) {}
    ~ImageOwner() { BX_FreeImage(image); }
    ImageOwner(const ImageOwner&) = delete;
    ImageOwner& operator=(const ImageOwner&) = delete;
    IndexedImage* operator->() const { return image; }
    explicit operator bool() const { return image != nullptr; }
    uint8_t At(int x, int y) const { return BX_ImagePixels(image)[y * image->width + x]; }
    IndexedImage* image;
};

// A palette filled with a marker value, to see which entries a reader wrote.
inline Palette MarkedPalette(uint8_t marker = 0xEE)
{
    Palette p;
    for (auto& e : p.entry)
        e = {marker, marker, marker};
    return p;
}

// True when the shell finds the program.
inline bool HaveTool(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command with its error output dropped; true on exit code 0.
inline bool RunCommand(const std::string& command)
{
    const std::string quiet = "(" + command + ") 2>/dev/null";
    return std::system(quiet.c_str()) == 0;
}

// An RGB picture, as written to or decoded from a binary PPM (P6, maxval 255).
struct RGBImage {
    int width = 0;
    int height = 0;
    Bytes rgb; // width * height * 3
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline void WritePPM(const std::string& path, const RGBImage& image)
{
    Bytes b;
    PutText(b, ("P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n").c_str());
    Append(b, image.rgb);
    WriteFile(path, b);
}

// Reads a P6 file with maxval 255; an empty image when it is not one.
inline RGBImage ReadPPM(const std::string& path)
{
    RGBImage image;
    const Bytes b = ReadFile(path);
    size_t at = 0;
    auto number = [&]() {
        while (at < b.size() && (b[at] == ' ' || b[at] == '\n' || b[at] == '\r' || b[at] == '\t' || b[at] == '#')) {
            if (b[at] == '#')
                while (at < b.size() && b[at] != '\n')
                    ++at;
            else
                ++at;
        }
        long v = 0;
        while (at < b.size() && b[at] >= '0' && b[at] <= '9')
            v = v * 10 + (b[at++] - '0');
        return v;
    };
    if (b.size() < 2 || b[0] != 'P' || b[1] != '6')
        return image;
    at = 2;
    const long w = number(), h = number(), maxval = number();
    ++at; // the single white-space byte before the samples
    if (maxval != 255 || w <= 0 || h <= 0 || b.size() < at + static_cast<size_t>(w * h * 3))
        return image;
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.rgb.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + w * h * 3));
    return image;
}

// A seeded picture of at most `colours` distinct colours (taken from `table`
// when given, else random), laid out so runs and single pixels both occur.
inline RGBImage PatternImage(int width, int height, int colours, uint32_t seed, const Bytes* table = nullptr)
{
    uint32_t state = seed;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    Bytes palette;
    if (table != nullptr)
        palette = *table;
    for (int i = static_cast<int>(palette.size()) / 3; i < colours; ++i)
        for (int c = 0; c < 3; ++c)
            palette.push_back(static_cast<uint8_t>(next()));
    RGBImage image{width, height, {}};
    int current = 0;
    for (int i = 0; i < width * height; ++i) {
        if (next() % 4 == 0)
            current = static_cast<int>(next() % static_cast<uint32_t>(colours));
        for (int c = 0; c < 3; ++c)
            image.rgb.push_back(palette[static_cast<size_t>(current) * 3 + c]);
    }
    return image;
}

} // namespace imagetest
