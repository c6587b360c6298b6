// bxo_dump: the chunk walker and checker behind the bxo-dump program (see
// bxo_dump.h). It reads the file bytes through bounded cursors only; it never
// allocates by a count taken from the file, so hostile files cost no more
// memory than their own size.
#include "bxo_dump.h"

#include "bxo_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace bxo {
namespace {

// A read window [pos, end) over the file bytes.
struct Cursor {
    // Not owned: it points at the vector given to the Dumper, which must outlive the cursor.
    const std::vector<uint8_t>* bytes;
    // An offset from the start of the file, not of the window, so it can be used directly in
    // messages and for new cursors.
    size_t pos;
    size_t end;

    // A position beyond the end counts as nothing left; a plain subtraction would wrap round to a
    // huge unsigned number.
    size_t left() const { return pos < end ? end - pos : 0; }
    // All or nothing: when fewer than n bytes are left, neither the target nor the position
    // changes. The getters rest on this for their zero results.
    bool take(void* out, size_t n) {
        if (left() < n) return false;
        std::memcpy(out, bytes->data() + pos, n);
        pos += n;
        return true;
    }
    // Each getter stores 0 when the window has too few bytes left.
    bool u8(uint8_t& v) {
        v = 0;
        return take(&v, 1);
    }
    bool u16(uint16_t& v) {
        uint8_t b[2] = {0, 0};
        const bool ok = take(b, 2);
        // Low byte first: the bytes 34 12 give 0x1234. A single last byte is not consumed and
        // gives 0, because take refuses the pair.
        v = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return ok;
    }
    bool i16(int16_t& v) {
        uint16_t u = 0;
        const bool ok = u16(u);
        v = static_cast<int16_t>(u);
        return ok;
    }
    bool i32(int32_t& v) {
        uint8_t b[4] = {0, 0, 0, 0};
        const bool ok = take(b, 4);
        // The bytes are widened to unsigned before the shift, since a high byte shifted by 24
        // could overflow a signed int. The bytes FE FF FF FF give -2.
        v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
        return ok;
    }
    bool f32(float& v) {
        int32_t i = 0;
        const bool ok = i32(i);
        // Copies the bit pattern rather than converting the number, so the integer 0x3f800000
        // becomes 1.0.
        std::memcpy(&v, &i, 4);
        return ok;
    }
    // A NUL-terminated string of at most kStringMax bytes. Returns 0 when it
    // ended with a NUL, 1 when no NUL came within kStringMax bytes, 2 when the
    // window ended first.
    int str(std::string& s) {
        s.clear();
        // The limit counts the characters before the NUL, so a string that ends properly has at
        // most kStringMax - 1 of them. When the window ends first, s keeps what was read up to
        // there.
        while (s.size() < kStringMax) {
            uint8_t c;
            if (!u8(c)) return 2;
            if (c == 0) return 0;
            s.push_back(static_cast<char>(c));
        }
        // One character is dropped so that the text and a NUL together fit kStringMax bytes. The
        // cursor stays behind all kStringMax bytes read, and the next read goes on from there.
        s.resize(kStringMax - 1);
        return 1;
    }
};

// digits is a minimum width: Hex(0x303, 4) gives 0x0303, while a larger value is printed in full.
// The buffer has room for the 16 digits of a 64-bit value.
std::string Hex(size_t v, int digits = 8) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%0*zx", digits, v);
    return buf;
}

// %g keeps six significant digits, so two floats that differ only slightly can print alike.
std::string Num(float f) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

// Names come straight from the file, so everything but plain printable ASCII is escaped, as are
// the quote and the backslash. A newline in a name becomes \x0a and cannot break the line-based
// output.
std::string Quote(const std::string& s) {
    std::string r = "\"";
    // The unsigned type matters: a byte such as 0x80 would otherwise turn negative on many
    // platforms and print as ffffff80.
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            r.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            r += buf;
        }
    }
    return r + "\"";
}

// What the walk has learned about one segment. geometry() creates it at the segment chunk, the
// chunks that follow fill it in, and summary() prints it. The has... flags tell a value read from
// the file from a default.
struct SegmentInfo {
    std::string name;
    size_t offset = 0;
    bool named = false;
    int32_t flags = 0;
    int32_t vertices = -1; // -1: no vertex chunk yet
    // The number of records actually present after fit(), which can be lower than the count stored
    // in the file. The key counts below follow the same rule.
    int32_t polygons = 0;
    int32_t rotationkeys = 0, positionkeys = 0, scalekeys = 0;
    bool haslinks = false;
    // -1 means no link; other values are indices in segment order.
    int32_t links[3] = {-1, -1, -1};
    bool haspivot = false;
    float pivot[3] = {0, 0, 0};
    bool hasmatrix = false;
    // Elements 12 to 14 of the local matrix; they mean something only when hasmatrix is set.
    float rest[3] = {0, 0, 0};
};

// One material as assembled from its chunks. The initial values are what a material shows when
// neither its own chunks nor those of an earlier material in the list set the field.
struct MaterialInfo {
    std::string name;
    int32_t method = 0;
    int32_t texture = 0;
    int32_t baseshade = 0;
    int32_t shaderange = 0;
    int32_t shadetable = 0;
    int32_t envmap = 0, envmode = 0;
    int32_t distanceswitch = 0;
    int32_t levelmaterials[4] = {0, 0, 0, 0};
    int32_t levelvalues[4] = {0, 0, 0, 0};
    float colour[4] = {255, 255, 255, 255};
};

