// output_path.h: what an --output path asks for, chosen by its form:
//   - a path ending in '/' or naming a directory: PNG frames
//     <dir>/frame-%05d.png;
//   - "*.png": PNG frames; a name without a %d conversion gets "-%05d"
//     before the extension (out/shot.png -> out/shot-00000.png, ...);
//   - "*.y4m": a YUV4MPEG2 stream;
//   - a video extension (video_writer.h): a video file through ffmpeg.
// Anything else is refused with the reason.
#pragma once

#include <string>

enum class OutputKind { PngFrames, Y4m, Video };

struct OutputTarget {
    OutputKind kind = OutputKind::Y4m;
    std::string path;  // the file, or the PNG frame pattern
};

// Classifies path. False with a one-line reason when it names no known output.
bool ClassifyOutput(const std::string& path, OutputTarget& target, std::string& error);

// Makes sure a file can be written at path (a PNG frame pattern counts as a
// file in its directory): creates missing parent directories, then tries to
// open the file (or a probe file beside it) for writing, leaving nothing
// behind that was not there. False with a one-line reason.
bool PrepareOutputFile(const std::string& path, std::string& error);
