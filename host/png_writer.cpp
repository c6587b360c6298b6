// png_writer.cpp: libpng behind WritePng, and the numbered PNG sequence.
//
// A picture is written to "<path>.part" and renamed into place (part_file.h),
// so a reader never sees half a file. libpng reports errors by longjmp; everything that
// must be released across it is held outside the setjmp frame.
#include "png_writer.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "part_file.h"

namespace {

struct PngError {
    char text[256] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(e->text, sizeof e->text, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Only plain locals live across setjmp here; the row table is built by the caller.
bool Encode(std::FILE* file, const RgbFrame& frame, png_bytep* rows, PngError& err) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnPngError, OnPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The board's dithered pixels defeat PNG's prediction filters: unfiltered
    // rows come out smaller and several times faster; zlib level 3 is the
    // knee between time and size for these pictures.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

class PngSequenceWriter : public FrameWriter {
public:
    explicit PngSequenceWriter(std::string pattern) : pattern_(std::move(pattern)) {}
    bool Write(const Picture565& picture, std::string& error) override {
        Rgb565ToRgb(picture, rgb_);
        return WritePng(FramePath(pattern_, next_++), rgb_, error);
    }
    bool Finish(std::string&) override { return true; }

private:
    std::string pattern_;
    unsigned long long next_ = 0;
    RgbFrame rgb_;
};

}  // namespace

bool WritePng(const std::string& path, const RgbFrame& frame, std::string& error) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgb.size() != static_cast<std::size_t>(frame.width) * frame.height * 3) {
        error = "cannot write " + path + ": no picture";
        return false;
    }
    PartFile part(path);
    std::FILE* file = std::fopen(part.part().c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(&frame.rgb[static_cast<std::size_t>(y) * frame.width * 3]);
    PngError err;
    errno = 0;
    bool ok = Encode(file, frame, rows.data(), err);
    int saved = errno;
    bool closed = std::fclose(file) == 0;
    if (!closed) saved = errno;
    if (!ok || !closed) {
        // A failed write (a full disk) says why in errno; libpng only says "Write Error".
        error = "cannot write " + path + ": " + (saved != 0 || !err.text[0] ? std::strerror(saved) : err.text);
        return false;
    }
    return part.Commit(error);
}

bool IsFramePattern(const std::string& pattern) {
    int conversions = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '0') ++j;
        std::size_t digits = 0;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) ++j, ++digits;
        if (digits > 2 || j >= pattern.size() || pattern[j] != 'd') return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

std::string FramePath(const std::string& pattern, unsigned long long index) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = pattern.find('d', i);
        std::string spec = pattern.substr(i, j - i) + "llu";  // "%05" + "llu"
        char number[128];
        std::snprintf(number, sizeof number, spec.c_str(), index);
        out += number;
        i = j;
    }
    return out;
}

std::unique_ptr<FrameWriter> MakePngSequenceWriter(const std::string& pattern) {
    return std::make_unique<PngSequenceWriter>(pattern);
}