struct CameraInfo {
    float position[3], target[3];
    float fov = 0, nearz = 0, farz = 0;
    int32_t mode = 0;
    // The key count after fit(), so it never exceeds the keys the chunk has room for.
    int32_t keys = 0;
};

// Walks the nested chunks of one file and gathers what it finds. run() checks the outer chunk,
// walk() cuts a window into chunks, and a handler for each level decodes a payload, calling walk()
// again for nested lists. Decoded values collect in the members, which later chunks are checked
// against, so the order of chunks in the file affects the messages. summary() prints the members
// at the end. Bad data is counted and reported in the output, not thrown.
class Dumper {
public:
    Dumper(const std::vector<uint8_t>& bytes, std::ostream& out, const DumpOptions& options)
        : bytes_(bytes), out_(out), opt_(options) {}

    // Meant to be called once for an object: the members and the counters are not reset here, so a
    // second call would add to the first.
    DumpResult run();

private:
    // Held by reference, like the stream below, so both must outlive the object.
    const std::vector<uint8_t>& bytes_;
    std::ostream& out_;
    DumpOptions opt_;
    DumpResult res_;

    std::string modelname_;
    bool hasgeometry_ = false;
    // The count declared in the file, with a negative one replaced by 0. It serves as a limit for
    // indices and is not used to reserve memory.
    int32_t segmentcount_ = 0;
    int32_t current_ = -1;      // index into segments_ of the current segment
    std::vector<SegmentInfo> segments_;
    bool hastextures_ = false, hasshadetables_ = false, hasmaterials_ = false;
    std::vector<std::string> textures_, shadetables_;
    std::vector<MaterialInfo> materials_;
    // The material being built. It is copied to materials_ at the store chunk and is not cleared
    // afterwards, so a later material in the same list inherits every field its own chunks leave
    // alone.
    MaterialInfo scratch_;
    bool scratchnamed_ = false;
    std::vector<CameraInfo> cameras_;

    Cursor cursor(size_t pos, size_t end) const { return Cursor{&bytes_, pos, end}; }
    // Tree lines depend on the options, whereas problems, warnings and the summary are printed
    // whatever the options say.
    void line(int depth, const std::string& text) {
        if (opt_.tree) out_ << std::string(2 * depth, ' ') << text << '\n';
    }
    // Single vertices, polygons and keys can run to many thousands of lines, so they need a second
    // option on top of the tree.
    void record(int depth, const std::string& text) {
        if (opt_.tree && opt_.records) out_ << std::string(2 * depth, ' ') << text << '\n';
    }
    // at is a file offset, usually the start of the chunk concerned, so a message can be matched
    // with the tree line of that chunk.
    void problem(size_t at, const std::string& what) {
        ++res_.problems;
        out_ << "problem at " << Hex(at) << ": " << what << '\n';
    }
    void warning(size_t at, const std::string& what) {
        ++res_.warnings;
        out_ << "warning at " << Hex(at) << ": " << what << '\n';
    }

    // Walks the children of a container window, calling handle(id, start,
    // payload cursor, depth) for each complete child.
    template <typename Handler>
    void walk(size_t pos, size_t end, int depth, const char* container, Handler handle);
    bool need(Cursor& c, size_t n, size_t at, const char* what);
    int32_t fit(int32_t n, const Cursor& c, size_t size, size_t at, const std::string& noun);
    void readString(Cursor& c, size_t at, const char* what, std::string& s, size_t maxChars);

    // The handlers take the cursor by value: whatever they read or skip cannot disturb the
    // position kept by walk().
    void topLevel(uint16_t id, size_t at, Cursor c, int depth);
    void geometry(uint16_t id, size_t at, Cursor c, int depth);
    void materialChunk(uint16_t id, size_t at, Cursor c, int depth);
    void nameList(uint16_t id, size_t at, Cursor c, int depth);
    void keyTrack(uint16_t id, size_t at, Cursor c, int depth, SegmentInfo& s);
    void polygons(size_t at, Cursor c, int depth, SegmentInfo& s);
    void camera(size_t at, Cursor c, int depth);
    void summary();
};

// Moves from chunk to chunk by the stored length, which counts the header too. A header that
// cannot be right ends the walk of this container, because the next chunk can be found only
// through that length. The container one level up carries on, since it steps by its own length.
template <typename Handler>
void Dumper::walk(size_t pos, size_t end, int depth, const char* container, Handler handle) {
    while (pos < end) {
        // The window stops at the container's end, so a header cannot be pieced together from
        // bytes that belong to the next chunk outside.
        Cursor h = cursor(pos, end);
        uint16_t id;
        int32_t length;
        if (!h.u16(id) || !h.i32(length)) {
            problem(pos, std::to_string(end - pos) + " bytes at the end of the " + container +
                             " are too few for a chunk header");
            return;
        }
        const char* name = ChunkName(id);
        const std::string label = std::string(name ? name : "unknown chunk") + " (" + Hex(id, 4) + ")";
        // The comparison is signed, so negative lengths are caught here as well. A length of 0 let
        // through would leave pos where it is and loop forever.
        if (length < static_cast<int32_t>(kHeaderSize)) {
            line(depth, Hex(pos) + "  " + label + " length " + std::to_string(length));
            problem(pos, label + " has length " + std::to_string(length) +
                             ", less than its own 6-byte header; the rest of the " + container + " is not read");
            return;
        }
        // The length is at least the header size here, so the cast cannot turn a negative number
        // into a huge one. A chunk at 6 with length 20 has its payload at 12 to 25, and the next
        // chunk starts at 26.
        const size_t chunkEnd = pos + static_cast<size_t>(length);
        // A child must fit in its parent's window, not just in the file; otherwise it would take
        // in bytes of the parent's neighbours.
        if (chunkEnd > end) {
            line(depth, Hex(pos) + "  " + label + " length " + std::to_string(length));
            problem(pos, label + " of length " + std::to_string(length) + " reaches " +
                             std::to_string(chunkEnd - end) + " bytes past the end of the " + container +
                             "; it and the rest of the " + container + " are not read");
            return;
        }
        handle(id, pos, cursor(pos + kHeaderSize, chunkEnd), depth, label);
        // Steps by the stored length, not by what the handler read, so unknown chunks and surplus
        // payload are passed over.
        pos = chunkEnd;
    }
}

