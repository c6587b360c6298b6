// bxo_dump: lists and checks a Brelvix model file held in memory.
//
// DumpModel walks the chunk tree without trusting any length or count: every
// read is bounded by the chunk it belongs to, so a damaged file is listed as
// far as it makes sense and each fault is reported with the file offset of the
// chunk where it was found ("problem at 0x00001a2c: ..."). Problems are breaks
// of the format's limits that the engine's reader has to repair or drop
// (indices out of range, counts beyond the data, truncated chunks); warnings
// are legal but suspicious contents (undefined render methods, key frames out
// of order). After the tree come summaries of the segments, materials,
// textures, shade tables and cameras.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace bxo {

struct DumpOptions {
    bool records = false; // also list every vertex, polygon and key
    bool tree = true;     // list the chunk tree (summaries and problems always)
};

struct DumpResult {
    int problems = 0;
    int warnings = 0;
};

DumpResult DumpModel(const std::vector<uint8_t>& bytes, std::ostream& out, const DumpOptions& options = {});

} // namespace bxo
