// offline_output.h: everything an offline run writes: the --output stream
// (PNG frames, Y4M or a video through ffmpeg), the --still pictures and the
// progress report. Prepare runs before the plug-in starts (so a bad path
// fails first), Start after Init, Frame after every rendered frame, Finish
// once at the end. The frame loop only copies each picture: the stream is
// converted and written on a thread of its own (writer_thread.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound.h"
#include "frame_capture.h"
#include "frame_fit.h"
#include "frame_writer.h"
#include "options.h"
#include "output_path.h"
#include "progress.h"
#include "video_writer.h"
#include "writer_thread.h"

class OfflineOutput {
public:
    // False with a one-line reason when an output cannot be written.
    bool Prepare(const HostOptions& options, std::string& error);

    // Starts the writers for `frames` frames at `fps` with the sound (frames
    // 0: as many as come until the run is stopped).
    bool Start(Sound& sound, unsigned fps, std::uint64_t frames, std::string& error);

    // Hands frame `frame` (the card's latest picture) to the outputs.
    bool Frame(std::uint64_t frame, const FrameCapture& capture, std::string& error);

    // Closes the outputs after `frames` frames; stills never reached are
    // reported in `warnings`. After a failed Frame the stream is dropped
    // unfinished (no file is left of it).
    bool Finish(std::uint64_t frames, std::vector<std::string>& warnings, std::string& error);

    // The line that tells what an interrupted run of `frames` frames left.
    std::string InterruptedLine(std::uint64_t frames) const;

    bool HasStream() const { return !target_.path.empty(); }
    const OutputTarget& target() const { return target_; }

private:
    bool Failed() {
        failed_ = true;
        return false;
    }

    OutputTarget target_;
    bool failed_ = false;
    std::vector<StillRequest> stills_;
    std::size_t nextstill_ = 0;
    std::unique_ptr<WriterThread> writer_;
    std::unique_ptr<Progress> progress_;
    VideoSettings video_;
    unsigned fps_ = 60;
    Picture565 picture_, fitted_;
    RgbFrame rgb_;
    int framewidth_ = 0, frameheight_ = 0;  // --size; 0: the picture's own
    FitMode fit_ = FitMode::Pad;
    std::unique_ptr<PictureFitter> stillfitter_;
    int width_ = 0, height_ = 0;  // fixed by the first frame
};
