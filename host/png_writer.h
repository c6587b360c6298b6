// png_writer.h: PNG pictures (8-bit RGB, libpng): one still, or a numbered
// sequence of frames named by a printf-style pattern holding one %d
// conversion (for example out/frame-%05d.png, numbered from 0).
#pragma once

#include <memory>
#include <string>

#include "frame_writer.h"

// Writes frame as a PNG file at path; false with a one-line reason on failure.
bool WritePng(const std::string& path, const RgbFrame& frame, std::string& error);

// True when pattern holds exactly one integer conversion (%d, %5d, %05d) and
// otherwise only "%%".
bool IsFramePattern(const std::string& pattern);

// The file name of frame `index` under a pattern that IsFramePattern accepts.
std::string FramePath(const std::string& pattern, unsigned long long index);

std::unique_ptr<FrameWriter> MakePngSequenceWriter(const std::string& pattern);
