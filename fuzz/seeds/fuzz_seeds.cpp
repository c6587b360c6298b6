// fuzz-seeds: writes the seed corpus of every fuzz target into
// <folder>/<target>/: a few small valid inputs each, made with the project's
// own writers (bxo_writer for model files, the model builder's PCX, BMP and
// shade-table writers) or built here byte by byte for the formats that have
// no writer (BLK, PAK, IFF, 3DF, the other BMP depths, the fuzz targets' own
// input layouts). Small sides keep every run fast; the fuzzers grow them.
//
// Usage: fuzz-seeds <folder>. Exit status 0, or 1 when a file cannot be written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bxo_writer.h"
#include "image_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set once by main before any seed is made; the target folders and the scratch file are placed
// under it.
std::string root;
// Problems are counted and the run goes on, so one run can report several; main turns a count
// above zero into exit status 1.
int failures = 0;

// Creates the target's folder on demand. The result of create_directories is not looked at: if the
// folder is missing, SaveBytes fails and its message is the one printed.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string dir = root + "/" + target;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::string message;
    if (!bxo::SaveBytes(dir + "/" + name, bytes, &message)) {
        std::fprintf(stderr, "fuzz-seeds: %s\n", message.c_str());
        ++failures;
    }
}

// Gives an empty result when the file cannot be opened, which a caller cannot tell from an empty
// file.
Bytes FileBytes(const std::string& path) {
    Bytes b;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // Must be an int: EOF lies outside the byte range, so a 0xFF byte does not end the loop
        // early.
        int c;
        while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return b;
}

// Keeps the low 16 bits and drops the rest, low byte first: 0x1234 becomes 34 12.
void Le16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
// High byte first, as IFF stores its numbers: 0x1234 becomes 12 34.
void Be16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void Be32(Bytes& b, std::uint32_t v) {
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}
// Adds neither a length nor a closing NUL; callers write those themselves where a format wants
// them.
void Text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Pixel values stay below colours, which must be 1 to 256 to fit a byte. With 4 colours row 0 runs
// 0, 3, 2, 1 and repeats, so neighbours in a row differ.
models::Image8 Pattern(int w, int h, int colours) {
    models::Image8 image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.at(x, y) = static_cast<std::uint8_t>((x * 3 + y * 5) % colours);
    // Components stay within 0..63, the range CheckPalette demands; the second one falls from 63
    // to 0 while the first rises.
    for (int i = 0; i < 256; ++i)
        image.palette[i] = models::Rgb6{static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(63 - i % 64),
                                        static_cast<std::uint8_t>((i * 7) % 64)};
    return image;
}

// Image files through the model builder's writers (written to a scratch file
// and read back, as those writers write files).
Bytes Written(bool (*write)(const std::string&, const models::Image8&, std::string*), const models::Image8& image) {
    // The scratch file lies directly in root, outside the target folders, so it does not become a
    // seed itself.
    const std::string scratch = root + "/.scratch";
    std::string error;
    if (!write(scratch, image, &error)) {
        std::fprintf(stderr, "fuzz-seeds: %s\n", error.c_str());
        ++failures;
    }
    Bytes b = FileBytes(scratch);
    std::remove(scratch.c_str());
    return b;
}

