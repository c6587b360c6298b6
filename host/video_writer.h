// video_writer.h: a video file with the song's sound, made by ffmpeg. Frames
// go to ffmpeg as a Y4M stream on a pipe; the sound track is a temporary WAV
// file of the song (deleted when the writer is done). The container is chosen
// by the extension: .mp4 .mov .mkv (H.264 + AAC), .webm (VP9 + Opus), .avi
// (MPEG-4 part 2 + MP3).
#pragma once

#include <memory>
#include <string>

#include "sound.h"
#include "frame_writer.h"

// True for the extensions above (compared without case).
bool IsVideoExtension(const std::string& extension);

// The ffmpeg program on PATH (or VISHOST_FFMPEG when set); empty when there is none.
std::string FindFfmpeg();

// Starts ffmpeg writing `path` from frames at `fps` and the first `audioUs`
// microseconds of the sound. Null with a one-line reason on failure.
std::unique_ptr<FrameWriter> MakeVideoWriter(const std::string& path, unsigned fps, Sound& sound,
                                             std::uint64_t audioUs, std::string& error);