// Tests the size without moving the cursor. Callers return on false, so the fixed-size reads after
// a successful call can ignore the getters' results.
bool Dumper::need(Cursor& c, size_t n, size_t at, const char* what) {
    if (c.left() >= n) return true;
    problem(at, std::string(what) + " needs " + std::to_string(n) + " bytes of payload, has " +
                    std::to_string(c.left()));
    return false;
}

// Cuts a record count to the records the rest of the chunk holds, reporting
// negative counts and counts beyond the data.
int32_t Dumper::fit(int32_t n, const Cursor& c, size_t size, size_t at, const std::string& noun) {
    // The cursor must already stand behind the count field, or those bytes would be taken for
    // records. With 50 bytes left and records of 18, a count of 10 is cut to 2.
    const size_t fits = c.left() / size;
    if (n < 0) {
        problem(at, "negative " + noun + " count " + std::to_string(n));
        return 0;
    }
    if (static_cast<size_t>(n) > fits) {
        problem(at, noun + " count " + std::to_string(n) + " but the chunk holds " + std::to_string(fits) + " " +
                        noun + " records; the engine reads " + std::to_string(fits));
        // The cast cannot overflow, since fits is smaller than n, which is an int32_t.
        return static_cast<int32_t>(fits);
    }
    return n;
}

// Reports a bad string but leaves s usable in every case. The last test does not shorten s; a
// caller with a smaller limit has to do that. With maxChars at kStringMax - 1 that test cannot
// fire, because a properly ended string is never longer.
void Dumper::readString(Cursor& c, size_t at, const char* what, std::string& s, size_t maxChars) {
    const int r = c.str(s);
    if (r == 1)
        problem(at, std::string(what) + " has no NUL within 80 bytes; the engine keeps the first 79 characters");
    else if (r == 2)
        problem(at, std::string(what) + " runs to the end of its chunk without a NUL");
    else if (s.size() > maxChars)
        problem(at, std::string(what) + " " + Quote(s) + " is longer than " + std::to_string(maxChars) +
                        " characters; the engine keeps the first " + std::to_string(maxChars));
}

// A file without a complete header or with another first chunk is given up at once, with one
// problem and no summary. After that, damage limits how much is walked, but the summary is still
// printed.
DumpResult Dumper::run() {
    out_ << bytes_.size() << " bytes\n";
    Cursor h = cursor(0, bytes_.size());
    uint16_t id;
    int32_t length;
    if (!h.u16(id) || !h.i32(length)) {
        problem(0, "the file is shorter than a chunk header; not a model file");
        return res_;
    }
    if (id != BX_CHUNK_FILE) {
        problem(0, "the first chunk is " + Hex(id, 4) + ", not the file chunk 0x0303; not a model file");
        return res_;
    }
    // A length below the header size, negative ones included, becomes an empty window, so the walk
    // reads nothing and the cast never sees a negative number.
    size_t end = length < 6 ? kHeaderSize : static_cast<size_t>(length);
    line(0, Hex(0) + "  file (0x0303) length " + std::to_string(length));
    if (length < 6) problem(0, "the file chunk's length " + std::to_string(length) + " is less than its header");
    if (end > bytes_.size()) {
        problem(0, "the file chunk's length " + std::to_string(length) + " runs past the end of the file (" +
                       std::to_string(bytes_.size()) + " bytes); the file is truncated");
        // A truncated file is still walked as far as its bytes go; the chunk that was cut off is
        // then reported by walk().
        end = bytes_.size();
    } else if (end < bytes_.size()) {
        warning(end, std::to_string(bytes_.size() - end) + " bytes after the file chunk are not read");
    }
    // The children start right behind the 6-byte header, at depth 1.
    walk(kHeaderSize, end, 1, "file chunk",
         [this](uint16_t cid, size_t at, Cursor c, int depth, const std::string& label) {
             // Measured from the chunk's start, not from the payload, so the number equals the
             // length stored in the header.
             line(depth, Hex(at) + "  " + label + " length " + std::to_string(c.end - at));
             topLevel(cid, at, c, depth + 1);
         });
    summary();
    return res_;
}

