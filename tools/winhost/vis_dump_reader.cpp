// vis_dump_reader.cpp: the --vis-dump record, read back (see vis_dump_reader.h).
#include "vis_dump_reader.h"

#include <cstring>

namespace {

// Reads a vis dump front to back through one open FILE. Open checks the signature and decodes the
// header, which leaves the file at the first frame; each Next then consumes one fixed-size record.
// Integers are assembled byte by byte as little-endian, so the host's byte order doesn't matter:
// 44 AC 00 00 gives 0xAC44, or 44100.
std::uint32_t GetU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

VisDumpReader::~VisDumpReader() {
    if (file_) std::fclose(file_);
}

bool VisDumpReader::Open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    unsigned char h[24];
    // Eight signature bytes and four 32-bit fields make the 24 bytes; a shorter file is refused
    // the same way.
    if (std::fread(h, sizeof h, 1, file_) != 1 || std::memcmp(h, "VISDUMP1", 8) != 0) {
        error = path + " is not a vis dump (no VISDUMP1 header)";
        return false;
    }
    header_.rate = GetU32(h + 8);
    header_.channels = GetU32(h + 12);
    header_.fpsNumerator = GetU32(h + 16);
    header_.fpsDenominator = GetU32(h + 20);
    return true;
}

bool VisDumpReader::Next(std::uint32_t& index, unsigned char spectrum[2][576], unsigned char waveform[2][576]) {
    // A 4-byte index, 1152 spectrum bytes and 1152 waveform bytes: 2308 in all.
    unsigned char frame[4 + 4 * 576];
    if (file_ == nullptr || std::fread(frame, sizeof frame, 1, file_) != 1) return false;
    index = GetU32(frame);
    std::memcpy(spectrum, frame + 4, 2 * 576);
    std::memcpy(waveform, frame + 4 + 2 * 576, 2 * 576);
    return true;
}
