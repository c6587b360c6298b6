// frame_fit.cpp: the fitting geometry and the resampler (see frame_fit.h).
// The resampler works in two passes: each source row used is widened to
// 8-bit RGB and resampled across into a float row of the target's width,
// then the target's rows are made from those rows and packed to 5-6-5.
#include "frame_fit.h"

#include <algorithm>
#include <cmath>
#include <thread>

// Scales both axes by one factor, so the picture keeps its shape; pw and ph must not be zero. For
// 640 x 480 into 1920 x 1080 the ratios are 3 and 2.25. Pad takes 2.25, giving a 1440 x 1080
// target at x = 240. Crop takes 3, giving a 640 x 360 source at y = 60.
FitGeometry FitInto(int pw, int ph, int fw, int fh, FitMode mode) {
    FitGeometry g;
    const double sx = static_cast<double>(fw) / pw, sy = static_cast<double>(fh) / ph;
    if (mode == FitMode::Pad) {
        const double s = std::min(sx, sy);
        g.source = {0, 0, pw, ph};
        g.target.w = std::min(fw, static_cast<int>(std::lround(pw * s)));
        g.target.h = std::min(fh, static_cast<int>(std::lround(ph * s)));
        g.target.x = (fw - g.target.w) / 2;
        g.target.y = (fh - g.target.h) / 2;
    } else {
        const double s = std::max(sx, sy);
        g.target = {0, 0, fw, fh};
        // Going back through the scale gives the part of the picture that fills the frame; it
        // keeps at least one pixel and never exceeds the picture after rounding.
        g.source.w = std::min(pw, std::max(1, static_cast<int>(std::lround(fw / s))));
        g.source.h = std::min(ph, std::max(1, static_cast<int>(std::lround(fh / s))));
        g.source.x = (pw - g.source.w) / 2;
        g.source.y = (ph - g.source.h) / 2;
    }
    return g;
}

int CoveringScale(int fw, int fh, FitMode mode, int maxscale) {
    const FitGeometry g = FitInto(640, 480, fw, fh, mode);
    // The picture's pixels the frame shows, against the frame's pixels for them.
    const double need = std::max(static_cast<double>(g.target.w) / g.source.w,
                                 static_cast<double>(g.target.h) / g.source.h);
    // Rounds up to a whole scale: 1920 x 1080 with Pad needs 2.25 and gets 3. The small
    // subtraction keeps a need that is a whole number but for rounding error from going one step
    // higher.
    const int scale = static_cast<int>(std::ceil(need - 1e-9));
    return std::clamp(scale, 1, maxscale);
}

namespace {

constexpr int kMaxThreads = 4;
constexpr int kPadRight = 4;  // source pixels a row may read past its end (weight 0)

// Runs body(from, to) over [0, count) in up to kMaxThreads pieces.
template <typename Body>
void Rows(int count, const Body& body) {
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that one
    // thread.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    // Fewer than 128 rows stay in one piece on the calling thread, which also does the first piece
    // of larger jobs. Neighbouring pieces share their boundary value, so each row is handled
    // exactly once.
    const int pieces = std::min(threads, std::max(1, count / 64));
    std::vector<std::thread> workers;
    for (int p = 1; p < pieces; ++p)
        workers.emplace_back([&, p] { body(count * p / pieces, count * (p + 1) / pieces); });
    body(0, count / pieces);
    // The workers hold a reference to body, so they must end before this returns; the joins also
    // let the next pass rely on finished rows.
    for (std::thread& t : workers) t.join();
}

}  // namespace

// For each of `to` outputs, the source pixels of [from, from + count) it
// takes and their weights (summing to 1).
PictureFitter::Taps PictureFitter::MakeTaps(int from, int count, int to) {
    // When shrinking, the tent widens with the step; when enlarging, its radius stays 1, which is
    // bilinear. Halving 640 to 320 gives step 2, radius 2 and width 5.
    const double step = static_cast<double>(count) / to, radius = std::max(1.0, step);
    Taps taps;
    taps.width = static_cast<int>(std::ceil(2 * radius)) + 1;
    taps.first.resize(static_cast<std::size_t>(to));
    taps.weights.assign(static_cast<std::size_t>(to) * taps.width, 0.0f);
    for (int i = 0; i < to; ++i) {
        // Pixel centres lie at half positions. At step 2, output 10 has centre 20.5 and takes
        // pixels 19 to 22 with weights 0.125, 0.375, 0.375 and 0.125.
        const double centre = (i + 0.5) * step - 0.5;
        const int first = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
        // Stops at the last source pixel and within this output's own slots in weights.
        const int last = std::min({count - 1, static_cast<int>(std::ceil(centre + radius)) - 1, first + taps.width - 1});
        float* w = &taps.weights[static_cast<std::size_t>(i) * taps.width];
        double sum = 0;
        for (int k = first; k <= last; ++k) sum += std::max(0.0, 1.0 - std::abs(k - centre) / radius);
        taps.first[static_cast<std::size_t>(i)] = from + first;
        if (sum <= 0) {  // a lone source pixel
            taps.first[static_cast<std::size_t>(i)] = from + std::clamp(static_cast<int>(std::lround(centre)), 0, count - 1);
            w[0] = 1.0f;
            continue;
        }
        // Dividing by the sum keeps the brightness at the edges, where part of the tent falls
        // outside the source.
        for (int k = first; k <= last; ++k)
            w[k - first] = static_cast<float>(std::max(0.0, 1.0 - std::abs(k - centre) / radius) / sum);
    }
    return taps;
}

