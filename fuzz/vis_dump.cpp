// Fuzz target of the --vis-dump record's reader (tools/winhost's
// VisDumpReader, which the Windows test host replays): any bytes as a record
// are refused with a reason or give the header and exactly the whole frames
// the file holds, each with the bytes at its place in the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image_fuzz.h"
#include "vis_dump_reader.h"

namespace {

constexpr std::size_t kHeader = 24, kFrame = 4 + 4 * 576;

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file;
    VisDumpReader reader;
    std::string error;
    const bool record = size >= kHeader && std::memcmp(data, "VISDUMP1", 8) == 0;
    if (reader.Open(file.Hold(data, size), error) != record || (!record && error.empty()))
        std::abort();
    if (!record)
        return 0;
    if (reader.header().rate != U32(data + 8) || reader.header().fpsDenominator != U32(data + 20))
        std::abort();
    std::uint32_t index;
    unsigned char spectrum[2][576], waveform[2][576];
    std::size_t frames = 0;
    while (reader.Next(index, spectrum, waveform)) {
        const std::uint8_t* at = data + kHeader + frames * kFrame;
        if (index != U32(at) || std::memcmp(spectrum, at + 4, sizeof spectrum) != 0 ||
            std::memcmp(waveform, at + 4 + sizeof spectrum, sizeof waveform) != 0)
            std::abort();
        ++frames;
    }
    if (frames != (size - kHeader) / kFrame)
        std::abort();
    return 0;
}
