// offline_output.cpp: drives the offline writers (see offline_output.h). All
// frames of a run have the size of the first one; the card's picture is cut or
// padded to it if the plug-in changes its screen size.
#include "offline_output.h"

#include <cstdio>

#include "frame_clock.h"
#include "interrupt.h"
#include "png_writer.h"
#include "report.h"
#include "video_writer.h"
#include "y4m_writer.h"

// Runs before the plug-in is started, so a bad path or setting ends the run before any rendering.
// The first check that fails returns false with its reason in error. Stills are checked whether or
// not a stream is asked for.
bool OfflineOutput::Prepare(const HostOptions& options, std::string& error) {
    video_ = {options.videopreset, options.crf, options.bitrate, options.verbosity == Verbosity::Verbose};
    framewidth_ = options.width;
    frameheight_ = options.height;
    fit_ = options.crop ? FitMode::Crop : FitMode::Pad;
    if (!options.output.empty()) {
        if (!ClassifyOutput(options.output, target_, error)) return false;
        if (target_.kind == OutputKind::Video && !CheckVideoSettings(target_.path, video_, error)) return false;
        if (!target_.folder.empty()) {
            if (!PrepareFrameFolder(target_.folder, error)) return false;
            // A folder named without the '/' that asks for one may have been meant as a file.
            if (options.output.back() != '/')
                Warn("%s is a folder: the frames go into it as PNG pictures (frame-00000.png, ...)",
                     target_.folder.c_str());
        }
        // A picture sequence has no single file to test, so the path of frame 0 stands for them
        // all. Targets that are not files skip this check.
        std::string probe = target_.kind == OutputKind::PngFrames ? FramePath(target_.path, 0) : target_.path;
        if (target_.place == OutputPlace::File && !PrepareOutputFile(probe, error)) return false;
        if (target_.kind == OutputKind::Video && FindFfmpeg().empty()) {
            error = "ffmpeg is not installed, so " + target_.path + " cannot be made; write a .y4m stream instead";
            return false;
        }
    }
    for (const StillRequest& still : options.stills)
        if (!PrepareOutputFile(still.path, error)) return false;
    stills_ = options.stills;
    return true;
}

namespace {

constexpr std::uint64_t kUntilStoppedUs = std::uint64_t{1} << 50;  // 35 years

}  // namespace

// Must succeed before Frame is called: it sets the frame rate and makes progress_, which Frame
// uses without a test. With stills alone no writer is made.
bool OfflineOutput::Start(Sound& sound, unsigned fps, std::uint64_t frames, std::string& error) {
    fps_ = fps;
    if (HasStream()) {
        std::unique_ptr<FrameWriter> writer;
        switch (target_.kind) {
            case OutputKind::PngFrames: writer = MakePngSequenceWriter(target_.path); break;
            case OutputKind::Y4m:
                writer = MakeY4mFileWriter(target_.path, fps, error, target_.place != OutputPlace::File);
                break;
            case OutputKind::Video:
                // frames 0: until the run is stopped (a capture ended by Ctrl+C);
                // the sound track is cut to the frames written at the end.
                writer = MakeVideoWriter(target_.path, target_.place, fps, sound,
                                         frames != 0 ? FixedRateClock(fps).PositionUs(frames, 0) : kUntilStoppedUs, video_,
                                         error);
                break;
        }
        if (!writer) return false;
        // Fitting and converting each take a thread of their own, one frame behind the other.
        if (framewidth_ > 0)
            writer = MakeFittingWriter(std::make_unique<WriterThread>(std::move(writer)), framewidth_, frameheight_,
                                       fit_);
        writer_ = std::make_unique<WriterThread>(std::move(writer));
    }
    progress_ = std::make_unique<Progress>(frames, fps, CurrentVerbosity() == Verbosity::Quiet ? nullptr : stderr);
    return true;
}

bool OfflineOutput::Frame(std::uint64_t frame, const FrameCapture& capture, std::string& error) {
    // Width 0 marks the first frame, whose size then holds for the whole run.
    if (width_ == 0) {
        width_ = capture.width();
        height_ = capture.height();
    }
    bool still = nextstill_ < stills_.size() && stills_[nextstill_].frame == frame;
    // In a stills-only run, frames between stills are not copied at all.
    if (writer_ || still) capture.Copy(width_, height_, picture_);
    // A still is fitted here because the stream's own fitting happens later, on its thread.
    // Converting before Hand gets picture_ keeps the PNG independent of what Hand leaves in that
    // buffer.
    if (still && framewidth_ > 0) {
        if (!stillfitter_) stillfitter_ = std::make_unique<PictureFitter>(framewidth_, frameheight_, fit_);
        stillfitter_->Fit(picture_, fitted_);
        Rgb565ToRgb(fitted_, rgb_);
    } else if (still) {
        Rgb565ToRgb(picture_, rgb_);
    }
    if (writer_ && !writer_->Hand(picture_, error)) return Failed();
    // The cursor only moves forward, so stills_ must be in frame order. With stills at 10, 10 and
    // 25, frame 10 writes both files from the same rgb_ and leaves the cursor on 25.
    for (; nextstill_ < stills_.size() && stills_[nextstill_].frame <= frame; ++nextstill_)
        if (stills_[nextstill_].frame == frame && !WritePng(stills_[nextstill_].path, rgb_, error)) return Failed();
    progress_->Update(frame + 1);
    return true;
}

// Also called when Start failed, hence the tests for a missing writer_ and progress_. After a
// failed frame the writer is not finished and the result is true: the caller already holds the
// first error, and this one reports only a failure in finishing.
bool OfflineOutput::Finish(std::uint64_t frames, std::vector<std::string>& warnings, std::string& error) {
    bool ok = failed_ || !writer_ || writer_->Finish(error);
    writer_.reset();  // a writer not finished removes what it wrote
    if (failed_ || !ok) {
        if (progress_) progress_->Finish(frames, true);
        return ok;
    }
    if (progress_) progress_->Finish(frames, InterruptSignal() != 0);
    // What the cursor has not passed was never reached. After 100 frames (0 to 99), a still at 100
    // gives a warning, not an error.
    for (; nextstill_ < stills_.size(); ++nextstill_)
        warnings.push_back("still " + stills_[nextstill_].path + " not written: the run ended after " +
                           std::to_string(frames) + " frames, before frame " +
                           std::to_string(stills_[nextstill_].frame));
    return true;
}

// Needs the rate set by Start: 150 frames at 60 per second read "2.50 s".
std::string OfflineOutput::InterruptedLine(std::uint64_t frames) const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", static_cast<double>(frames) / fps_);
    if (!HasStream()) return "interrupted after " + std::to_string(frames) + " frames (" + seconds + ")";
    if (frames == 0) return "interrupted before the first frame: nothing written";
    return "interrupted: " + std::to_string(frames) + " frames (" + seconds + ") written to " + target_.path;
}
