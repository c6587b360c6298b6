// vis_dump.cpp: writes the --vis-dump record (see vis_dump.h).
#include "vis_dump.h"

#include <cerrno>
#include <cstring>

namespace {

// Shifts the bytes out lowest first, so the record does not depend on the machine's byte order:
// 44100 (0xAC44) becomes 44 AC 00 00.
void PutU32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

std::FILE* OpenVisDump(const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) error = "cannot write the visualisation dump " + path + ": " + std::strerror(errno);
    return f;
}

void VisDumpSource::SetFrameRate(std::uint32_t numerator, std::uint32_t denominator, std::uint32_t sampleRate) {
    numerator_ = numerator;
    // A zero denominator is stored as 1, so a reader can divide by it.
    denominator_ = denominator ? denominator : 1;
    rate_ = sampleRate;
}

void VisDumpSource::Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
                         unsigned char spectrum[2][576], unsigned char waveform[2][576]) {
    // The inner source runs before the checks, so the module still gets its data after a failed
    // write; only the recording stops.
    inner_.Fill(positionUs, latencyMs, spectrumNch, waveformNch, spectrum, waveform);
    if (!ok_ || file_ == nullptr) return;
    if (!header_) {
        unsigned char header[kVisDumpHeaderBytes];
        std::memcpy(header, kVisDumpMagic, 8);
        PutU32(header + 8, rate_);
        PutU32(header + 12, 2);
        PutU32(header + 16, numerator_);
        PutU32(header + 20, denominator_);
        ok_ = std::fwrite(header, sizeof header, 1, file_) == 1;
        header_ = true;
    }
    unsigned char index[4];
    PutU32(index, frame_++);
    // Both arrays arrive as pointers, so their size is spelled out. The first failed write ends
    // the chain, and ok_ then stays false.
    ok_ = ok_ && std::fwrite(index, 4, 1, file_) == 1 && std::fwrite(spectrum, 2 * 576, 1, file_) == 1 &&
          std::fwrite(waveform, 2 * 576, 1, file_) == 1;
}
