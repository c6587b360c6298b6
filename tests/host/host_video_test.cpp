// Tests of the video encoder's settings: the defaults suit uploads (H.264
// at CRF 23 capped at the recommended rate for the picture's height and
// frame rate, VP9 below it), --crf alone is uncapped, --bitrate caps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video_writer.h"

namespace {

// The value after `flag` in args, or "(none)".
std::string ValueOf(const std::vector<std::string>& args, const std::string& flag) {
    // Stopping one short of the end keeps args[i + 1] in range, so a flag that comes last with no
    // value after it counts as absent. The first match wins.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return "(none)";
}

TEST(HostVideo, DefaultsSuitUploads) {
    struct Case {
        const char* path;
        // -1 leaves the quality to the encoder's default, as 0 does for the bitrate below; the
        // a.mp4 rows then expect 23 and the a.webm row 32.
        int crf;
        std::uint64_t bitrate;
        // Heights between two steps are interpolated: 960 at 60 fps lies two thirds of the way
        // from 720 (7500k) to 1080 (12000k), so 7500 + 4500 * 2/3 = 10500k.
        int height;
        unsigned fps;
        const char* flag;
        const char* value;
    } cases[] = {
        {"a.mp4", -1, 0, 480, 60, "-crf", "23"},         {"a.mp4", -1, 0, 480, 60, "-maxrate", "3750k"},
        {"a.mp4", -1, 0, 480, 60, "-bufsize", "7500k"},  {"a.mp4", -1, 0, 1080, 30, "-maxrate", "8000k"},
        {"a.mkv", -1, 0, 720, 60, "-maxrate", "7500k"},  {"a.mp4", -1, 0, 2160, 60, "-maxrate", "60000k"},
        {"a.mp4", -1, 0, 960, 60, "-maxrate", "10500k"}, {"a.mp4", -1, 0, 1440, 25, "-maxrate", "16000k"},
        {"a.mp4", 18, 0, 480, 60, "-maxrate", "(none)"}, {"a.mp4", 18, 0, 480, 60, "-crf", "18"},
        {"a.mp4", 18, 8000000, 480, 60, "-maxrate", "8000k"},
        {"a.mp4", -1, 2500000, 1080, 60, "-maxrate", "2500k"},
        {"a.webm", -1, 0, 480, 60, "-crf", "32"},        {"a.webm", -1, 0, 480, 60, "-b:v", "2625k"},
        {"a.webm", 30, 0, 480, 60, "-b:v", "0"},         {"a.webm", 30, 3000000, 480, 60, "-b:v", "3000k"},
        {"a.avi", -1, 0, 480, 60, "-q:v", "3"},          {"a.avi", -1, 2000000, 480, 60, "-b:v", "2000k"},
    };
    for (const Case& c : cases) {
        VideoSettings settings;
        settings.crf = c.crf;
        settings.bitrate = c.bitrate;
        std::vector<std::string> args = VideoCodecArgs(c.path, settings, c.height, c.fps);
        // Each row checks one flag, so settings that affect several flags take several rows.
        EXPECT_EQ(ValueOf(args, c.flag), c.value)
            << c.path << " crf " << c.crf << " bitrate " << c.bitrate << " at " << c.height << "p" << c.fps;
    }
}

TEST(HostVideo, UploadRateFollowsTheHeight) {
    EXPECT_EQ(UploadBitrate(360, 30), 1000000u);
    // 180 is half of 360, hence half of its 1000000.
    EXPECT_EQ(UploadBitrate(180, 30), 500000u) << "below the lowest, in proportion";
    EXPECT_EQ(UploadBitrate(4320, 30), 40000000u) << "above the highest, the highest";
    // 48 fps already gets the higher rate, 1.5 times the 8000k expected for 1080 at 30.
    EXPECT_EQ(UploadBitrate(1080, 48), 12000000u);
    EXPECT_LT(UploadBitrate(719, 30), UploadBitrate(721, 30));
}

}  // namespace
