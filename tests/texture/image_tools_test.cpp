// The readers on files that other programs wrote: netpbm (ppmtopcx, ppmtobmp,
// ppmtoilbm) and ImageMagick (convert) make PCX, BMP (1, 4, 8, 24 bits) and
// ILBM files from a seeded picture; the same programs decode those files
// (pcxtoppm, bmptoppm, ilbmtoppm, convert) and every pixel we read must show
// the colour they decoded: for palette files our entry (6 bits) must equal
// their 8-bit colour shifted right by 2, for 24-bit BMP the index must be the
// grey formula of their colour. IFF PBM files, which neither program writes,
// are built here and decoded by ilbmtoppm. A missing program skips its case.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "image_files.h"
#include "texture/bx_image.h"

using namespace imagetest;

namespace {

// Runs outside programs to make picture files, loads these with the readers and checks the result
// against the same file decoded elsewhere. For a ToolCase, the test writes a pattern as PPM,
// Substitute puts the paths into the command, ReadWith picks the loader, and ComparePixels sets
// image and palette beside the decoded reference. PbmFile takes the place of the outside program
// for chunky IFF files and also hands back its indices, so that these can be compared directly.
enum class Reader { PCX, BMP, LBM };
// Grey is for files whose index is itself the brightness. A Refused file must still be made
// without error before a null result counts as a pass.
enum class Expect { Palette, Grey, Refused };

// decoder has to be a bare program name, because it is looked up with HaveTool and also put in
// front of the quoted path. A colours value of 2 switches the pattern to black and white. what
// also becomes the test's name, so it must be unique.
struct ToolCase {
    const char* what;
    const char* program;  // must be on the path
    const char* make;     // command; $IN is the PPM, $OUT the file written
    const char* decoder;  // program that decodes the file to a Netpbm picture on standard output
    Reader reader;
    int width, height, colours;
    Expect expect;
};

std::string Substitute(std::string command, const std::string& in, const std::string& out)
{
    // Each search starts at the front again, so a command may repeat a placeholder, but the paths
    // must not contain one. The single quotes keep a path with spaces in one piece.
    for (size_t at; (at = command.find("$IN")) != std::string::npos;)
        command.replace(at, 3, "'" + in + "'");
    for (size_t at; (at = command.find("$OUT")) != std::string::npos;)
        command.replace(at, 4, "'" + out + "'");
    return command;
}

IndexedImage* ReadWith(Reader reader, const std::string& path, Palette* palette)
{
    switch (reader) {
    case Reader::PCX: return BX_LoadPCX(path.c_str(), palette);
    case Reader::BMP: return BX_LoadBMP(path.c_str(), palette);
    default: return BX_LoadLBM(path.c_str(), palette);
    }
}

// Every pixel of ours against the decoder's picture.
void ComparePixels(const char* what, const ImageOwner& image, const Palette& palette, const RGBImage& reference,
                   Expect expect)
{
    // The sizes must agree first, because the loops take their bounds from the reference and read
    // both pictures.
    ASSERT_EQ(image->width, reference.width) << what;
    ASSERT_EQ(image->height, reference.height) << what;
    // Both loops stop at five wrong pixels, as one misread row could otherwise flood the output.
    int wrong = 0;
    for (int y = 0; y < reference.height && wrong < 5; ++y)
        for (int x = 0; x < reference.width && wrong < 5; ++x) {
            const uint8_t* rgb = reference.At(x, y);
            const int index = image.At(x, y);
            if (expect == Expect::Grey) {
                // Each product is divided on its own, which drops more than a single division
                // would: white gives 76 + 150 + 28 = 254, not 255. Joining the terms would change
                // the expected index.
                const int grey = rgb[0] * 30 / 100 + rgb[1] * 59 / 100 + rgb[2] * 11 / 100;
                if (index != grey) {
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " index " << index << ", expected grey "
                                  << grey;
                    ++wrong;
                }
                continue;
            }
            const PaletteEntry& e = palette.entry[index];
            // Palette entries hold 6 bits, so 200 is expected as 50. Colours that differ only in
            // the low 2 bits, such as 200 and 203, count as equal.
            if (e.red != rgb[0] >> 2 || e.green != rgb[1] >> 2 || e.blue != rgb[2] >> 2) {
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " index " << index << " shows ("
                              << int(e.red) << "," << int(e.green) << "," << int(e.blue) << "), expected ("
                              << (rgb[0] >> 2) << "," << (rgb[1] >> 2) << "," << (rgb[2] >> 2) << ")";
                ++wrong;
            }
        }
}

const Bytes BlackWhite = {0, 0, 0, 255, 255, 255};

class ToolFiles : public ::testing::TestWithParam<ToolCase> {};

} // namespace

