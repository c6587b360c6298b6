// video_writer.h: a video file with the song's sound, made by ffmpeg.
//   - ffmpeg runs in a process group of its own, so a terminal's Ctrl+C
//     reaches vishost alone, which then lets ffmpeg end the file properly
//     (interrupt.h);
//   - the frames go to ffmpeg's standard input as raw 4:2:0 planes, converted
//     from the card's 5-6-5 pictures on the writer's thread (writer_thread.h),
//     never on the drawing thread; the song's samples go as raw 16-bit stereo
//     on a second pipe (ffmpeg's fd 3), fed by a thread of their own: nothing
//     but the video itself touches the disk;
//   - the video is written as "<path>.part" and renamed into place once ffmpeg
//     has finished it (part_file.h);
//   - ffmpeg's own messages are kept and its last one ends our one-line
//     error; with --verbose they go to standard error as they come.
// The container is chosen by the extension: .mp4 .mov .mkv .m4v (H.264 +
// AAC), .webm (VP9 + Opus), .avi (MPEG-4 part 2 + MP3).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_writer.h"
#include "output_path.h"
#include "sound.h"

// How the video is encoded (--video-preset, --crf, --bitrate). The defaults
// suit uploads: H.264 at superfast, CRF 23, its rate capped at the upload
// sites' recommended rate for the picture's height and frame rate
// (UploadBitrate); VP9 at veryfast, CRF 32 under seven tenths of that. A
// --crf given alone is not capped; a --bitrate caps whatever the quality.
// VP9 takes the x264 preset names too, each mapped to a libvpx deadline and
// speed (veryfast: realtime at speed 6).
struct VideoSettings {
    std::string preset;
    int crf = -1;
    std::uint64_t bitrate = 0;  // bits per second at most; 0: the default above
    bool verbose = false;       // ffmpeg's messages straight to standard error
};

// The recommended upload rate in bits per second for a picture `height`
// lines high at `fps`: 1, 2.5, 5, 8, 16 and 40 Mbit/s at 360, 480, 720, 1080,
// 1440 and 2160 lines (half as much again from 48 frames per second),
// linear in the height between them.
std::uint64_t UploadBitrate(int height, unsigned fps);

// The encoder's ffmpeg arguments for a video at `path` (a video extension)
// whose picture is `height` lines high at `fps`.
std::vector<std::string> VideoCodecArgs(const std::string& path, const VideoSettings& settings, int height,
                                        unsigned fps);

// True for the extensions above (compared without case).
bool IsVideoExtension(const std::string& extension);

// False with a one-line reason when settings do not suit the container of
// path (a preset or quality for .avi, a quality past H.264's 51).
bool CheckVideoSettings(const std::string& path, const VideoSettings& settings, std::string& error);

// The ffmpeg program on PATH (or VISHOST_FFMPEG when set); empty when there is none.
std::string FindFfmpeg();

// A writer of `path` (a file, a pipe written in place, or a URL streamed in
// H.264 and AAC: output_path.h) from frames at `fps` with the first `audioUs`
// microseconds of the sound (read by a reader of its own, cut to the frames
// written if the run ends sooner). ffmpeg starts with the first frame, whose
// size it takes; null with a one-line reason when there is no ffmpeg or no
// reader.
std::unique_ptr<FrameWriter> MakeVideoWriter(const std::string& path, OutputPlace place, unsigned fps, Sound& sound,
                                             std::uint64_t audioUs, const VideoSettings& settings, std::string& error);
