// frame_writer.h: where offline frames go. A writer receives every rendered
// frame in order (all of one size) as the card's 5-6-5 picture and is
// finished once; after a failed call the run stops and the writer is not used
// again. A writer that is destroyed unfinished leaves no file behind.
#pragma once

#include <string>

#include "frame_capture.h"

class FrameWriter {
public:
    virtual ~FrameWriter() = default;
    virtual bool Write(const Picture565& picture, std::string& error) = 0;
    virtual bool Finish(std::string& error) = 0;
};