TEST_P(ToolFiles, PixelsMatchWhatTheToolsDecode)
{
    const ToolCase& c = GetParam();
    // The programs are looked up before anything is written. Refused cases need the decoder
    // installed too, although they return before it would run.
    if (!HaveTool(c.program) || !HaveTool(c.decoder) || !HaveTool("ppmtoppm"))
        GTEST_SKIP() << c.program << ", " << c.decoder << " or ppmtoppm is not installed";
    ScratchFolder folder;
    const std::string in = folder.File("in.ppm"), out = folder.File("out.img"), decoded = folder.File("ref.ppm");
    // One-bit files get a black and white picture: our reader gives 1-bit
    // files the fixed palette black, white.
    WritePPM(in, PatternImage(c.width, c.height, c.colours, 1234u + static_cast<uint32_t>(c.width),
                              c.colours == 2 ? &BlackWhite : nullptr));
    ASSERT_TRUE(RunCommand(Substitute(c.make, in, out))) << c.what << ": " << Substitute(c.make, in, out);
    // The marker 0xEE is above 63, the largest 6-bit value, so an entry the reader did not set
    // can't match a decoded colour.
    Palette palette = MarkedPalette();
    ImageOwner image(ReadWith(c.reader, out, &palette));
    if (c.expect == Expect::Refused) {
        EXPECT_FALSE(image) << c.what << " must be refused";
        return;
    }
    ASSERT_TRUE(image) << c.what << ": our reader refused the file";
    // ppmtoppm turns the decoder's output into PPM, since Netpbm decoders may also write PBM or
    // PGM. A shell pipe by default returns the status of its last command, so the picture read
    // back is checked as well.
    ASSERT_TRUE(RunCommand(std::string(c.decoder) + " '" + out + "' | ppmtoppm > '" + decoded + "'")) << c.what << ": decoding";
    const RGBImage reference = ReadPPM(decoded);
    ASSERT_GT(reference.width, 0) << c.what << ": the decoder's output is not a PPM";
    ComparePixels(c.what, image, palette, reference, c.expect);
}

