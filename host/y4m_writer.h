// y4m_writer.h: a YUV4MPEG2 stream (".y4m"): the header
// "YUV4MPEG2 W<w> H<h> F<fps>:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED",
// then per frame "FRAME\n" and the Y, U and V planes. Colours are BT.601
// limited range (Y 16..235); chroma is the mean of each 2 x 2 block (odd sizes
// round the chroma planes up). The stream goes to a file or to a pipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame_writer.h"

// Converts frame into the three planes of a 4:2:0 picture.
void RgbToYuv420(const RgbFrame& frame, std::vector<std::uint8_t>& planes);

// A writer onto an open stream it does not own (`name` names it in errors).
// The header is written with the first frame.
class Y4mWriter : public FrameWriter {
public:
    Y4mWriter(std::FILE* stream, std::string name, unsigned fps) : stream_(stream), name_(std::move(name)), fps_(fps) {}
    bool Write(const RgbFrame& frame, std::string& error) override;
    bool Finish(std::string& error) override;

private:
    std::FILE* stream_;
    std::string name_;
    unsigned fps_;
    bool header_ = false;
    std::vector<std::uint8_t> planes_;
};

// A .y4m file at path: created (truncated) now, closed at Finish.
std::unique_ptr<FrameWriter> MakeY4mFileWriter(const std::string& path, unsigned fps, std::string& error);