// Handles one child of the file chunk. Geometry and material lists have children of their own and
// go back through walk(); the other known kinds are decoded here or in one helper call.
void Dumper::topLevel(uint16_t id, size_t at, Cursor c, int depth) {
    switch (id) {
    case BX_CHUNK_VERSION:
    case BX_CHUNK_MODELINFO: {
        if (!need(c, 4, at, id == BX_CHUNK_VERSION ? "version" : "model info")) return;
        int32_t v;
        c.i32(v);
        float f;
        // Both chunks hold four bytes, shown as a float for the version and as an integer for the
        // model info. The bits 0x40400000 print as 3 in the first case.
        std::memcpy(&f, &v, 4);
        line(depth, id == BX_CHUNK_VERSION ? "value " + Num(f) : "value " + std::to_string(v));
        return;
    }
    case BX_CHUNK_MODELNAME:
        readString(c, at, "model name", modelname_, kStringMax - 1);
        line(depth, "name " + Quote(modelname_));
        return;
    case BX_CHUNK_GEOMETRY: {
        if (hasgeometry_) {
            problem(at, "a second geometry chunk; the engine reads only the first");
            return;
        }
        // Tested before hasgeometry_ is set, so a chunk too short for its count does not block a
        // proper geometry chunk that follows.
        if (!need(c, 4, at, "geometry")) return;
        hasgeometry_ = true;
        c.i32(segmentcount_);
        line(depth, "segment count " + std::to_string(segmentcount_));
        if (segmentcount_ < 0) {
            problem(at, "negative segment count " + std::to_string(segmentcount_));
            // With a limit of 0, geometry() refuses every segment chunk that follows instead of
            // comparing with a negative count.
            segmentcount_ = 0;
        }
        // c now stands behind the segment count, and that is where the child chunks begin.
        walk(c.pos, c.end, depth, "geometry chunk",
             [this](uint16_t cid, size_t cat, Cursor cc, int d, const std::string& label) {
                 line(d, Hex(cat) + "  " + label + " length " + std::to_string(cc.end - cat));
                 geometry(cid, cat, cc, d + 1);
             });
        // Missing segments can be judged only after the walk. Surplus ones never get into
        // segments_ and are reported one by one in geometry().
        if (static_cast<int32_t>(segments_.size()) < segmentcount_)
            warning(at, "the geometry chunk declares " + std::to_string(segmentcount_) + " segments but names " +
                            std::to_string(segments_.size()) + "; the rest stay empty");
        return;
    }
    case BX_CHUNK_SHADETABLES:
    case BX_CHUNK_TEXTURES:
        nameList(id, at, c, depth);
        return;
    case BX_CHUNK_MATERIALS:
        hasmaterials_ = true;
        // Reset at the start of a list, not between its materials. materials_ is kept, so a second
        // list adds to the first and the numbering continues.
        scratch_ = MaterialInfo{};
        scratchnamed_ = false;
        walk(c.pos, c.end, depth, "material list",
             [this](uint16_t cid, size_t cat, Cursor cc, int d, const std::string& label) {
                 line(d, Hex(cat) + "  " + label + " length " + std::to_string(cc.end - cat));
                 materialChunk(cid, cat, cc, d + 1);
             });
        return;
    case BX_CHUNK_CAMERA:
        camera(at, c, depth);
        return;
    default:
        warning(at, "unknown top-level chunk " + Hex(id, 4) + " is passed over");
        return;
    }
}

// Reads a 16-bit count and that many NUL-terminated names. The position of a name in the list is
// the number materials refer to, so materialChunk() compares its texture and shade-table numbers
// with the size of these lists.
void Dumper::nameList(uint16_t id, size_t at, Cursor c, int depth) {
    const bool tex = id == BX_CHUNK_TEXTURES;
    const char* what = tex ? "texture list" : "shade-table list";
    // Used for the message only; names beyond the limit are still read and listed.
    const size_t capacity = tex ? 256 : 32;
    std::vector<std::string>& names = tex ? textures_ : shadetables_;
    (tex ? hastextures_ : hasshadetables_) = true;
    if (!need(c, 2, at, what)) return;
    int16_t count;
    c.i16(count);
    line(depth, "count " + std::to_string(count));
    if (count < 0) problem(at, std::string(what) + " has a negative count " + std::to_string(count));
    if (count > static_cast<int16_t>(capacity))
        problem(at, std::string(what) + " count " + std::to_string(count) + " is more than the " +
                        std::to_string(capacity) + " the engine maps; the rest are not loaded");
    // A later list replaces the earlier one, unlike materials, which accumulate. A chunk too short
    // for its count has returned before this and leaves the old list in place.
    names.clear();
    // A negative count simply gives no passes.
    for (int i = 0; i < count; ++i) {
        std::string s;
        // Remembers where the name itself starts, so a problem with it points at the string and
        // not at the chunk.
        const size_t sat = c.pos;
        // Stops at the first missing name. Without this, a count of 32767 in an empty list would
        // bring one message for each missing name.
        if (c.left() == 0) {
            problem(at, std::string(what) + " ends after " + std::to_string(i) + " of " + std::to_string(count) +
                            " names");
            break;
        }
        readString(c, sat, tex ? "texture file name" : "shade-table file name", s, kStringMax - 1);
        line(depth, std::to_string(i) + ": " + Quote(s));
        // A damaged name is stored too, because leaving it out would shift the numbers of the
        // names behind it.
        names.push_back(s);
    }
}