// clang-format off
const ToolCase ToolCases[] = {
    {"ppmtopcx 8-bit, odd width", "ppmtopcx", "ppmtopcx -8bit $IN > $OUT", "pcxtoppm", Reader::PCX, 37, 11, 200, Expect::Palette},
    {"ppmtopcx 8-bit, few colours", "ppmtopcx", "ppmtopcx -8bit $IN > $OUT", "pcxtoppm", Reader::PCX, 64, 5, 6, Expect::Palette},
    {"ppmtopcx 24-bit (3 planes)", "ppmtopcx", "ppmtopcx -24bit $IN > $OUT", "pcxtoppm", Reader::PCX, 9, 4, 50, Expect::Refused},
    {"ppmtopcx 16 colours (4 planes of 1 bit)", "ppmtopcx", "ppmtopcx $IN > $OUT", "pcxtoppm", Reader::PCX, 9, 4, 8, Expect::Refused},
    {"convert PCX palette", "convert", "convert $IN -type Palette PCX:$OUT", "pcxtoppm", Reader::PCX, 45, 13, 100, Expect::Palette},
    {"ppmtobmp 1 bit", "ppmtobmp", "ppmtobmp -bpp 1 $IN > $OUT", "bmptoppm", Reader::BMP, 21, 6, 2, Expect::Palette},
    {"ppmtobmp 4 bits", "ppmtobmp", "ppmtobmp -bpp 4 $IN > $OUT", "bmptoppm", Reader::BMP, 19, 7, 16, Expect::Palette},
    {"ppmtobmp 8 bits", "ppmtobmp", "ppmtobmp -bpp 8 $IN > $OUT", "bmptoppm", Reader::BMP, 33, 9, 220, Expect::Palette},
    {"ppmtobmp 24 bits", "ppmtobmp", "ppmtobmp -bpp 24 $IN > $OUT", "bmptoppm", Reader::BMP, 23, 8, 300, Expect::Grey},
    {"convert BMP3 8 bits", "convert", "convert $IN -type Palette -compress none BMP3:$OUT", "bmptoppm", Reader::BMP, 30, 6, 120, Expect::Palette},
    {"convert BMP (V5 header) 4 bits", "convert", "convert $IN -type Palette -compress none BMP:$OUT", "bmptoppm", Reader::BMP, 17, 5, 12, Expect::Palette},
    {"convert BMP (V5 header) 8 bits", "convert", "convert $IN -type Palette -compress none BMP:$OUT", "bmptoppm", Reader::BMP, 31, 7, 150, Expect::Palette},
    {"convert BMP 1 bit", "convert", "convert $IN -type Bilevel BMP:$OUT", "bmptoppm", Reader::BMP, 27, 5, 2, Expect::Palette},
    {"convert BMP 24 bits", "convert", "convert $IN -type TrueColor -compress none BMP:$OUT", "bmptoppm", Reader::BMP, 14, 6, 500, Expect::Grey},
    {"convert BMP RLE8 (compressed)", "convert", "convert $IN -type Palette -compress RLE BMP3:$OUT", "bmptoppm", Reader::BMP, 30, 6, 120, Expect::Refused},
    {"ppmtoilbm 1 plane", "ppmtoilbm", "ppmtoilbm $IN > $OUT", "ilbmtoppm", Reader::LBM, 21, 6, 2, Expect::Palette},
    {"ppmtoilbm 4 planes, compressed", "ppmtoilbm", "ppmtoilbm $IN > $OUT", "ilbmtoppm", Reader::LBM, 35, 9, 16, Expect::Palette},
    {"ppmtoilbm 5 planes, uncompressed", "ppmtoilbm", "ppmtoilbm -nocompress $IN > $OUT", "ilbmtoppm", Reader::LBM, 40, 7, 30, Expect::Palette},
    {"ppmtoilbm 8 planes, compressed", "ppmtoilbm", "ppmtoilbm -fixplanes 8 $IN > $OUT", "ilbmtoppm", Reader::LBM, 50, 12, 250, Expect::Palette},
    {"ppmtoilbm 8 planes, uncompressed", "ppmtoilbm", "ppmtoilbm -fixplanes 8 -nocompress $IN > $OUT", "ilbmtoppm", Reader::LBM, 17, 3, 200, Expect::Palette},
    {"ppmtoilbm 24 planes", "ppmtoilbm", "ppmtoilbm -24force $IN > $OUT", "ilbmtoppm", Reader::LBM, 8, 2, 40, Expect::Refused},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tools, ToolFiles, ::testing::ValuesIn(ToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                             // GoogleTest wants unique parameter names of letters, digits and
                             // underscores: "ppmtobmp 1 bit" becomes "ppmtobmp_1_bit". The cast is
                             // needed because isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.what; *p != 0; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

namespace {

// An IFF "PBM " file: chunky bytes, uncompressed or ByteRun1 coded here.
Bytes PbmFile(const RGBImage& picture, bool compress, std::vector<uint8_t>& indices)
{
    // Index the picture's colours.
    Bytes cmap;
    indices.clear();
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const uint8_t* rgb = &picture.rgb[static_cast<size_t>(i) * 3];
        size_t k = 0;
        // Looks through the colours found so far; a new one is appended, so indices follow first
        // appearance. The index is stored in 8 bits, so a picture may have at most 256 colours;
        // the 29 x 7 = 203 pixels used below can't exceed that.
        while (k < cmap.size() / 3 && !(cmap[k * 3] == rgb[0] && cmap[k * 3 + 1] == rgb[1] && cmap[k * 3 + 2] == rgb[2]))
            ++k;
        if (k == cmap.size() / 3)
            cmap.insert(cmap.end(), rgb, rgb + 3);
        indices.push_back(static_cast<uint8_t>(k));
    }
    // Fills the CMAP up to 256 triples; entries that no pixel uses are black.
    cmap.resize(768, 0);
    Bytes body;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = &indices[static_cast<size_t>(y) * picture.width];
        if (!compress) {
            body.insert(body.end(), row, row + picture.width);
            continue;
        }
        // Each row is coded by itself, because the reader refuses codes that go past the row's
        // end. The row 1 2 2 2 becomes 1, 1, 2 and then 255, 2: the literal takes in the first 2
        // before it sees an equal neighbour, and the other two form the run.
        for (int x = 0; x < picture.width;) { // runs of 2 or more, else literals
            int run = 1;
            // Stopping at 128 keeps the control byte 257 - run at 129 or more; 128 itself would
            // write nothing.
            while (x + run < picture.width && run < 128 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                body.push_back(static_cast<uint8_t>(257 - run));
                body.push_back(row[x]);
                x += run;
            } else {
                int n = 1;
                while (x + n < picture.width && n < 128 && row[x + n] != row[x + n - 1])
                    ++n;
                // n lies between 1 and 128, so the control byte stays within 0 to 127, the literal
                // range.
                body.push_back(static_cast<uint8_t>(n - 1));
                body.insert(body.end(), row + x, row + x + n);
                x += n;
            }
        }
    }
    // The size is that of the data without the pad byte; the uncompressed body has 203 bytes and
    // so gets one.
    auto chunk = [](Bytes& out, const char* id, const Bytes& data) {
        PutText(out, id);
        Put32BE(out, static_cast<uint32_t>(data.size()));
        Append(out, data);
        if (data.size() & 1)
            out.push_back(0);
    };
    Bytes bmhd;
    Put16BE(bmhd, static_cast<uint32_t>(picture.width));
    Put16BE(bmhd, static_cast<uint32_t>(picture.height));
    Put32BE(bmhd, 0);
    // Eight planes, no mask, then the compression flag. With the sides and the position around
    // them the header comes to 20 bytes.
    Append(bmhd, {8, 0, static_cast<uint8_t>(compress ? 1 : 0), 0, 0, 0, 1, 1});
    Put16BE(bmhd, static_cast<uint32_t>(picture.width));
    Put16BE(bmhd, static_cast<uint32_t>(picture.height));
    Bytes form;
    PutText(form, "PBM ");
    chunk(form, "BMHD", bmhd);
    chunk(form, "CMAP", cmap);
    chunk(form, "BODY", body);
    Bytes file;
    PutText(file, "FORM");
    // form already begins with the type id, so its length is the size to store; the group id and
    // the size field are not counted.
    Put32BE(file, static_cast<uint32_t>(form.size()));
    Append(file, form);
    return file;
}

} // namespace

