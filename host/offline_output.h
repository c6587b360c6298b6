// offline_output.h: everything an offline run writes: the --output stream
// (PNG frames, Y4M or a video through ffmpeg), the --still pictures and the
// progress report. Prepare runs before the plug-in starts (so a bad path
// fails first), Start after Init, Frame after every rendered frame, Finish
// once at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound.h"
#include "frame_capture.h"
#include "frame_writer.h"
#include "options.h"
#include "output_path.h"
#include "progress.h"

class OfflineOutput {
public:
    // False with a one-line reason when an output cannot be written.
    bool Prepare(const HostOptions& options, std::string& error);

    // Starts the writers for `frames` frames at `fps` with the sound.
    bool Start(Sound& sound, unsigned fps, std::uint64_t frames, std::string& error);

    // Hands frame `frame` (the card's latest picture) to the outputs.
    bool Frame(std::uint64_t frame, const FrameCapture& capture, std::string& error);

    // Closes the outputs after `frames` frames; stills never reached are
    // reported in `warnings`.
    bool Finish(std::uint64_t frames, std::vector<std::string>& warnings, std::string& error);

    bool HasStream() const { return !target_.path.empty(); }
    const OutputTarget& target() const { return target_; }

private:
    OutputTarget target_;
    std::vector<StillRequest> stills_;
    std::size_t nextstill_ = 0;
    std::unique_ptr<FrameWriter> writer_;
    std::unique_ptr<Progress> progress_;
    RgbFrame rgb_;
    int width_ = 0, height_ = 0;  // fixed by the first frame
};
