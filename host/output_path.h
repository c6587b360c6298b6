// output_path.h: what an --output path asks for, chosen by its form:
//   - a path ending in '/' or naming a directory: PNG frames
//     <dir>/frame-%05d.png;
//   - "*.png": PNG frames; a name without a %d conversion gets "-%05d"
//     before the extension (out/shot.png -> out/shot-00000.png, ...);
//   - "*.y4m": a YUV4MPEG2 stream;
//   - a video extension (video_writer.h): a video file through ffmpeg;
//   - "-": a Y4M stream on standard output;
//   - an existing named pipe (or device): written as a stream, in place: a
//     video through ffmpeg when its name has a video extension, else Y4M;
//   - rtmp://, srt:// or udp:// URLs: H.264 and AAC streamed by ffmpeg
//     (FLV for RTMP, MPEG-TS for the others), in real time.
// Anything else (another URL scheme too) is refused with the reason.
#pragma once

#include <string>

enum class OutputKind { PngFrames, Y4m, Video };

// Where the output goes: a file (written under a part name, renamed when
// whole), standard output, a pipe or device written in place, or a URL.
enum class OutputPlace { File, Stdout, Pipe, Url };

struct OutputTarget {
    OutputKind kind = OutputKind::Y4m;
    std::string path;  // the file, the PNG frame pattern, "-" or the URL
    OutputPlace place = OutputPlace::File;
    std::string folder;  // the folder --output named for PNG frames, else empty
};

// The URL schemes --output streams to ("rtmp", "srt", "udp"), null-terminated.
extern const char* const kStreamSchemes[];

// Classifies path. False with a one-line reason when it names no known output.
bool ClassifyOutput(const std::string& path, OutputTarget& target, std::string& error);

// Makes sure a file can be written at path (a PNG frame pattern counts as a
// file in its folder): the folder must exist (no folder is made for a file,
// and none in /dev), then the file (or a probe file beside it) is opened
// for writing, leaving nothing behind that was not there. False with a
// one-line reason.
bool PrepareOutputFile(const std::string& path, std::string& error);

// The folder PNG frames go into (path ends in '/'): made when its parent
// exists. False with a one-line reason.
bool PrepareFrameFolder(const std::string& folder, std::string& error);

// For --output -: moves the process's standard output aside for the stream
// alone and points descriptor 1 at standard error, so that nothing else
// printed (the report, a library's or the plug-in's lines) gets into the
// stream. StandardOutputStream is the descriptor set aside (-1 before).
void ReserveStandardOutput();
int StandardOutputStream();