// Chunks inside the geometry do not say which segment they belong to: a segment chunk selects the
// current one, and the chunks behind it apply to that segment until the next segment chunk.
void Dumper::geometry(uint16_t id, size_t at, Cursor c, int depth) {
    if (id == BX_CHUNK_SEGMENT) {
        SegmentInfo s;
        s.offset = at;
        s.named = true;
        readString(c, at, "segment name", s.name, kStringMax - 1);
        const int32_t index = static_cast<int32_t>(segments_.size());
        line(depth, "segment " + std::to_string(index) + " " + Quote(s.name));
        // With a declared count of 2, the third segment has index 2 and is refused. Setting
        // current_ to -1 makes its chunks fall out at the test below, instead of landing in the
        // previous segment.
        if (index >= segmentcount_) {
            problem(at, "segment " + std::to_string(index) + " is beyond the declared count " +
                            std::to_string(segmentcount_) + "; the engine ignores it and its chunks");
            current_ = -1;
            return;
        }
        segments_.push_back(s);
        current_ = index;
        return;
    }
    // Looked up before the segment test, so an unknown chunk gets its warning whether or not a
    // segment is current.
    const char* name = ChunkName(id);
    if (!name) {
        warning(at, "unknown geometry chunk " + Hex(id, 4) + " is passed over");
        return;
    }
    if (current_ < 0) {
        problem(at, std::string(name) + " chunk has no segment (it comes before any segment chunk or after one "
                                        "beyond the count); the engine ignores it");
        return;
    }
    // The reference stays valid because nothing below adds to segments_.
    SegmentInfo& s = segments_[current_];
    switch (id) {
    case BX_CHUNK_SEGFLAGS:
        if (!need(c, 4, at, "segment flags")) return;
        c.i32(s.flags);
        // The cast to unsigned keeps a negative value at eight digits: -1 prints as 0xffffffff
        // rather than being widened to sixteen.
        line(depth, "flags " + Hex(static_cast<uint32_t>(s.flags), 4));
        return;
    case BX_CHUNK_VERTICES: {
        // Zero counts as a vertex chunk already seen, since the starting value is -1.
        if (s.vertices >= 0) {
            problem(at, "a second vertex chunk in segment " + std::to_string(current_) + "; the engine keeps the first");
            return;
        }
        if (!need(c, 4, at, "vertices")) return;
        int32_t n;
        c.i32(n);
        line(depth, "vertex count " + std::to_string(n));
        const int32_t have = fit(n, c, kVertexSize, at, "vertex");
        // polygons() checks vertex numbers against this count, so it holds the records present and
        // not the number claimed.
        s.vertices = have;
        for (int32_t i = 0; i < have; ++i) {
            float x, y, z;
            int16_t nx, ny, nz;
            c.f32(x); c.f32(y); c.f32(z);
            c.i16(nx); c.i16(ny); c.i16(nz);
            // NaN and infinity are reported, but the vertex still counts and the loop goes on.
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
                problem(at, "vertex " + std::to_string(i) + " has a coordinate that is not a finite number");
            record(depth + 1, std::to_string(i) + ": (" + Num(x) + ", " + Num(y) + ", " + Num(z) + ") normal (" +
                                  std::to_string(nx) + ", " + std::to_string(ny) + ", " + std::to_string(nz) + ")");
        }
        return;
    }
    case BX_CHUNK_POLYGONS:
        polygons(at, c, depth, s);
        return;
    case BX_CHUNK_PIVOT:
        if (!need(c, 12, at, "pivot")) return;
        c.f32(s.pivot[0]); c.f32(s.pivot[1]); c.f32(s.pivot[2]);
        s.haspivot = true;
        line(depth, "(" + Num(s.pivot[0]) + ", " + Num(s.pivot[1]) + ", " + Num(s.pivot[2]) + ")");
        return;
    case BX_CHUNK_MATRIX: {
        if (!need(c, 64, at, "local matrix")) return;
        float m[16];
        for (float& f : m) c.f32(f);
        s.hasmatrix = true;
        // The first three values of the last row printed below, kept for the summary.
        s.rest[0] = m[12]; s.rest[1] = m[13]; s.rest[2] = m[14];
        for (int r = 0; r < 4; ++r)
            line(depth, "[" + Num(m[4 * r]) + ", " + Num(m[4 * r + 1]) + ", " + Num(m[4 * r + 2]) + ", " +
                            Num(m[4 * r + 3]) + "]");
        return;
    }
    case BX_CHUNK_ROTKEYS:
    case BX_CHUNK_POSKEYS:
    case BX_CHUNK_SCALEKEYS:
        keyTrack(id, at, c, depth, s);
        return;
    case BX_CHUNK_LINKS: {
        if (!need(c, 12, at, "links")) return;
        static const char* kLinkNames[3] = {"first child", "next sibling", "third link"};
        std::string text;
        for (int i = 0; i < 3; ++i) {
            c.i32(s.links[i]);
            text += std::string(i ? ", " : "") + kLinkNames[i] + " " + std::to_string(s.links[i]);
            // The limit is the declared count, not the segments read so far, because a link may
            // name a segment that comes later. With a count of 3, the values -1 to 2 pass.
            if (s.links[i] < -1 || s.links[i] >= segmentcount_)
                problem(at, std::string(kLinkNames[i]) + " " + std::to_string(s.links[i]) + " of segment " +
                                std::to_string(current_) + " is not a segment (count " +
                                std::to_string(segmentcount_) + "); the engine uses none");
        }
        s.haslinks = true;
        line(depth, text);
        return;
    }
    // Reached by chunk kinds that have a name but belong elsewhere in the file.
    default:
        warning(at, std::string(name) + " chunk does not belong in the geometry chunk; passed over");
        return;
    }
}

