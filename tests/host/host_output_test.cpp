// Tests of the offline outputs: the card's picture as RGB, BT.601 4:2:0
// conversion, the Y4M stream, PNG files read back with libpng, frame-name
// patterns, output classification and the write check, and whole offline runs
// of vishost (Y4M, PNG frames, stills, a video through ffmpeg) that give the
// same bytes on every run.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio_file.h"
#include "frame_capture.h"
#include "glide.h"
#include "host_child.h"
#include "output_path.h"
#include "png_writer.h"
#include "video_writer.h"
#include "y4m_writer.h"

namespace {

using hosttest::ChildResult;
using hosttest::CountOf;
using hosttest::ReadFile;

// Pixels are packed as R, G, B bytes in row order with no padding between rows, so pixel i starts
// at rgb[3 * i]; the tests index by that rule.
RgbFrame Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    RgbFrame f;
    f.width = w;
    f.height = h;
    for (int i = 0; i < w * h; ++i) f.rgb.insert(f.rgb.end(), {r, g, b});
    return f;
}

// Follows symbolic links and is true for folders as well as files. The temporary-file checks below
// rely on a plain false when the path is gone.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The children are started with dir_ as their working folder: the tests pass them relative output
// names and read the results back under dir_.
class HostOutput : public ::testing::Test {
protected:
    void SetUp() override { dir_ = hosttest::ScratchDir("host_output"); }
    std::string dir_;
};

// Drives the capture through real Glide calls in this process. The FrameCapture has to exist
// before the swap, because the swap is what fills it and raises its count.
TEST(HostCapture, SwappedBufferBecomesTheRgbPicture) {
    FrameCapture capture;
    RgbFrame rgb;
    // Asking for a picture with nothing captured is allowed and gives a full-size one: 640 * 480 *
    // 3 = 921600 zero bytes, not an empty frame.
    capture.ToRgb(640, 480, rgb);
    EXPECT_EQ(capture.swaps(), 0u);
    EXPECT_EQ(rgb.rgb, std::vector<std::uint8_t>(640 * 480 * 3, 0)) << "black before the first swap";

    grGlideInit();
    grSstSelect(0);
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1));
    grBufferClear(0x00FF00FFu, 0, 0);  // ARGB: red 255, green 0, blue 255
    grBufferSwap(0);
    EXPECT_EQ(capture.swaps(), 1u);
    ASSERT_EQ(capture.width(), 640);
    ASSERT_EQ(capture.height(), 480);
    // The size passed to ToRgb is the output's, not the card's, and nothing is scaled: a smaller
    // one crops, a larger one pads.
    capture.ToRgb(320, 200, rgb);  // cut to a smaller picture
    ASSERT_EQ(rgb.rgb.size(), 320u * 200 * 3);
    // The first pixel, one inside the picture (1000 = 3 * 320 + 40, so row 3, column 40) and the
    // last one. A wrong row stride or a short copy would show at the later two.
    for (int i : {0, 1000, 320 * 200 - 1})
        EXPECT_TRUE(rgb.rgb[3 * i] == 255 && rgb.rgb[3 * i + 1] == 0 && rgb.rgb[3 * i + 2] == 255)
            << "pixel " << i << " is " << int(rgb.rgb[3 * i]) << "," << int(rgb.rgb[3 * i + 1]) << ","
            << int(rgb.rgb[3 * i + 2]);
    // The picture stays at the top left. Pixel (699, 499) lies outside 640 x 480 and must be
    // black, though rgb held magenta from the call before; (639, 479) is the last covered pixel
    // and keeps its red of 255.
    capture.ToRgb(700, 500, rgb);  // padded with black
    EXPECT_EQ(rgb.rgb[(499 * 700 + 699) * 3], 0);
    EXPECT_EQ(rgb.rgb[(479 * 700 + 639) * 3], 255);
    // Glide's calls take no handle, so the window and library state belong to the whole process;
    // closing them here keeps it from reaching other tests in the same binary.
    grSstWinClose();
    grGlideShutdown();
}