TEST(ToolFilesPBM, ChunkyIffMatchesIlbmtoppm)
{
    if (!HaveTool("ilbmtoppm"))
        GTEST_SKIP() << "ilbmtoppm is not installed";
    ScratchFolder folder;
    // Both rounds use the same seed and sides, so one picture is coded in two ways and only the
    // coding differs.
    for (const bool compress : {false, true}) {
        const RGBImage picture = PatternImage(29, 7, 90, 77u);
        std::vector<uint8_t> indices;
        const std::string path = WriteFile(folder.File("pbm.lbm"), PbmFile(picture, compress, indices));
        const std::string decoded = folder.File("ref.ppm");
        ASSERT_TRUE(RunCommand("ilbmtoppm '" + path + "' > '" + decoded + "'"));
        const RGBImage reference = ReadPPM(decoded);
        ASSERT_GT(reference.width, 0);
        Palette palette = MarkedPalette();
        ImageOwner image(BX_LoadLBM(path.c_str(), &palette));
        ASSERT_TRUE(image) << (compress ? "ByteRun1" : "uncompressed");
        ComparePixels(compress ? "PBM ByteRun1" : "PBM uncompressed", image, palette, reference, Expect::Palette);
        // Stricter than the colour check, which can't tell apart two entries whose colours agree
        // in their top 6 bits.
        for (int i = 0; i < 29 * 7; ++i)
            EXPECT_EQ(BX_ImagePixels(image.image)[i], indices[static_cast<size_t>(i)]) << "pixel " << i;
    }
}