// Checks the vertex numbers against the segment's vertices and the material numbers against the
// materials read so far. Both checks depend on file order: without an earlier vertex chunk one
// message covers the whole chunk, and without earlier materials their check is left out.
void Dumper::polygons(size_t at, Cursor c, int depth, SegmentInfo& s) {
    if (s.polygons > 0) {
        problem(at, "a second polygon chunk in segment " + std::to_string(current_) + "; the engine keeps the first");
        return;
    }
    if (!need(c, 4, at, "polygons")) return;
    int32_t n;
    c.i32(n);
    line(depth, "polygon count " + std::to_string(n));
    const int32_t have = fit(n, c, kPolygonSize, at, "polygon");
    if (s.vertices < 0 && have > 0)
        problem(at, "polygon chunk of segment " + std::to_string(current_) +
                        " comes before its vertex chunk; the engine drops its polygons");
    const int32_t nv = s.vertices < 0 ? 0 : s.vertices;
    // 0 means no material has been stored yet, perhaps because the list follows the geometry, and
    // then the numbers cannot be judged.
    const size_t mats = materials_.size();
    // Count every bad number, though only the first eight of each kind get a line of their own, so
    // a ruined chunk does not flood the output.
    int badIndex = 0, badMaterial = 0;
    for (int32_t i = 0; i < have; ++i) {
        uint16_t front, back;
        int32_t v[3];
        float uv[6], shade[3];
        int16_t nrm[3];
        uint8_t flags, pad[2];
        // The reads must keep this order, as it is the layout of the record: 2 + 2 + 12 + 24 + 12
        // + 6 + 1 + 2 = 61 bytes.
        c.u16(front); c.u16(back);
        for (int32_t& x : v) c.i32(x);
        for (float& f : uv) c.f32(f);
        for (float& f : shade) c.f32(f);
        for (int16_t& x : nrm) c.i16(x);
        c.u8(flags);
        // Not used, but must be consumed, or the next record would be read two bytes too early.
        c.take(pad, 2);
        for (int32_t x : v) {
            // The increment stands last in the condition, so it runs for bad indices only, and it
            // keeps counting after the eighth. It counts indices, not polygons: one polygon can
            // add three.
            if (s.vertices >= 0 && (x < 0 || x >= nv) && badIndex++ < 8)
                problem(at, "polygon " + std::to_string(i) + " uses vertex " + std::to_string(x) +
                                ", not below the vertex count " + std::to_string(nv) + "; the engine drops it");
        }
        if (mats > 0) {
            for (uint16_t m : {front, back}) {
                if (m >= mats && badMaterial++ < 8)
                    problem(at, "polygon " + std::to_string(i) + " names material " + std::to_string(m) +
                                    " but the file's material list has " + std::to_string(mats) +
                                    "; the engine maps it to " + (m >= 512 ? "material 0" : "its map's 0"));
            }
        }
        // The file holds the three u values first and then the three v values, so corner 0 pairs
        // uv[0] with uv[3].
        record(depth + 1, std::to_string(i) + ": vertices " + std::to_string(v[0]) + " " + std::to_string(v[1]) +
                              " " + std::to_string(v[2]) + " materials " + std::to_string(front) + "/" +
                              std::to_string(back) + " flags " + Hex(flags, 2) + " uv (" + Num(uv[0]) + "," +
                              Num(uv[3]) + ") (" + Num(uv[1]) + "," + Num(uv[4]) + ") (" + Num(uv[2]) + "," +
                              Num(uv[5]) + ") shade " + Num(shade[0]) + " " + Num(shade[1]) + " " + Num(shade[2]));
    }
    // Eleven bad indices give eight lines above and "3 more" here.
    if (badIndex > 8) problem(at, std::to_string(badIndex - 8) + " more out-of-range vertex indices");
    if (badMaterial > 8) problem(at, std::to_string(badMaterial - 8) + " more out-of-range material numbers");
    s.polygons = have;
}

// Serves the three key tracks, which differ in record size and in having four floats for a
// rotation and three otherwise. The final count goes into the matching field of the segment.
void Dumper::keyTrack(uint16_t id, size_t at, Cursor c, int depth, SegmentInfo& s) {
    const size_t size = id == BX_CHUNK_ROTKEYS ? kRotationKeySize : kVectorKeySize;
    const char* what = ChunkName(id);
    if (!need(c, 4, at, what)) return;
    int32_t n;
    c.i32(n);
    line(depth, "key count " + std::to_string(n));
    const int32_t have = fit(n, c, size, at, "key");
    int32_t previous = 0;
    for (int32_t i = 0; i < have; ++i) {
        const size_t start = c.pos;
        int32_t frame;
        uint8_t flags;
        c.i32(frame);
        c.u8(flags);
        // The values start 26 bytes into the record; the bytes between the flags and there are not
        // shown. The window ends with the record, so a read cannot reach into the next key.
        Cursor v = cursor(start + 26, start + size);
        // w keeps its 0 for the tracks whose keys have three values.
        float x, y, z, w = 0;
        v.f32(x); v.f32(y); v.f32(z);
        if (id == BX_CHUNK_ROTKEYS) v.f32(w);
        // Steps by the record size from the record's start, so it does not matter how many of its
        // bytes were read.
        c.pos = start + size;
        if (i == 0 && frame != 0) warning(at, std::string(what) + " start at frame " + std::to_string(frame) + ", not 0");
        // Equal frames pass; only a step back is reported. Each key is compared with its direct
        // predecessor, so the frames 0, 10, 5, 7 give one warning, at key 2.
        if (i > 0 && frame < previous)
            warning(at, std::string(what) + ": key " + std::to_string(i) + " at frame " + std::to_string(frame) +
                            " comes after frame " + std::to_string(previous));
        previous = frame;
        record(depth + 1, std::to_string(i) + ": frame " + std::to_string(frame) + " flags " + Hex(flags, 2) + " (" +
                              Num(x) + ", " + Num(y) + ", " + Num(z) + (id == BX_CHUNK_ROTKEYS ? ", " + Num(w) : "") + ")");
    }
    (id == BX_CHUNK_ROTKEYS ? s.rotationkeys : id == BX_CHUNK_POSKEYS ? s.positionkeys : s.scalekeys) = have;
}