// Limited range puts luma in 16 to 235 and chroma in 16 to 240 around 128. Pure red, for example,
// has luma 16 + 0.299 * 219 = 81.5, which the table gives as 82; the tolerance of 1 leaves room
// for either rounding.
TEST(HostYuv, Bt601LimitedRangeWithTwoByTwoChroma) {
    struct Case {
        std::uint8_t r, g, b;
        int y, u, v;
    } cases[] = {
        {0, 0, 0, 16, 128, 128},     {255, 255, 255, 235, 128, 128}, {255, 0, 0, 82, 90, 240},
        {0, 255, 0, 145, 54, 34},    {0, 0, 255, 41, 240, 110},      {128, 128, 128, 126, 128, 128},
    };
    std::vector<std::uint8_t> planes;
    for (const Case& c : cases) {
        RgbToYuv420(Solid(2, 2, c.r, c.g, c.b), planes);
        // A 2 x 2 picture is four Y bytes, then one U and one V, which is why the checks below
        // read offsets 0, 4 and 5.
        ASSERT_EQ(planes.size(), 6u);
        EXPECT_NEAR(planes[0], c.y, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(planes[4], c.u, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(planes[5], c.v, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    // Odd sizes round the chroma planes up; an edge block averages only its pixels.
    RgbFrame odd = Solid(3, 3, 0, 0, 0);
    // In a 3 x 3 picture pixels 2, 5 and 8 form the right column, and 3 * i + 2 is the blue byte
    // of pixel i.
    for (int i : {2, 5, 8}) odd.rgb[3 * i + 2] = 255;  // right column blue
    RgbToYuv420(odd, planes);
    // Nine Y bytes, then two chroma planes of 2 x 2, since (3 + 1) / 2 = 2: U is at 9 to 12 and V
    // at 13 to 16, 17 bytes in all.
    ASSERT_EQ(planes.size(), 9u + 2 * 4);
    EXPECT_EQ(planes[9], 128) << "top-left block is black";
    // The top-right block holds just two real pixels, both blue. Counting the two absent ones as
    // black would pull U halfway back to 128, to about 184.
    EXPECT_NEAR(planes[10], 240, 1) << "the right column's blocks are all blue";
    EXPECT_EQ(planes[11], 128) << "bottom-left block (one pixel) is black";
    EXPECT_NEAR(planes[12], 240, 1) << "bottom-right block (one pixel) is blue";
    EXPECT_EQ(planes[13], 128) << "V of the black block";
    EXPECT_NEAR(planes[14], 110, 1) << "V of a blue block";
}

// The two-step route through RGB is the reference here, and the one-pass route must equal it
// exactly, with no tolerance. A change to the rounding or edge handling of one has to be made in
// the other as well.
TEST(HostYuv, TheCardsPictureConvertsInOnePassToTheSameBytes) {
    // A fixed seed gives the same pictures on each run, so a failure can be repeated. It carries
    // on from one size to the next rather than starting over.
    std::uint32_t seed = 12345;
    // The sizes include single-pixel and odd widths and heights, where chroma blocks are cut off
    // at the right or bottom edge, next to even ones with whole blocks.
    for (const int w : {1, 2, 7, 64}) {
        for (const int h : {1, 3, 8}) {
            Picture565 picture{w, h, std::vector<std::uint16_t>(static_cast<std::size_t>(w) * h)};
            // A linear congruential generator: unsigned arithmetic wraps modulo 2^32. The upper 16
            // bits are taken because the low bits of such a generator repeat after short periods.
            for (std::uint16_t& p : picture.pixels) p = static_cast<std::uint16_t>((seed = seed * 1664525u + 1013904223u) >> 16);
            // Shifting the 5- and 6-bit channels up is not enough, as it would turn white into
            // 248, 252, 248; the widening must reach full scale.
            picture.pixels[0] = 0xFFFF;  // white widens to 255, 255, 255
            RgbFrame rgb;
            Rgb565ToRgb(picture, rgb);
            EXPECT_TRUE(rgb.rgb[0] == 255 && rgb.rgb[1] == 255 && rgb.rgb[2] == 255);
            std::vector<std::uint8_t> twostep, onepass;
            RgbToYuv420(rgb, twostep);
            Rgb565ToYuv420(picture, onepass);
            EXPECT_EQ(onepass, twostep) << w << " x " << h;
        }
    }
}

// Follows one writer through Write and Finish, then covers the two ways of not finishing: a folder
// that is missing and a writer destroyed early.
TEST_F(HostOutput, Y4mStreamHeaderAndFramesAppearWhole) {
    std::string error, path = dir_ + "/a.y4m";
    auto writer = MakeY4mFileWriter(path, 30, error);
    ASSERT_TRUE(writer) << error;
    Picture565 picture{6, 4, std::vector<std::uint16_t>(24, 0x1234)};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer->Write(picture, error)) << error;
    // Frames go to a temporary file beside the target until Finish, so a reader can't mistake a
    // half-written stream for a complete one.
    EXPECT_FALSE(Exists(path)) << "no file at the path before it is complete";
    ASSERT_TRUE(writer->Finish(error)) << error;
    // The temporary name carries the process id. The writer runs inside this test process, so
    // getpid() gives the same number.
    EXPECT_FALSE(Exists(path + "." + std::to_string(getpid()) + ".part"));
    std::string data = ReadFile(path);
    std::string header = "YUV4MPEG2 W6 H4 F30:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n";
    ASSERT_EQ(data.substr(0, header.size()), header);
    // "FRAME\n" is 6 bytes, Y is 6 * 4 = 24, and U and V are 3 * 2 = 6 each, which makes 42 bytes
    // a frame.
    const std::size_t frame = 6 + 6 * 4 + 2 * 3 * 2;
    ASSERT_EQ(data.size(), header.size() + 3 * frame);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(data.substr(header.size() + i * frame, 6), "FRAME\n") << "frame " << i;

    // A path that can't be written fails when the writer is made, with an empty pointer and the
    // reason in error, not at the first frame.
    EXPECT_FALSE(MakeY4mFileWriter(dir_ + "/missing/a.y4m", 30, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;

    // A writer dropped unfinished (a failed run) leaves the earlier file as it was.
    auto dropped = MakeY4mFileWriter(path, 30, error);
    ASSERT_TRUE(dropped) << error;
    ASSERT_TRUE(dropped->Write(picture, error)) << error;
    // Destroying the writer without Finish is the abandon path: it must delete its temporary file
    // and leave the target alone.
    dropped.reset();
    EXPECT_EQ(ReadFile(path), data);
    EXPECT_FALSE(Exists(path + "." + std::to_string(getpid()) + ".part"));
}

TEST_F(HostOutput, PngReadsBackAsWritten) {
    RgbFrame f = Solid(5, 3, 0, 0, 0);
    // The 45 bytes are all different, since 17 is odd and the values wrap modulo 256 (15 * 17 =
    // 255, then 272 becomes 16). Swapped channels or shifted rows can't go unnoticed.
    for (std::size_t i = 0; i < f.rgb.size(); ++i) f.rgb[i] = static_cast<std::uint8_t>(i * 17);
    std::string error, path = dir_ + "/p.png";
    ASSERT_TRUE(WritePng(path, f, error)) << error;
    EXPECT_FALSE(Exists(path + "." + std::to_string(getpid()) + ".part"));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 3u);
    // The format must be set between the two libpng calls: PNG_IMAGE_SIZE depends on it (5 * 3 * 3
    // = 45 bytes here), and so does the layout finish_read produces. The row stride of 0 below
    // means tightly packed rows.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, f.rgb);

    EXPECT_FALSE(WritePng(dir_ + "/none/p.png", f, error));
    EXPECT_NE(error.find("cannot write " + dir_ + "/none/p.png"), std::string::npos) << error;
    EXPECT_FALSE(WritePng(dir_ + "/q.png", RgbFrame{}, error)) << "an empty picture is refused";
}

TEST(HostOutputPaths, FramePatternsAndClassification) {
    // A usable pattern has exactly one %d, optionally with a short width that may start with zero;
    // %% stands for a literal percent sign. Other conversions, a second %d, flags such as '-', a
    // three-digit width and a lone % are refused.
    struct Pattern {
        const char* text;
        bool ok;
        // The name expected for frame 12. A width without a zero pads with spaces, so "%3d" gives
        // " 12". It is not looked at when ok is false.
        const char* frame12;
    } patterns[] = {
        {"f-%05d.png", true, "f-00012.png"}, {"%d.png", true, "12.png"}, {"a%%-%3d.png", true, "a%- 12.png"},
        {"f.png", false, ""}, {"f-%s.png", false, ""}, {"%d-%d.png", false, ""}, {"f-%123d.png", false, ""},
        {"f-%", false, ""}, {"f-%-5d.png", false, ""},
    };
    for (const Pattern& p : patterns) {
        EXPECT_EQ(IsFramePattern(p.text), p.ok) << p.text;
        if (p.ok) {
            EXPECT_EQ(FramePath(p.text, 12), p.frame12) << p.text;
        }
    }

    // What the table pins down: extensions match in either case; a single .png name gets "-%05d"
    // before its extension; the extension is taken from the last path component, so "dir.y4m/file"
    // has none; "/tmp" counts as a frame folder without a trailing slash; URLs pass through
    // unchanged, but only for rtmp, srt and udp and with something after the "://".
    struct Output {
        const char* path;
        bool ok;
        // For refused paths, kind and becomes are only fillers; the loop moves on before comparing
        // them.
        OutputKind kind;
        const char* becomes;
    } outputs[] = {
        {"out/", true, OutputKind::PngFrames, "out/frame-%05d.png"},
        {"/tmp", true, OutputKind::PngFrames, "/tmp/frame-%05d.png"},
        {"shots/a.png", true, OutputKind::PngFrames, "shots/a-%05d.png"},
        {"shots/a-%04d.PNG", true, OutputKind::PngFrames, "shots/a-%04d.PNG"},
        {"x.y4m", true, OutputKind::Y4m, "x.y4m"},
        {"x.MP4", true, OutputKind::Video, "x.MP4"},
        {"v.webm", true, OutputKind::Video, "v.webm"},
        {"v.mkv", true, OutputKind::Video, "v.mkv"},
        {"bad-%s.png", false, OutputKind::Y4m, ""},
        {"notes.txt", false, OutputKind::Y4m, ""},
        {"noextension", false, OutputKind::Y4m, ""},
        {"dir.y4m/file", false, OutputKind::Y4m, ""},
        {"-", true, OutputKind::Y4m, "-"},
        {"rtmp://127.0.0.1/live/key", true, OutputKind::Video, "rtmp://127.0.0.1/live/key"},
        {"srt://example.org:9000?streamid=x", true, OutputKind::Video, "srt://example.org:9000?streamid=x"},
        {"UDP://239.0.0.1:1234", true, OutputKind::Video, "UDP://239.0.0.1:1234"},
        {"http://example.org/x.mp4", false, OutputKind::Y4m, ""},
        {"file:///tmp/x.mp4", false, OutputKind::Y4m, ""},
        {"rtmp://", false, OutputKind::Y4m, ""},
    };
    for (const Output& o : outputs) {
        OutputTarget t;
        std::string error;
        ASSERT_EQ(ClassifyOutput(o.path, t, error), o.ok) << o.path << ": " << error;
        if (!o.ok) {
            // The message has to quote the path as the user typed it.
            EXPECT_NE(error.find(o.path), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(t.kind, o.kind) << o.path;
        EXPECT_EQ(t.path, o.becomes) << o.path;
    }
}

TEST_F(HostOutput, WriteCheckNeedsTheFolderAndLeavesNothingBehind) {
    std::string error;
    EXPECT_FALSE(PrepareOutputFile(dir_ + "/new/deeper/out.y4m", error));
    EXPECT_NE(error.find("the folder " + dir_ + "/new/deeper does not exist"), std::string::npos) << error;
    EXPECT_FALSE(Exists(dir_ + "/new")) << "no folder is made for a file";
    // The same kind of path that failed above now succeeds, which shows the missing folder was the
    // only obstacle.
    mkdir((dir_ + "/new").c_str(), 0755);
    ASSERT_TRUE(PrepareOutputFile(dir_ + "/new/out.y4m", error)) << error;
    EXPECT_FALSE(Exists(dir_ + "/new/out.y4m")) << "the probe is removed";
    // Frame output differs from single files: the last folder of the path is created, but not its
    // parents.
    ASSERT_TRUE(PrepareFrameFolder(dir_ + "/new/frames/", error)) << error;
    EXPECT_TRUE(Exists(dir_ + "/new/frames")) << "the folder PNG frames go into is made";
    EXPECT_FALSE(PrepareFrameFolder(dir_ + "/none/frames/", error)) << "but only in a folder that exists";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next line looks at it.
    std::ofstream(dir_ + "/kept.y4m") << "old";
    ASSERT_TRUE(PrepareOutputFile(dir_ + "/kept.y4m", error)) << error;
    EXPECT_EQ(ReadFile(dir_ + "/kept.y4m"), "old") << "an existing file is not truncated by the check";

    // A regular file, used as if it were a folder by the first case below.
    std::ofstream(dir_ + "/plain") << "x";
    // The second case needs the "new" folder made above. The /proc and /dev cases rest on Linux:
    // /proc/version is a regular file, and a name under /dev is refused because of its folder,
    // whether or not the file itself exists.
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {dir_ + "/plain/out.y4m", "is not a folder"},
        {dir_ + "/new", "it is a folder"},
        {"/proc/version/x.png", "is not a folder"},
        {"/nonexistent/dir/x.mp4", "the folder /nonexistent/dir does not exist"},
        {"/dev/stdout.y4m", "/dev holds devices, not files"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(PrepareOutputFile(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
}

// Offline runs of vishost with the fake plug-in (it draws nothing, so frames
// are black) check the plumbing; runs with the real plug-in check pictures.
TEST_F(HostOutput, OfflineY4mAndPngFramesAreTheSameOnEveryRun) {
    // Each run writes under its own names, so the second can't overwrite what it is compared with.
    for (int run = 0; run < 2; ++run) {
        ChildResult r = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--fps", "25", "--frames", "7",
                                                  "--output", "run" + std::to_string(run) + ".y4m", "--still",
                                                  "3:still" + std::to_string(run) + ".png"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("mode: offline\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("frames: 7\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("output: run" + std::to_string(run) + ".y4m (7 frames)"), std::string::npos) << r.out;
        // One Render call for each of the 7 frames: taking the still of frame 3 must reuse the
        // picture already drawn, as an extra call would move the plug-in's state on.
        EXPECT_EQ(CountOf(r.err, "fake: Render"), 7);
        EXPECT_NE(r.err.find("vishost: rendered 7 frames in "), std::string::npos) << r.err;
    }
    std::string a = ReadFile(dir_ + "/run0.y4m"), b = ReadFile(dir_ + "/run1.y4m");
    // The header line for 640 x 480 at a two-digit frame rate is 78 bytes long; each frame is 6 +
    // 460800 bytes.
    EXPECT_EQ(a.size(), 78u + 7 * (6 + 640 * 480 * 3 / 2));
    // Compared inside EXPECT_TRUE so that a failure prints the message and not megabytes of binary
    // data.
    EXPECT_TRUE(a == b) << "both runs wrote the same bytes";
    EXPECT_TRUE(ReadFile(dir_ + "/still0.png") == ReadFile(dir_ + "/still1.png"));

    // The test does not make the frames folder itself; the run has to. Numbering starts at 0, so
    // three frames end at 00002.
    ChildResult png = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--frames", "3", "--output", "frames/"});
    ASSERT_EQ(png.status, 0) << png.err;
    for (const char* name : {"frame-00000.png", "frame-00001.png", "frame-00002.png"})
        EXPECT_TRUE(Exists(dir_ + "/frames/" + name)) << name;
    EXPECT_FALSE(Exists(dir_ + "/frames/frame-00003.png"));
}

TEST_F(HostOutput, FrameCountFollowsTheSongTheDurationOrTheLastStill) {
    // The length comes from the song (16 s * 10 = 160), from the duration (1.05 * 20 = 21, which
    // must not be cut to 20 although 1.05 has no exact binary form), or from the highest still:
    // frame 4 needs frames 0 to 4, so 5, even though it is listed before frame 2.
    struct Case {
        std::vector<std::string> args;
        const char* frames;
    } cases[] = {
        {{"--output", "a.y4m", "--fps", "10"}, "frames: 160\n"},               // the 16 s demo song
        {{"--output", "a.y4m", "--duration", "1.05", "--fps", "20"}, "frames: 21\n"},
        {{"--still", "4:s.png", "--still", "2:t.png"}, "frames: 5\n"},
    };
    for (Case& c : cases) {
        // The common options go in front, which is why the loop takes each case by non-const
        // reference and why args[3] in the message below is the case's own first option.
        c.args.insert(c.args.begin(), {"--verbose", "--plugin", hosttest::FakePlugin()});
        ChildResult r = hosttest::RunChild(dir_, c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.frames), std::string::npos) << c.args[3] << ": " << r.out;
    }
    EXPECT_TRUE(Exists(dir_ + "/s.png") && Exists(dir_ + "/t.png"));

    // A still beyond the end is reported but does not fail the run. Frames 0 and 1 exist here, so
    // frame 9 is never reached.
    ChildResult late = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--frames", "2", "--still", "9:late.png"});
    EXPECT_EQ(late.status, 0) << late.err;
    EXPECT_NE(late.err.find("vishost: still late.png not written: the run ended after 2 frames, before frame 9"),
              std::string::npos)
        << late.err;
}

TEST_F(HostOutput, VideoThroughFfmpegOrAClearErrorWithoutIt) {
    // VISHOST_FFMPEG names the program to use, so a path that doesn't exist stands for a machine
    // without ffmpeg, even where one is installed.
    ChildResult missing = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--output", "v.mp4"},
                                             {"VISHOST_FFMPEG=/nonexistent/ffmpeg"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(CountOf(missing.err, "\n"), 1) << missing.err;
    EXPECT_NE(missing.err.find("vishost: ffmpeg is not installed, so v.mp4 cannot be made; write a .y4m stream instead"),
              std::string::npos)
        << missing.err;
    EXPECT_EQ(CountOf(missing.err, "fake: Init"), 0) << "refused before the plug-in starts";

    // The checks above need no ffmpeg and have already run at this point; only the rest of the
    // test is skipped.
    if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    // A video's folder must exist beforehand, as a run makes folders only for PNG frames.
    mkdir((dir_ + "/out").c_str(), 0755);
    ChildResult r = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--output", "out/v.mp4", "--duration",
                                              "1", "--fps", "30"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("output: out/v.mp4 (30 frames)"), std::string::npos) << r.out;
    std::string probe = dir_ + "/probe.txt";
    // ffprobe's error text goes into the same file as its output, so the assertion below can show
    // why it failed. The csv form gives one line a stream, with the size only for video.
    std::string command = "ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 '" + dir_ +
                          "/out/v.mp4' > '" + probe + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(probe);
    std::string streams = ReadFile(probe);
    EXPECT_NE(streams.find("video,640,480"), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << "the song is in the video: " << streams;

    // Unlike the missing program above, /bin/false does start, then exits with status 1 having
    // read no input. The run must turn that into its own status 1 and name the file.
    ChildResult bad = hosttest::RunChild(dir_, {"--verbose", "--plugin", hosttest::FakePlugin(), "--output", "w.webm", "--frames", "2"},
                                         {"VISHOST_FFMPEG=/bin/false"});
    EXPECT_EQ(bad.status, 1) << "an ffmpeg that fails is an error: " << bad.out;
    EXPECT_NE(bad.err.find("w.webm"), std::string::npos) << bad.err;
}

// The video holds the same pictures as the Y4M stream, within what H.264
// at its default quality changes: the planes reach ffmpeg in the right order
// and range.
TEST_F(HostOutput, VideoPicturesMatchTheY4mStream) {
    std::string plugin = hosttest::CopyOndrel(dir_);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    // Two separate runs, so the comparison depends on the plug-in drawing the same frames each
    // time.
    for (const char* out : {"v.y4m", "v.mp4"}) {
        ChildResult r = hosttest::RunChild(dir_, {"--plugin", plugin, "--frames", "20", "--output", out});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Decodes to bare yuv420p planes, the layout the Y4M frames use, without any header between
    // frames.
    ChildResult decode = hosttest::RunChild(
        dir_, {"-v", "error", "-i", "v.mp4", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-y", "v.yuv"}, {}, FindFfmpeg());
    ASSERT_EQ(decode.status, 0) << decode.err;
    const std::size_t frame = 640 * 480 * 3 / 2;
    std::string y4m = ReadFile(dir_ + "/v.y4m"), yuv = ReadFile(dir_ + "/v.yuv");
    // An exact size shows that encoding and decoding neither dropped nor repeated a frame: 20 *
    // 460800 bytes.
    ASSERT_EQ(yuv.size(), 20 * frame);
    // Counting back from the end skips the stream header and the "FRAME\n" marker, as nothing
    // follows the last frame's planes in either file.
    const std::string a = y4m.substr(y4m.size() - frame), b = yuv.substr(yuv.size() - frame);  // the last frame
    struct Plane {
        const char* name;
        std::size_t from, size;
    } planes[] = {{"Y", 0, 640 * 480}, {"U", 640 * 480, 320 * 240}, {"V", 640 * 480 + 320 * 240, 320 * 240}};
    // Each plane gets its own mean. In one mean over the whole frame, wrong chroma would be
    // diluted by the luma plane, which is four times the size of U or V.
    for (const Plane& p : planes) {
        double diff = 0;
        // char may be signed, so each byte goes through uint8_t first; otherwise 200 could count
        // as -56 and the difference would be meaningless.
        for (std::size_t i = p.from; i < p.from + p.size; ++i)
            diff += std::abs(int(static_cast<std::uint8_t>(a[i])) - int(static_cast<std::uint8_t>(b[i])));
        EXPECT_LT(diff / p.size, 4.0) << p.name << ": mean difference " << diff / p.size;
    }
}

// At --scale 2 every output has the board's full size: the Y4M stream's
// frames and a still are 1280 x 960; --threads changes none of the bytes.
TEST_F(HostOutput, ScaledRunsWriteTheFullSizeWhateverTheThreads) {
    std::string plugin = hosttest::CopyOndrel(dir_);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    for (const char* threads : {"1", "5"}) {
        const std::string tag = threads;
        // Frame 2 is the last of the three, so the still also comes from a frame drawn after
        // others.
        ChildResult r = hosttest::RunChild(dir_, {"--plugin", plugin, "--scale", "2", "--threads", threads, "--frames", "3",
                                                  "--output", "s" + tag + ".y4m", "--still", "2:s" + tag + ".png"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string y4m = ReadFile(dir_ + "/s1.y4m");
    ASSERT_EQ(y4m.rfind("YUV4MPEG2 W1280 H960 ", 0), 0u) << y4m.substr(0, 40);
    // The header's length is measured rather than written as 78, because the wider size has more
    // digits. Each frame holds 1280 * 960 * 3 / 2 = 1843200 bytes after its marker.
    EXPECT_EQ(y4m.size(), y4m.find('\n') + 1 + 3 * (6 + 1280 * 960 * 3 / 2));
    EXPECT_TRUE(y4m == ReadFile(dir_ + "/s5.y4m")) << "the same frames with 1 and 5 drawing threads";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir_ + "/s1.png").c_str()));
    EXPECT_EQ(image.width, 1280u);
    EXPECT_EQ(image.height, 960u);
    // Only the header was needed. Without a finish_read call, which would release it, the reader's
    // state has to be freed by hand.
    png_image_free(&image);
    EXPECT_TRUE(ReadFile(dir_ + "/s1.png") == ReadFile(dir_ + "/s5.png"));
}

// The real plug-in, rendered offline: the same frames on every run, a
// picture that fills the screen, and a song that changes it.
TEST_F(HostOutput, RealPluginFramesRepeatAndFollowTheSong) {
    std::string plugin = hosttest::CopyOndrel(dir_);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    AudioClip silence;
    // All-zero samples: a song that is present and playable but gives the plug-in nothing to react
    // to.
    silence.samples.assign(44100 * 2, 0);
    std::string error;
    ASSERT_TRUE(WriteWavFile(dir_ + "/silence.wav", silence, silence.frames(), error)) << error;
    for (const char* run : {"a", "b", "silent"}) {
        // The still is frame 11, the last of the 12, leaving the plug-in the most time to build up
        // its picture.
        std::vector<std::string> args{"--verbose", "--plugin", plugin, "--frames", "12", "--output", std::string(run) + ".y4m",
                                      "--still", std::string("11:") + run + ".png"};
        // Runs "a" and "b" name no song and so use the demo song; only this one gets a file.
        if (std::string(run) == "silent") args.push_back("silence.wav");
        ChildResult r = hosttest::RunChild(dir_, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("init: ok"), std::string::npos) << r.out;
    }
    std::string a = ReadFile(dir_ + "/a.y4m"), b = ReadFile(dir_ + "/b.y4m"), silent = ReadFile(dir_ + "/silent.y4m");
    ASSERT_EQ(a.size(), 78u + 12 * (6 + 640 * 480 * 3 / 2));
    EXPECT_TRUE(a == b) << "two runs of the same song write the same bytes";
    EXPECT_TRUE(ReadFile(dir_ + "/a.png") == ReadFile(dir_ + "/b.png"));
    EXPECT_FALSE(a == silent) << "the song reaches the plug-in's pictures";

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir_ + "/a.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    int lit = 0;
    // The sum is compared before it is added, so each pixel counts as 0 or 1. A pixel of 8, 8, 8
    // sums to 24 and is still dark; 9, 8, 8 is lit.
    for (std::size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] + rgb[i + 1] + rgb[i + 2] > 24;
    // More than 153600 pixels, half the screen, must be lit; a black or mostly empty picture would
    // repeat just as well and pass the comparisons above.
    EXPECT_GT(lit, 640 * 480 / 2) << "the walls surround the camera: " << lit << " of 307200 pixels lit";
}

}  // namespace