void PictureFitter::Prepare(int pw, int ph) {
    pw_ = pw;
    ph_ = ph;
    geometry_ = FitInto(pw, ph, fw_, fh_, mode_);
    // Column taps hold positions in the whole picture, because Across widens whole rows, cropped
    // sides included.
    columns_ = MakeTaps(geometry_.source.x, geometry_.source.w, geometry_.target.w);
    rows_ = MakeTaps(geometry_.source.y, geometry_.source.h, geometry_.target.h);
    across_.resize(static_cast<std::size_t>(geometry_.source.h) * geometry_.target.w * 3);
}

void PictureFitter::Across(const Picture565& in, int from, int to) {
    const FitRect& s = geometry_.source;
    const FitRect& t = geometry_.target;
    const int width = columns_.width;
    // The zeroed tail lets the fixed-length weight loop run past the last pixel without reading
    // outside the buffer. Widen565Row rewrites only the first in.width pixels, so the tail stays
    // zero.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(in.width + width + kPadRight) * 3, 0);
    for (int y = from; y < to; ++y) {
        Widen565Row(&in.pixels[static_cast<std::size_t>(s.y + y) * in.width], static_cast<std::size_t>(in.width),
                    rgb.data());
        float* row = &across_[static_cast<std::size_t>(y) * t.w * 3];
        for (int x = 0; x < t.w; ++x) {
            const std::uint8_t* p = &rgb[static_cast<std::size_t>(columns_.first[static_cast<std::size_t>(x)]) * 3];
            const float* w = &columns_.weights[static_cast<std::size_t>(x) * width];
            float r = 0, g = 0, b = 0;
            for (int k = 0; k < width; ++k) {
                r += w[k] * p[3 * k];
                g += w[k] * p[3 * k + 1];
                b += w[k] * p[3 * k + 2];
            }
            row[3 * x] = r;
            row[3 * x + 1] = g;
            row[3 * x + 2] = b;
        }
    }
}

void PictureFitter::Down(Picture565& out, int from, int to) const {
    const FitRect& s = geometry_.source;
    const FitRect& t = geometry_.target;
    const std::size_t across = static_cast<std::size_t>(t.w) * 3;
    std::vector<float> sum(across);
    for (int y = from; y < to; ++y) {
        const float* w = &rows_.weights[static_cast<std::size_t>(y) * rows_.width];
        // across_ starts at the first source row used, so the picture row in the table is made
        // relative to it.
        const int first = rows_.first[static_cast<std::size_t>(y)] - s.y;
        std::fill(sum.begin(), sum.end(), 0.0f);
        // Unused taps near the bottom could point past the last row of across_, hence the second
        // bound.
        for (int k = 0; k < rows_.width && first + k < s.h; ++k) {
            if (w[k] == 0.0f) continue;
            const float* row = &across_[static_cast<std::size_t>(first + k) * across];
            for (std::size_t i = 0; i < across; ++i) sum[i] += w[k] * row[i];
        }
        std::uint16_t* dst = &out.pixels[static_cast<std::size_t>(t.y + y) * fw_ + t.x];
        for (int x = 0; x < t.w; ++x) {
            // Adding 0.5 before truncation rounds to nearest: 128 becomes 16.06, so 16. The clamp
            // holds 255, which comes to 31.5, at 31.
            const auto r = static_cast<unsigned>(std::clamp(sum[3 * x] * (31.0f / 255.0f) + 0.5f, 0.0f, 31.0f));
            const auto g = static_cast<unsigned>(std::clamp(sum[3 * x + 1] * (63.0f / 255.0f) + 0.5f, 0.0f, 63.0f));
            const auto b = static_cast<unsigned>(std::clamp(sum[3 * x + 2] * (31.0f / 255.0f) + 0.5f, 0.0f, 31.0f));
            dst[x] = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
        }
    }
}

void PictureFitter::Fit(const Picture565& in, Picture565& out) {
    // The stored size starts at 0 x 0, so the first picture builds the tables; later ones rebuild
    // them only when their size changes.
    if (in.width != pw_ || in.height != ph_) Prepare(in.width, in.height);
    out.width = fw_;
    out.height = fh_;
    // Clearing the frame to zero makes the bars black, since Down writes only inside the target.
    out.pixels.assign(static_cast<std::size_t>(fw_) * fh_, 0);
    Rows(geometry_.source.h, [&](int from, int to) { Across(in, from, to); });
    // Down reads rows that several Across pieces may have made, so it starts only after the first
    // pass has joined.
    Rows(geometry_.target.h, [&](int from, int to) { Down(out, from, to); });
}

namespace {

class FittingWriter : public FrameWriter {
public:
    FittingWriter(std::unique_ptr<FrameWriter> inner, int fw, int fh, FitMode mode)
        : inner_(std::move(inner)), fitter_(fw, fh, mode) {}

    bool Write(const Picture565& picture, std::string& error) override {
        fitter_.Fit(picture, fitted_);
        return inner_->Write(fitted_, error);
    }
    bool Finish(std::string& error) override { return inner_->Finish(error); }

private:
    std::unique_ptr<FrameWriter> inner_;
    PictureFitter fitter_;
    // Kept between frames so that its pixel storage can be reused.
    Picture565 fitted_;
};

}  // namespace

std::unique_ptr<FrameWriter> MakeFittingWriter(std::unique_ptr<FrameWriter> inner, int fw, int fh, FitMode mode) {
    return std::make_unique<FittingWriter>(std::move(inner), fw, fh, mode);
}
