// frame_fit.h: fits the card's 4:3 picture into a frame of another size
// (--size WxH): whole, centred between black bars (--fit pad), or filling
// the frame with the top and bottom (or the sides) cut off (--fit crop).
// The picture is resampled with a tent filter as wide as the step between
// output pixels (bilinear when it grows), so a smaller frame is smoothed,
// not aliased. The rows are shared among a few threads; every row is made
// the same way whatever their number.
#pragma once

#include <memory>
#include <vector>

#include "frame_capture.h"
#include "frame_writer.h"

enum class FitMode { Pad, Crop };

struct FitRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where a picture of pw x ph goes in a frame of fw x fh: the part of the
// picture used (`source`) and where it lands in the frame (`target`).
struct FitGeometry {
    FitRect source, target;
};
FitGeometry FitInto(int pw, int ph, int fw, int fh, FitMode mode);

// The board's smallest scale (1 to maxscale) whose 640 x 480 picture times
// the scale covers what the frame shows of it, so the picture is made
// smaller, never larger, where the board allows.
int CoveringScale(int fw, int fh, FitMode mode, int maxscale = 4);

// Resamples pictures into frames of one size; keeps its filter tables from
// one frame to the next.
class PictureFitter {
public:
    PictureFitter(int fw, int fh, FitMode mode) : fw_(fw), fh_(fh), mode_(mode) {}
    void Fit(const Picture565& in, Picture565& out);

private:
    // For each output pixel along one axis: the first source pixel it takes
    // and `width` weights for it and those after it (zero where it takes
    // fewer), so every output runs the same loop.
    struct Taps {
        int width = 0;
        std::vector<int> first;
        std::vector<float> weights;  // width per output
    };
    static Taps MakeTaps(int from, int count, int to);
    void Prepare(int pw, int ph);
    void Across(const Picture565& in, int from, int to);      // source rows [from, to) resampled across
    void Down(Picture565& out, int from, int to) const;        // target rows [from, to) from those

    int fw_, fh_;
    FitMode mode_;
    int pw_ = 0, ph_ = 0;  // the picture size the tables are for
    FitGeometry geometry_;
    Taps columns_, rows_;
    std::vector<float> across_;  // the source rows resampled across, 3 floats a pixel
};

// A FrameWriter that fits each picture into fw x fh before `inner` gets it.
std::unique_ptr<FrameWriter> MakeFittingWriter(std::unique_ptr<FrameWriter> inner, int fw, int fh, FitMode mode);
