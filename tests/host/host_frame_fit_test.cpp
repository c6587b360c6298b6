// Tests of --size and --fit: where the 4:3 picture lands in a frame of
// another shape, the scale the board renders at, the resampled pixels, and
// offline outputs of the real plug-in at 1280 x 720 (a video checked with
// ffprobe, a still and a Y4M stream) with black bars only where padding must be.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame_fit.h"
#include "host_child.h"
#include "sound_file.h"
#include "video_writer.h"

namespace {

// source is the part of the picture that is used and target the place it takes in the frame.
// Padding 1920x1440 into 1920x1080 scales by 1080 / 1440 = 0.75, giving a width of 1440 and bars
// of (1920 - 1440) / 2 = 240. Cropping keeps the full width and 1080 of the 1440 rows, so 180 rows
// go at the top and 180 at the bottom.
TEST(HostFrameFit, WhereThePictureLands) {
    struct Case {
        int pw, ph, fw, fh;
        FitMode mode;
        FitRect source, target;
    } cases[] = {
        {1920, 1440, 1920, 1080, FitMode::Pad, {0, 0, 1920, 1440}, {240, 0, 1440, 1080}},
        {1920, 1440, 1920, 1080, FitMode::Crop, {0, 180, 1920, 1080}, {0, 0, 1920, 1080}},
        {640, 480, 640, 480, FitMode::Pad, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {640, 480, 480, 640, FitMode::Pad, {0, 0, 640, 480}, {0, 140, 480, 360}},
        {640, 480, 480, 640, FitMode::Crop, {140, 0, 360, 480}, {0, 0, 480, 640}},
        {2560, 1920, 3840, 2160, FitMode::Pad, {0, 0, 2560, 1920}, {480, 0, 2880, 2160}},
    };
    for (const Case& c : cases) {
        FitGeometry g = FitInto(c.pw, c.ph, c.fw, c.fh, c.mode);
        const std::string name = std::to_string(c.fw) + "x" + std::to_string(c.fh) +
                                 (c.mode == FitMode::Pad ? " pad" : " crop");
        // The rectangles are compared as lists of numbers, so a failure prints all four values of
        // both.
        EXPECT_EQ((std::vector<int>{g.source.x, g.source.y, g.source.w, g.source.h}),
                  (std::vector<int>{c.source.x, c.source.y, c.source.w, c.source.h}))
            << name;
        EXPECT_EQ((std::vector<int>{g.target.x, g.target.y, g.target.w, g.target.h}),
                  (std::vector<int>{c.target.x, c.target.y, c.target.w, c.target.h}))
            << name;
    }
}

// The scale is the smallest whole multiple of 640x480 that is no smaller than the scaled picture,
// up to 4. Padded into 1920x1080 the picture is 1440x1080, and 1080 / 480 = 2.25 gives 3. Cropping
// to 1282x720 needs 1282 / 640, just over 2, so 3 again. 3840x2160 would need 4.5 and stays at 4,
// which leaves the rest to the resampling.
TEST(HostFrameFit, TheBoardRendersAtTheScaleThatCoversTheFrame) {
    struct Case {
        int fw, fh;
        FitMode mode;
        int scale;
    } cases[] = {
        {640, 480, FitMode::Pad, 1},    {1280, 720, FitMode::Pad, 2},  {1280, 720, FitMode::Crop, 2},
        {1920, 1080, FitMode::Pad, 3},  {1920, 1080, FitMode::Crop, 3}, {3840, 2160, FitMode::Pad, 4},
        {320, 240, FitMode::Pad, 1},    {1282, 720, FitMode::Crop, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoveringScale(c.fw, c.fh, c.mode), c.scale) << c.fw << "x" << c.fh;
}

// A picture whose top half is white and bottom half red.
Picture565 TwoHalves(int w, int h) {
    Picture565 p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, 0xF800);
    // The picture starts all red and its first h / 2 rows are then painted white; with an odd
    // height the middle row stays red.
    std::fill(p.pixels.begin(), p.pixels.begin() + static_cast<std::ptrdiff_t>(w) * (h / 2), 0xFFFF);
    return p;
}

// Pixels lie row after row with no gap between rows. x and y must be inside the picture.
std::uint16_t At(const Picture565& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y) * p.width + x]; }

TEST(HostFrameFit, PaddedAndCroppedPixels) {
    Picture565 in = TwoHalves(1920, 1440), out;
    // The 4:3 picture becomes 960 wide in this frame and covers columns 160 to 1119. Column 161,
    // checked below, is therefore just inside it, and 100 and 1200 are in the bars.
    PictureFitter pad(1280, 720, FitMode::Pad);
    pad.Fit(in, out);
    ASSERT_EQ(out.width, 1280);
    ASSERT_EQ(out.height, 720);
    EXPECT_EQ(At(out, 100, 300), 0) << "a black bar on the left";
    EXPECT_EQ(At(out, 1200, 300), 0) << "and on the right";
    EXPECT_EQ(At(out, 640, 100), 0xFFFF) << "the white half";
    EXPECT_EQ(At(out, 640, 600), 0xF800) << "the red half";
    EXPECT_EQ(At(out, 161, 719), 0xF800) << "the picture reaches the frame's bottom";
    PictureFitter crop(1280, 720, FitMode::Crop);
    crop.Fit(in, out);
    EXPECT_EQ(At(out, 0, 300), 0xFFFF) << "no bars when cropped";
    EXPECT_EQ(At(out, 1279, 700), 0xF800);
    // Cropping keeps source rows 180 to 1259. The halves meet at source row 720, which lands at
    // (720 - 180) x 1280 / 1920 = 360, so row 359 is the last one before the edge and must already
    // hold a mix of both colours.
    const std::uint16_t edge = At(out, 640, 359);
    EXPECT_NE(edge, 0xFFFF) << "the edge between the halves is smoothed";
    EXPECT_NE(edge, 0xF800);
    in = TwoHalves(640, 480);
    // Both shapes are 4:3, so padding adds no bars and the picture grows by 4.5.
    PictureFitter grow(2880, 2160, FitMode::Pad);
    grow.Fit(in, out);
    EXPECT_EQ(At(out, 1440, 10), 0xFFFF) << "a picture made larger";
}

