// vis_dump_reader.h: reads the record vishost writes with --vis-dump (layout in
// host/vis_dump.h): the header, then frame after frame of 2 x 576 spectrum and
// 2 x 576 waveform bytes. A file that is not such a record is refused with a
// reason; a last frame cut short ends the frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct VisDumpHeader {
    std::uint32_t rate = 0, channels = 0, fpsNumerator = 0, fpsDenominator = 0;
};

class VisDumpReader {
public:
    ~VisDumpReader();
    bool Open(const std::string& path, std::string& error);
    const VisDumpHeader& header() const { return header_; }

    // The next frame into spectrum and waveform; false at the end of the file.
    bool Next(std::uint32_t& index, unsigned char spectrum[2][576], unsigned char waveform[2][576]);

private:
    std::FILE* file_ = nullptr;
    VisDumpHeader header_;
};