void ImageSeeds() {
    Put("image_pcx", "8x8.pcx", Written(models::WritePCX, Pattern(8, 8, 4)));
    Put("image_pcx", "odd-7x3.pcx", Written(models::WritePCX, Pattern(7, 3, 200)));
    Put("image_bmp", "8bit-6x4.bmp", Written(models::WriteBMP, Pattern(6, 4, 256)));
    // 1, 4 and 24 bits: the headers the reader reads, rows bottom-up, padded to 4.
    for (int bits : {1, 4, 24}) {
        // 24-bit pixels carry their own colour, so that file has no colour table and its pixels
        // start right after the 54 header bytes.
        const int w = 5, h = 3, colours = bits == 24 ? 0 : 1 << bits;
        // For w = 5, one bit needs 1 byte, padded to 4; four bits need 4 already; 24 bits need 15,
        // padded to 16. Adding 3 and clearing the low two bits rounds up to a multiple of 4.
        const int rowbytes = ((bits == 1 ? (w + 7) / 8 : bits == 4 ? (w + 7) / 8 * 4 : 3 * w) + 3) & ~3;
        Bytes b;
        Text(b, "BM");
        // File size: 14 bytes of file header, 40 of info header, 4 per colour, then the rows. With
        // 4 bits that is 54 + 64 + 12 = 130, and the pixel offset written below is 118.
        Le32(b, static_cast<std::uint32_t>(54 + 4 * colours + rowbytes * h));
        Le32(b, 0);
        Le32(b, static_cast<std::uint32_t>(54 + 4 * colours));
        Le32(b, 40);
        Le32(b, w);
        Le32(b, h);
        Le16(b, 1);
        Le16(b, static_cast<unsigned>(bits));
        // These six zeros complete the 40-byte info header. Zero compression means plain rows, and
        // zero colours used means the full table of 1 << bits entries.
        for (int i = 0; i < 6; ++i) Le32(b, 0);
        // Multiplying by 0x111111 puts the same value in blue, green and red and leaves the fourth
        // byte 0, so the table is a grey ramp; entry 15 is 0xFFFFFF.
        for (int i = 0; i < colours; ++i) Le32(b, static_cast<std::uint32_t>(i * 0x111111));
        for (int i = 0; i < rowbytes * h; ++i) b.push_back(static_cast<std::uint8_t>(i * 37));
        Put("image_bmp", std::to_string(bits) + "bit-5x3.bmp", b);
    }
    // IFF: an ILBM of 3 planes, ByteRun1, and an uncompressed PBM.
    for (bool ilbm : {true, false}) {
        const int w = 16, h = 2, planes = ilbm ? 3 : 8;
        Bytes body;
        for (int y = 0; y < h; ++y) {
            // Sixteen pixels take 2 bytes per plane, so a 3-plane ILBM row is 6 bytes; a PBM row
            // has one byte per pixel.
            const int rowbytes = ilbm ? planes * 2 : w;
            if (ilbm) {
                // ByteRun1 repeats the next byte 257 - n times for a code n above 128. Here 257 -
                // 6 = 251 gives 6 copies, so a single run crosses all three planes of the row.
                body.push_back(static_cast<std::uint8_t>(257 - rowbytes)); // one run of the row
                body.push_back(static_cast<std::uint8_t>(0x5A + y));
            } else {
                for (int x = 0; x < rowbytes; ++x) body.push_back(static_cast<std::uint8_t>(x * 9 + y));
            }
        }
        Bytes b;
        Text(b, "FORM");
        // Placeholder for the FORM length, filled in once the whole file has been built.
        Be32(b, 0);
        Text(b, ilbm ? "ILBM" : "PBM ");
        Text(b, "BMHD");
        // The fields below must add up to these 20 bytes: 2 + 2 + 4 + 1 + 1 + 1 + 9.
        Be32(b, 20);
        Be16(b, w);
        Be16(b, h);
        Be32(b, 0);
        b.push_back(static_cast<std::uint8_t>(planes));
        b.push_back(0);
        b.push_back(ilbm ? 1 : 0);
        b.insert(b.end(), 9, 0);
        Text(b, "CMAP");
        // Nine bytes are only three colours, fewer than the planes can address, so the reader also
        // meets a short palette.
        Be32(b, 9);
        for (int i = 0; i < 9; ++i) b.push_back(static_cast<std::uint8_t>(i * 28));
        // The chunk length stays 9: IFF does not count the pad byte, and a reader that forgets to
        // skip it would look for the next chunk one byte early.
        b.push_back(0); // pad to even length
        Text(b, "ANNO");
        Be32(b, 3);
        Text(b, "abc");
        b.push_back(0);
        Text(b, "BODY");
        // The body is 4 bytes for the ILBM and 32 for the PBM; both are even, so no pad byte
        // follows.
        Be32(b, static_cast<std::uint32_t>(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        // The length leaves out the 8 bytes of "FORM" and the field itself. The ILBM file is 82
        // bytes long, so 74 is stored, high byte first.
        b[4] = static_cast<std::uint8_t>((b.size() - 8) >> 24);
        b[5] = static_cast<std::uint8_t>((b.size() - 8) >> 16);
        b[6] = static_cast<std::uint8_t>((b.size() - 8) >> 8);
        b[7] = static_cast<std::uint8_t>(b.size() - 8);
        Put("image_lbm", ilbm ? "ilbm-16x2.lbm" : "pbm-16x2.lbm", b);
    }
    // PAK: runs, a literal, a no-op and the end code; BLK: raw rows.
    Bytes pak;
    Le16(pak, 4);
    Le16(pak, 3);
    // The 12 pixels of 4x3 come out exactly: 3 of value 7, the literal pair 9 8, nothing for 0 0,
    // 5 of value 1, 2 of value 4, then 0 1 ends the data. The literal and the run of 5 both cross
    // a row end.
    for (int v : {3, 7, 0, 2, 9, 8, 0, 0, 5, 1, 2, 4, 0, 1}) pak.push_back(static_cast<std::uint8_t>(v));
    Put("image_pak", "4x3.pak", pak);
    Bytes blk;
    Le16(blk, 3);
    Le16(blk, 2);
    for (int v = 1; v <= 6; ++v) blk.push_back(static_cast<std::uint8_t>(v));
    Put("image_blk", "3x2.blk", blk);
    Bytes blk1;
    Le16(blk1, 1);
    Le16(blk1, 1);
    blk1.push_back(9);
    Put("image_blk", "1x1.blk", blk1);
}

void ShadeSeeds() {
    const std::string scratch = root + "/.scratch";
    for (int rows : {0, 1, 2}) {
        // Zero rows gives an empty table, the smallest case for the reader.
        std::vector<std::uint8_t> table(static_cast<size_t>(rows) * 256);
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 3);
        std::string error;
        if (!models::WriteShadeTable(scratch, 7, table, &error)) ++failures;
        Put("shade_table", std::to_string(rows) + "-rows.tab", FileBytes(scratch));
    }
    // Each round reuses the one scratch name, so it is removed only after the last.
    std::remove(scratch.c_str());
}

// 3DF: the text header, a 256-entry palette or NCC table where the format has
// one, then the texels of every level.
Bytes Tdf(const std::string& format, int small, int large, int aw, int ah, int texelbytes, int tablebytes) {
    Bytes b;
    Text(b, "3df v1.1\n" + format + "\nlod range: " + std::to_string(small) + " " + std::to_string(large) +
                "\naspect ratio: " + std::to_string(aw) + " " + std::to_string(ah) + "\n");
    for (int i = 0; i < tablebytes; ++i) b.push_back(static_cast<std::uint8_t>(i));
    int texels = 0;
    // Levels go from the largest side down by halves. small must be at least 1: with 0 the side
    // would stay at 0 and the loop would not end.
    for (int side = large; side >= small; side /= 2) {
        // side is the longer edge and the other follows from the aspect ratio: 1:4 at side 8 gives
        // 2x8.
        const int w = aw >= ah ? side : side * aw / ah, h = aw >= ah ? side * ah / aw : side;
        // An edge that rounds down to 0 counts as 1. The 8x8 mip chain gives 64 + 16 + 4 + 1 = 85
        // texels, 170 bytes at 2 bytes each.
        texels += (w > 0 ? w : 1) * (h > 0 ? h : 1);
    }
    for (int i = 0; i < texels * texelbytes; ++i) b.push_back(static_cast<std::uint8_t>(i * 11));
    return b;
}

void TdfSeeds() {
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"rgb565-8x8-mip.3df", Tdf("rgb565", 1, 8, 1, 1, 2, 0)},
        {"i8-4x2.3df", Tdf("i8", 4, 4, 2, 1, 1, 0)},
        {"p8-4x4.3df", Tdf("p8", 4, 4, 1, 1, 1, 1024)},
        {"argb1555-2x8.3df", Tdf("argb1555", 8, 8, 1, 4, 2, 0)},
        {"yiq-4x4.3df", Tdf("yiq", 4, 4, 1, 1, 1, 112)},
    };
    // The same bytes serve two targets, so a new entry in the table seeds both.
    for (const auto& s : seeds) {
        Put("texture_3df", s.name, s.bytes);
        Put("texture_3df_header", s.name, s.bytes);
    }
}