// Base of the test that runs vishost with the real plug-in. Its scratch folder, with the copied
// plug-in and all outputs, is removed after the test.
class HostFrameFitRun : public ::testing::Test {
protected:
    void SetUp() override { dir_ = hosttest::ScratchDir("host_frame_fit"); }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The mean of column x of an 8-bit gray picture w wide.
    static double ColumnMean(const std::string& gray, int w, int h, int x) {
        double sum = 0;
        // The cast matters where char is signed: a brightness above 127 would otherwise count as
        // negative.
        for (int y = 0; y < h; ++y) sum += static_cast<std::uint8_t>(gray[static_cast<std::size_t>(y) * w + x]);
        return sum / h;
    }

    // The brightest pixel of column x.
    static int ColumnMax(const std::string& gray, int w, int h, int x) {
        // One bright pixel is enough to raise this, where a mean over 720 rows would hide it.
        int most = 0;
        for (int y = 0; y < h; ++y)
            most = std::max(most, int(static_cast<std::uint8_t>(gray[static_cast<std::size_t>(y) * w + x])));
        return most;
    }

    std::string dir_;
};

TEST_F(HostFrameFitRun, OutputsAtASixteenByNineSize) {
    std::string plugin = hosttest::CopyOndrel(dir_);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    hosttest::ChildResult y = hosttest::RunChild(
        dir_, {"--plugin", plugin, "--size", "1280x720", "--frames", "3", "--output", "f.y4m", "--still", "2:s.png"});
    ASSERT_EQ(y.status, 0) << y.err;
    const std::string y4m = hosttest::ReadFile(dir_ + "/f.y4m");
    EXPECT_EQ(y4m.rfind("YUV4MPEG2 W1280 H720 ", 0), 0u) << y4m.substr(0, 40);
    // The still: bars on the left and right (0..159, 1120..1279), the picture between.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir_ + "/s.png").c_str()));
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    // The format is set after the header has been read, because that step fills in the file's own
    // format. libpng then converts to one gray byte per pixel, which is what the buffer is sized
    // for.
    image.format = PNG_FORMAT_GRAY;
    std::string gray(1280 * 720, '\0');
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr));
    // Brightness is never negative, so a mean of 0 means that every pixel of the column is black.
    EXPECT_EQ(ColumnMean(gray, 1280, 720, 20), 0) << "a black bar";
    EXPECT_EQ(ColumnMean(gray, 1280, 720, 1260), 0) << "a black bar";
    EXPECT_GT(ColumnMean(gray, 1280, 720, 300), 10) << "the picture";

    // Skipping leaves the test here; the still and the stream have already been checked by then.
    if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    for (const char* fit : {"pad", "crop"}) {
        const std::string video = std::string(fit) + ".mp4";
        hosttest::ChildResult r = hosttest::RunChild(
            dir_, {"--plugin", plugin, "--size", "1280x720", "--fit", fit, "--frames", "3", "--output", video});
        ASSERT_EQ(r.status, 0) << r.err;
        hosttest::ChildResult probe = hosttest::RunChild(
            dir_, {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=p=0", video}, {}, FindFfprobe());
        EXPECT_EQ(probe.out, "1280,720\n") << fit;
        // Writes the first frame as raw gray bytes, 1280 x 720 of them. The -y lets the second
        // pass overwrite the f.gray of the first.
        hosttest::ChildResult decode = hosttest::RunChild(
            dir_, {"-v", "error", "-i", video, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-y", "f.gray"},
            {}, FindFfmpeg());
        ASSERT_EQ(decode.status, 0) << decode.err;
        const std::string frame = hosttest::ReadFile(dir_ + "/f.gray");
        ASSERT_EQ(frame.size(), 1280u * 720u);
        // Column 20 is looked at for both fits: it lies in the left bar when padded and in the
        // picture when cropped.
        if (std::string(fit) == "pad") {
            EXPECT_LE(ColumnMax(frame, 1280, 720, 20), 20) << "black (16 in the video's range) where padded";
        } else {
            EXPECT_GT(ColumnMax(frame, 1280, 720, 20), 40) << "the picture fills the frame when cropped";
        }
        // Column 300 is inside the picture with either fit.
        EXPECT_GT(ColumnMean(frame, 1280, 720, 300), 30) << fit;
    }
}

}  // namespace