// Each chunk sets some fields of scratch_, and the store chunk appends a copy to materials_.
// Numbers out of range are reported but kept as read, so the summary shows what the file says and
// not what the engine would use.
void Dumper::materialChunk(uint16_t id, size_t at, Cursor c, int depth) {
    MaterialInfo& m = scratch_;
    switch (id) {
    case BX_CHUNK_MATNAME:
        readString(c, at, "material name", m.name, 18);
        // readString reports a name that is too long but leaves it whole, so the cut to 18
        // characters happens here.
        if (m.name.size() > 18) m.name.resize(18);
        scratchnamed_ = true;
        line(depth, Quote(m.name));
        return;
    case BX_CHUNK_MATMETHOD:
        if (!need(c, 4, at, "render method")) return;
        c.i32(m.method);
        line(depth, std::to_string(m.method));
        // Three outcomes: -1 or 256 is a problem, 71 to 255 is a warning, and 0 to 70 passes
        // without a message.
        if (m.method < 0 || m.method > 255)
            problem(at, "render method " + std::to_string(m.method) + " is outside 0..255; the engine uses 0");
        else if (m.method > 70)
            warning(at, "render method " + std::to_string(m.method) + " is not one of the defined methods 1..70");
        return;
    case BX_CHUNK_MATTEXTURE:
        if (!need(c, 4, at, "texture")) return;
        c.i32(m.texture);
        line(depth, std::to_string(m.texture));
        // Goes before the list test because a negative number cast to size_t would become huge.
        // The list test sees just the names read so far, so a texture list that comes after the
        // materials leads to a problem here.
        if (m.texture < 0 || m.texture >= 256)
            problem(at, "texture " + std::to_string(m.texture) + " is outside the texture map 0..255; the engine uses 0");
        else if (static_cast<size_t>(m.texture) >= textures_.size())
            problem(at, "texture " + std::to_string(m.texture) + " is not in the file's texture list (" +
                            std::to_string(textures_.size()) + " names so far)");
        return;
    case BX_CHUNK_MATBASESHADE: {
        uint8_t v;
        if (!need(c, 1, at, "base shade")) return;
        c.u8(v);
        m.baseshade = v;
        line(depth, std::to_string(v));
        return;
    }
    case BX_CHUNK_MATSHADERANGE:
        if (!need(c, 4, at, "shade range")) return;
        c.i32(m.shaderange);
        line(depth, std::to_string(m.shaderange));
        return;
    case BX_CHUNK_MATSHADETABLE: {
        uint8_t v;
        if (!need(c, 1, at, "shade table")) return;
        c.u8(v);
        m.shadetable = v;
        line(depth, std::to_string(v));
        if (v >= 32)
            problem(at, "shade table " + std::to_string(v) + " is outside the shade-table map 0..31; the engine uses 0");
        else if (v >= shadetables_.size())
            problem(at, "shade table " + std::to_string(v) + " is not in the file's shade-table list (" +
                            std::to_string(shadetables_.size()) + " names so far)");
        return;
    }
    case BX_CHUNK_MATENVMAP: {
        uint8_t a, b;
        if (!need(c, 2, at, "environment mapping")) return;
        c.u8(a); c.u8(b);
        m.envmap = a; m.envmode = b;
        line(depth, "switch " + std::to_string(a) + " mode " + std::to_string(b));
        return;
    }
    case BX_CHUNK_MATLEVELS: {
        // One byte for the switch, four 16-bit material numbers and four one-byte values: 1 + 8 +
        // 4 = 13.
        if (!need(c, 13, at, "distance levels")) return;
        uint8_t sw;
        c.u8(sw);
        m.distanceswitch = sw;
        std::string text = "switch " + std::to_string(sw) + " materials";
        for (int32_t& v : m.levelmaterials) {
            uint16_t u;
            c.u16(u);
            v = u;
            text += " " + std::to_string(u);
        }
        text += " values";
        for (int32_t& v : m.levelvalues) {
            uint8_t u;
            c.u8(u);
            v = u;
            text += " " + std::to_string(u);
        }
        line(depth, text);
        return;
    }
    case BX_CHUNK_MATCOLOUR:
        if (!need(c, 16, at, "colour")) return;
        for (float& f : m.colour) c.f32(f);
        line(depth, "(" + Num(m.colour[0]) + ", " + Num(m.colour[1]) + ", " + Num(m.colour[2]) + ") alpha " +
                        Num(m.colour[3]));
        return;
    case BX_CHUNK_MATSTORE:
        // scratchnamed_ is cleared at the start of a list and not after a store, so this warns
        // about stores before the list's first name chunk.
        if (!scratchnamed_) warning(at, "material stored without a name chunk");
        if (materials_.size() >= 512) {
            problem(at, "more than 512 materials in the list; the engine ignores this one");
            return;
        }
        line(depth, "material " + std::to_string(materials_.size()) + " " + Quote(m.name));
        // Appends a copy, whose index is the material number polygons refer to. scratch_ keeps its
        // values for the next material.
        materials_.push_back(m);
        return;
    default:
        warning(at, "unknown material chunk " + Hex(id, 4) + " is passed over");
        return;
    }
}