// Model files: every chunk once, a small hierarchy with keys, a camera; each
// also with a control byte after the file chunk (the target's last byte picks
// load flags and settings).
void ModelSeeds() {
    bxo::ModelFile f;
    f.version = 1.0f;
    f.name = "seed";
    f.shadetables = {"seed.tab"};
    f.textures = {"a.pcx", "b.pcx"};
    const std::uint16_t m0 = f.material("one", 14);
    f.materials[m0].texture = 1;
    f.materials[m0].colour = std::array<float, 4>{10, 20, 30, 255};
    f.materials[m0].shadetable = 0;
    f.materials[m0].shaderange = 8;
    f.materials[m0].levels = bxo::MaterialLevels{};
    f.materials[m0].envmap = std::array<std::uint8_t, 2>{1, 0};
    const std::uint16_t m1 = f.material("two", 2);
    for (int k = 0; k < 2; k++) {
        bxo::Segment& s = f.segment("seg" + std::to_string(k));
        s.flags = k ? 0x02 : 0x220;
        s.pivot = bxo::Vec3{1, 1, 1};
        s.restPosition(static_cast<float>(k), 0, 0);
        // The four points lie on one line, so both triangles have no area and a normal worked out
        // from them has zero length.
        for (int v = 0; v < 4; v++) s.vertex(static_cast<float>(v), static_cast<float>(-v), 0, 0, 0, 1024);
        s.triangle(0, 1, 2, m0).twoSided(m1).uv(0, 0, 1, 0, 0, 1);
        s.triangle(1, 2, 3, m1);
        bxo::RotationKey r;
        s.rotationkeys = {r, r};
        s.rotationkeys[1].frame = 10;
        bxo::VectorKey p;
        p.flags = 0x80;
        s.positionkeys = {p};
        s.scalekeys = {p};
        // Segment 0 carries 1, the index of the other segment, as its first link; segment 1 has -1
        // there.
        s.links = std::array<std::int32_t, 3>{k == 0 ? 1 : -1, -1, 0};
    }
    bxo::Camera c;
    c.keys.resize(2);
    c.keys[1].frame = 5;
    f.cameras.push_back(c);
    const Bytes every = f.serialise();

    bxo::ModelFile g;
    g.name = "plain";
    bxo::Segment& s = g.segment("only");
    for (int v = 0; v < 3; v++) s.vertex(static_cast<float>(v), 1, 0);
    s.triangle(0, 1, 2, 0);
    const Bytes plain = g.serialise();

    // As modelfile_load reads them: 0x00 is no flags and 8 materials; 0x27 is flags 7, 8 materials
    // and float texture coordinates; 0x5F is flags 7, 32 materials and the debug flag. File names
    // show the values in decimal: 0, 39 and 95.
    for (std::uint8_t control : {0x00, 0x27, 0x5F}) {
        Bytes a = every, b = plain;
        a.push_back(control);
        b.push_back(control);
        Put("modelfile_load", "every-chunk-" + std::to_string(control) + ".bxo", a);
        Put("modelfile_load", "plain-" + std::to_string(control) + ".bxo", b);
    }
}

