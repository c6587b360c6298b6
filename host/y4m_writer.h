// y4m_writer.h: a YUV4MPEG2 stream (".y4m"): the header
// "YUV4MPEG2 W<w> H<h> F<fps>:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED",
// then per frame "FRAME\n" and the Y, U and V planes. Colours are BT.601
// limited range (Y 16..235); chroma is the mean of each 2 x 2 block (odd sizes
// round the chroma planes up).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_writer.h"

// Converts frame into the three planes of a 4:2:0 picture.
void RgbToYuv420(const RgbFrame& frame, std::vector<std::uint8_t>& planes);

// The same from the card's 5-6-5 picture (widened as Rgb565ToRgb does), in
// one pass: the same bytes as Rgb565ToRgb followed by RgbToYuv420.
void Rgb565ToYuv420(const Picture565& picture, std::vector<std::uint8_t>& planes);

// A .y4m file at path, written under its part name (created now) and
// renamed into place at Finish (part_file.h); with `stream`, path (a pipe, a
// device, or "-" for standard output) is written in place, each frame
// flushed as it comes.
std::unique_ptr<FrameWriter> MakeY4mFileWriter(const std::string& path, unsigned fps, std::string& error,
                                               bool stream = false);