// Reads a fixed-size record by offsets from its start and then the keys behind it. The bytes
// between the decoded fields are skipped without a message.
void Dumper::camera(size_t at, Cursor c, int depth) {
    if (!need(c, kCameraSize, at, "camera")) return;
    CameraInfo cam;
    const size_t base = c.pos;
    // Six floats, position and then target, take the bytes 4 to 27 of the record.
    Cursor f = cursor(base + 4, base + kCameraSize);
    for (float& v : cam.position) f.f32(v);
    for (float& v : cam.target) f.f32(v);
    // Each jump builds a new cursor from base, so the offsets do not depend on how much was read
    // before.
    f = cursor(base + 72, base + kCameraSize);
    uint8_t mode;
    f.u8(mode);
    cam.mode = mode;
    f = cursor(base + 81, base + kCameraSize);
    f.f32(cam.fov); f.f32(cam.nearz); f.f32(cam.farz);
    f = cursor(base + 105, base + kCameraSize);
    int32_t keys;
    f.i32(keys);
    // Moves past the whole record, so that fit() divides only the key data by the key size.
    c.pos = base + kCameraSize;
    // Prints the key count as stored; the count in the summary is the one cut by fit() below.
    line(depth, "position (" + Num(cam.position[0]) + ", " + Num(cam.position[1]) + ", " + Num(cam.position[2]) +
                    ") target (" + Num(cam.target[0]) + ", " + Num(cam.target[1]) + ", " + Num(cam.target[2]) +
                    ") mode " + std::to_string(cam.mode) + " key count " + std::to_string(keys));
    cam.keys = fit(keys, c, kCameraKeySize, at, "camera key");
    for (int32_t i = 0; i < cam.keys; ++i) {
        int32_t frame;
        // Only the frame number at the start of a key is read. The start is computed from the
        // index, so c itself does not move.
        Cursor k = cursor(c.pos + i * kCameraKeySize, c.end);
        k.i32(frame);
        record(depth + 1, std::to_string(i) + ": frame " + std::to_string(frame));
    }
    cameras_.push_back(cam);
}

// Prints the collected members after the walk, whatever the tree options are. By now the lists are
// complete, so it can resolve numbers that pointed to later chunks when they were read.
void Dumper::summary() {
    out_ << "model " << (modelname_.empty() ? std::string("(no name)") : Quote(modelname_)) << '\n';
    out_ << "segments: " << segments_.size();
    if (hasgeometry_ && static_cast<int32_t>(segments_.size()) != segmentcount_)
        out_ << " named of " << segmentcount_ << " declared";
    out_ << '\n';
    for (size_t i = 0; i < segments_.size(); ++i) {
        const SegmentInfo& s = segments_[i];
        // The -1 that marks a missing vertex chunk is shown as 0 vertices.
        out_ << "  " << i << " " << Quote(s.name) << ": flags " << Hex(static_cast<uint32_t>(s.flags), 4) << ", "
             << (s.vertices < 0 ? 0 : s.vertices) << " vertices, " << s.polygons << " polygons, keys "
             << s.rotationkeys << "/" << s.positionkeys << "/" << s.scalekeys;
        if (s.hasmatrix) out_ << ", rest (" << Num(s.rest[0]) << ", " << Num(s.rest[1]) << ", " << Num(s.rest[2]) << ")";
        if (s.haspivot) out_ << ", pivot (" << Num(s.pivot[0]) << ", " << Num(s.pivot[1]) << ", " << Num(s.pivot[2]) << ")";
        if (s.haslinks)
            out_ << ", child " << s.links[0] << " sibling " << s.links[1] << " third " << s.links[2];
        out_ << '\n';
    }
    out_ << "materials: " << materials_.size() << '\n';
    for (size_t i = 0; i < materials_.size(); ++i) {
        const MaterialInfo& m = materials_[i];
        out_ << "  " << i << " " << Quote(m.name) << ": method " << m.method << ", texture " << m.texture;
        // The name is added only if the number is in the list; the test for negative values must
        // come first, before the cast.
        if (m.texture >= 0 && static_cast<size_t>(m.texture) < textures_.size()) out_ << " " << Quote(textures_[m.texture]);
        out_ << ", colour (" << Num(m.colour[0]) << ", " << Num(m.colour[1]) << ", " << Num(m.colour[2]) << ") alpha "
             << Num(m.colour[3]) << ", env " << m.envmap << "/" << m.envmode << ", shade table " << m.shadetable
             << ", shade " << m.baseshade << "+" << m.shaderange << '\n';
    }
    out_ << "textures: " << textures_.size() << '\n';
    for (size_t i = 0; i < textures_.size(); ++i) out_ << "  " << i << " " << Quote(textures_[i]) << '\n';
    out_ << "shade tables: " << shadetables_.size() << '\n';
    for (size_t i = 0; i < shadetables_.size(); ++i) out_ << "  " << i << " " << Quote(shadetables_[i]) << '\n';
    out_ << "cameras: " << cameras_.size() << '\n';
    for (size_t i = 0; i < cameras_.size(); ++i) {
        const CameraInfo& c = cameras_[i];
        out_ << "  " << i << ": position (" << Num(c.position[0]) << ", " << Num(c.position[1]) << ", "
             << Num(c.position[2]) << "), target (" << Num(c.target[0]) << ", " << Num(c.target[1]) << ", "
             << Num(c.target[2]) << "), fov " << Num(c.fov) << ", near " << Num(c.nearz) << ", far " << Num(c.farz)
             << ", " << c.keys << " keys\n";
    }
    // Warnings do not count as problems, so the output can read "no problems found, 2 warnings".
    if (res_.problems == 0)
        out_ << "no problems found";
    else
        out_ << res_.problems << (res_.problems == 1 ? " problem" : " problems") << " found";
    if (res_.warnings) out_ << ", " << res_.warnings << (res_.warnings == 1 ? " warning" : " warnings");
    out_ << '\n';
}

} // namespace

// Builds a new Dumper for the call, so nothing carries over from one file to the next. bytes and
// out are used during the call only, and the result holds the numbers of problems and warnings.
DumpResult DumpModel(const std::vector<uint8_t>& bytes, std::ostream& out, const DumpOptions& options) {
    Dumper d(bytes, out, options);
    return d.run();
}

} // namespace bxo