// Frame-buffer writers: text in the built-in font, text in a one-glyph
// proportional font, and an image (see fuzz/draw2d_framebuffer.cpp's layout).
void Draw2dSeeds() {
    // Writes 14 bytes and then the text. The length is one byte, so text may hold at most 255
    // characters.
    auto head = [](int x, int y, std::uint8_t mode, const std::string& text) {
        Bytes b;
        for (int v : {x, y, 0, 0, 639, 479}) Le16(b, static_cast<unsigned>(v));
        b.push_back(mode);
        b.push_back(static_cast<std::uint8_t>(text.size()));
        Text(b, text);
        return b;
    };
    Put("draw2d_framebuffer", "text.bin", head(10, 20, 0, "Ondrel 1.0"));
    // Starts 10 pixels from the right and bottom limits 639 and 479, so the text reaches past
    // them.
    Put("draw2d_framebuffer", "text16.bin", head(630, 470, 1, "edge"));
    Bytes font = head(5, 5, 2, "AAA");
    Bytes block(17, 0);
    block[15] = 17; // glyph table right after the header
    // All 128 two-byte entries hold the same offset, 17 + 256 = 273, which is where the glyph
    // appended after the table begins.
    for (int i = 0; i < 128; ++i) {
        const unsigned at = 17 + 256;
        block.push_back(static_cast<std::uint8_t>(at));
        block.push_back(static_cast<std::uint8_t>(at >> 8));
    }
    Le16(block, 8);
    Le16(block, 2);
    block.push_back(0xF0);
    block.push_back(0x0F);
    font.insert(font.end(), block.begin(), block.end());
    Put("draw2d_framebuffer", "font.bin", font);
    Bytes image = head(100, 100, 4, "");
    image.push_back(4 | 0x40); // width 5, transparency 1
    image.push_back(3);        // height 4
    for (int i = 0; i < 20; ++i) image.push_back(static_cast<std::uint8_t>(i % 3));
    // 256 palette entries of three components, each within 0..63.
    for (int i = 0; i < 768; ++i) image.push_back(static_cast<std::uint8_t>(i % 64));
    Put("draw2d_framebuffer", "image.bin", image);
}

// Settings-file target: operation count, three bytes per operation, then the
// file (see fuzz/settings_file.cpp).
void SettingsSeeds() {
    // ops must hold whole groups of three and at most four of them: the target takes the count
    // modulo 5, so five operations would be read as none.
    auto seed = [](const std::vector<std::uint8_t>& ops, const std::string& file) {
        Bytes b;
        b.push_back(static_cast<std::uint8_t>(ops.size() / 3));
        b.insert(b.end(), ops.begin(), ops.end());
        Text(b, file);
        return b;
    };
    // Writes "50" to Screen_x, then to screen_y, and reads Screen_x as a number. The first two
    // also become the two simultaneous writers: same section, different keys.
    const std::vector<std::uint8_t> quit = {2, 0, 0, 2, 0, 1, 1, 0, 0};
    Put("settings_file", "plugin.ini", seed(quit, "[3Dfx Ondrel]\r\nScreen_x=50\r\nScreen_y=50\r\n"));
    // The comment line and the foreign section are there to be kept: the target aborts if a write
    // loses such a line.
    Put("settings_file", "shared.ini",
        seed(quit, "; shared by the plug-ins of this folder\n[Other Vis]\nmode=3\n\n[3Dfx Ondrel]\nScreen_x=-20\n"));
    Put("settings_file", "odd.ini",
        seed({2, 1, 2, 3, 1, 3, 0, 2, 2}, std::string("[a]\rk=1\r\n[s]\nname=x\0y\nlong=") + std::string(300, 'z')));
    // Deletes a key the file does not have, writes "long" into [s], then reads Screen_x into a
    // buffer of one byte. The section and key are in lower case, so finding them depends on
    // ignoring case.
    Put("settings_file", "delete.ini", seed({3, 0, 5, 2, 2, 4, 0, 0, 0}, "[3dfx ondrel]\nscreen_x = 1 \n[s]\n"));
}

// Host options target: arguments separated by NUL bytes.
void OptionSeeds() {
    const std::vector<std::vector<std::string>> lines = {
        {"--verbose", "--headless", "--no-delay", "--frames", "30"},
        {"--output", "out/frames", "--fps=30", "--still", "3:a.png", "--duration", "2.5"},
        {"--window", "--move-at", "2:120,80", "--key-at", "5:27", "song.flac"},
        {"--plugin", "./vis_ondrel.so", "--module", "0", "--list"},
        {"--quiet", "--vis-dump", "dump.bin", "--frame-metrics", "3,20,16", "--", "-x"},
        {"--output", "a.mp4", "--video-preset", "fast", "--crf", "23", "--audio", "x.wav", "--config"},
    };
    int n = 0;
    for (const std::vector<std::string>& line : lines) {
        Bytes b;
        for (const std::string& arg : line) {
            Text(b, arg);
            // The last argument gets its NUL too, so an empty argument at the end would still
            // show.
            b.push_back(0);
        }
        Put("host_options", "args-" + std::to_string(n++), b);
    }
}

// vishost's settings file: every key, and the lines it leaves out.
void HostSettingsSeeds() {
    const std::pair<const char*, const char*> files[] = {
        {"defaults", "# vishost\nfps = 30\ncrf=20\nbitrate = 8M\nvideo-preset = fast\nthreads = 4\nscale = 2\n"
                     "module = 0\nplugin = \"/opt/my vis/vis.so\" # quoted\ncapture = mic\n"
                     "window-size = 1280x960\nwindow-position = -10,40\n"},
        {"bad-lines", "fps\n= 3\nfps = 0\noutput = a.mp4\nbogus = 1\r\nscale = 9 # too big\n\n  \t\n"},
    };
    for (const auto& [name, text] : files) {
        Bytes b;
        Text(b, text);
        Put("host_settings_file", name, b);
    }
}

// --vis-dump records: the header and two frames, and one whose last frame is cut.
void VisDumpSeeds() {
    Bytes b;
    Text(b, "VISDUMP1");
    // With the 8-byte mark these four numbers make a 24-byte header.
    for (std::uint32_t v : {44100u, 2u, 60u, 1u}) Le32(b, v);
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
        Le32(b, frame);
        // A frame is its 4-byte number and 2304 data bytes; adding frame * 7 makes the two frames
        // differ.
        for (int i = 0; i < 4 * 576; ++i) b.push_back(static_cast<std::uint8_t>((i * 13 + frame * 7) % 256));
    }
    Put("vis_dump", "two-frames.visdump", b);
    // Leaves 3640 of 4640 bytes: the header, the whole first frame (up to 2332) and 1308 bytes of
    // the second.
    b.resize(b.size() - 1000);
    Put("vis_dump", "cut.visdump", b);
}

} // namespace

int main(int argc, char** argv) {
    // An empty folder name is refused because the paths built from it would start at the file
    // system's root.
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: fuzz-seeds <folder>\n");
        return 2;
    }
    root = argv[1];
    std::error_code error;
    // Must come before the seeds: Written puts its scratch file in root before the first Put
    // creates any folder.
    std::filesystem::create_directories(root, error);
    ImageSeeds();
    ShadeSeeds();
    TdfSeeds();
    ModelSeeds();
    Draw2dSeeds();
    SettingsSeeds();
    OptionSeeds();
    HostSettingsSeeds();
    VisDumpSeeds();
    return failures == 0 ? 0 : 1;
}
