// y4m_writer.cpp: BT.601 conversion and the YUV4MPEG2 stream (see y4m_writer.h).
// Integer arithmetic only, so every run writes the same bytes.
#include "y4m_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_path.h"
#include "part_file.h"

namespace {

// Converts pictures to planar 4:2:0 YUV and streams them into a file that takes its final name
// only at the end. ToYuv420 sizes the planes and walks the picture two rows at a time, handing
// each pair to a converter: YuvRowPair for 8-bit RGB, YuvRowPair565 for full pairs of 5-6-5
// pixels. Both end in the same Luma and chroma arithmetic, which keeps their bytes equal. The
// writer needs a successful Open, then one Write per picture, then a single Finish; destroying it
// without Finish closes the stream but commits nothing.
std::uint8_t Luma(int r, int g, int b) { return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }

// r, g, b are sums of `n` pixels (1, 2 or 4; 4 divides by a shift).
std::uint8_t ChromaU(int r, int g, int b, int n) {
    int sum = -38 * r - 74 * g + 112 * b;
    // The bias of 128 * 256 keeps the value positive before the shift, and the extra 128 rounds.
    // The weights add up to 0, so any grey gives 128; pure blue with n = 1 gives (28560 + 32896)
    // >> 8 = 240.
    return static_cast<std::uint8_t>(((n == 4 ? sum / 4 : sum / n) + 128 * 256 + 128) >> 8);
}
std::uint8_t ChromaV(int r, int g, int b, int n) {
    int sum = 112 * r - 94 * g - 18 * b;
    return static_cast<std::uint8_t>(((n == 4 ? sum / 4 : sum / n) + 128 * 256 + 128) >> 8);
}

// A .y4m file under its part name, or (stream) a pipe, a device or standard
// output ("-") written in place.
class Y4mFileWriter : public FrameWriter {
public:
    Y4mFileWriter(const std::string& path, unsigned fps, bool stream) : path_(path), fps_(fps) {
        if (!stream) part_ = std::make_unique<PartFile>(path);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &oldpipe_);  // a reader that leaves is a write error, not the end of vishost
    }
    ~Y4mFileWriter() override {
        if (file_) std::fclose(file_);
        sigaction(SIGPIPE, &oldpipe_, nullptr);
    }

    bool Open(std::string& error) {
        if (path_ == "-") {
            const int stream = StandardOutputStream();
            const int fd = fcntl(stream >= 0 ? stream : STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
            file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
            if (fd >= 0 && !file_) close(fd);
        } else {
            file_ = std::fopen(part_ ? part_->part().c_str() : path_.c_str(), "wb");
        }
        return file_ != nullptr || Failed(error);
    }

    bool Write(const Picture565& picture, std::string& error) override {
        if (!header_) {
            if (std::fprintf(file_, "YUV4MPEG2 W%d H%d F%u:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n",
                             picture.width, picture.height, fps_) < 0)
                return Failed(error);
            header_ = true;
        }
        Rgb565ToYuv420(picture, planes_);
        if (std::fputs("FRAME\n", file_) < 0 || std::fwrite(planes_.data(), 1, planes_.size(), file_) != planes_.size())
            return Failed(error);
        // A stream's reader gets each frame as it is made.
        if (!part_ && std::fflush(file_) != 0) return Failed(error);
        return true;
    }

    bool Finish(std::string& error) override {
        int closed = std::fclose(file_);
        file_ = nullptr;
        if (closed != 0) return Failed(error);
        return !part_ || part_->Commit(error);
    }

private:
    bool Failed(std::string& error) {
        error = "cannot write " + (path_ == "-" ? std::string("standard output") : path_) + ": " + std::strerror(errno);
        return false;
    }

    std::string path_;
    std::unique_ptr<PartFile> part_;  // null for a stream
    unsigned fps_;
    std::FILE* file_ = nullptr;
    bool header_ = false;
    std::vector<std::uint8_t> planes_;
    struct sigaction oldpipe_ {};
};

}  // namespace

namespace {

// Luma of rows `top` and `bottom` (the same row at an odd bottom edge) and
// the chroma of the blocks they make, from 8-bit RGB rows of w pixels.
void YuvRowPair(const std::uint8_t* top, const std::uint8_t* bottom, int w, bool tworows, std::uint8_t* ytop,
                std::uint8_t* ybottom, std::uint8_t* urow, std::uint8_t* vrow) {
    // At an odd bottom edge both source rows and both output rows are the same, so the second
    // store repeats the first.
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = top + 3 * x;
        const std::uint8_t* q = bottom + 3 * x;
        ytop[x] = Luma(p[0], p[1], p[2]);
        ybottom[x] = Luma(q[0], q[1], q[2]);
    }
    const int rows = tworows ? 2 : 1, cw = (w + 1) / 2;
    for (int cx = 0; cx < cw; ++cx) {
        // With w = 5 the last block has x0 = x1 = 4: cols is 1, and over two rows n is 2.
        const int x0 = 2 * cx, x1 = x0 + 1 < w ? x0 + 1 : x0;
        const std::uint8_t *a = top + 3 * x0, *b = top + 3 * x1, *c = bottom + 3 * x0, *d = bottom + 3 * x1;
        // Edge blocks count each real pixel once.
        const int cols = x1 != x0 ? 2 : 1, n = rows * cols;
        int r = a[0] + (cols == 2 ? b[0] : 0), g = a[1] + (cols == 2 ? b[1] : 0), bl = a[2] + (cols == 2 ? b[2] : 0);
        if (rows == 2) {
            r += c[0] + (cols == 2 ? d[0] : 0);
            g += c[1] + (cols == 2 ? d[1] : 0);
            bl += c[2] + (cols == 2 ? d[2] : 0);
        }
        urow[cx] = ChromaU(r, g, bl, n);
        vrow[cx] = ChromaV(r, g, bl, n);
    }
}

void LumaRow565(const std::uint16_t* src, int w, std::uint8_t* y) {
    for (int x = 0; x < w; ++x) {
        const unsigned p = src[x];
        y[x] = Luma(Widen5(p >> 11), Widen6((p >> 5) & 63), Widen5(p & 31));
    }
}

// A pair of whole rows of even width: the same arithmetic as YuvRowPair, in
// loops without branches that the compiler turns into vector code.
void YuvRowPair565(const std::uint16_t* top, const std::uint16_t* bottom, int w, std::uint8_t* ytop,
                   std::uint8_t* ybottom, std::uint8_t* urow, std::uint8_t* vrow) {
    LumaRow565(top, w, ytop);
    LumaRow565(bottom, w, ybottom);
    // Every block here has four real pixels, so n is fixed at 4; an odd w would lose its last
    // chroma column.
    for (int cx = 0; cx < w / 2; ++cx) {
        const unsigned a = top[2 * cx], b = top[2 * cx + 1], c = bottom[2 * cx], d = bottom[2 * cx + 1];
        const int r = Widen5(a >> 11) + Widen5(b >> 11) + Widen5(c >> 11) + Widen5(d >> 11);
        const int g = Widen6((a >> 5) & 63) + Widen6((b >> 5) & 63) + Widen6((c >> 5) & 63) + Widen6((d >> 5) & 63);
        const int bl = Widen5(a & 31) + Widen5(b & 31) + Widen5(c & 31) + Widen5(d & 31);
        urow[cx] = ChromaU(r, g, bl, 4);
        vrow[cx] = ChromaV(r, g, bl, 4);
    }
}

// The planes of a w x h picture; rowpair(y0, y1, ytop, ybottom, urow, vrow)
// converts rows y0 and y1 (the same row at an odd bottom edge).
template <class RowPair>
void ToYuv420(int w, int h, const RowPair& rowpair, std::vector<std::uint8_t>& planes) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // A 5 x 3 picture has 3 x 2 chroma planes and takes 15 + 2 * 6 = 27 bytes. The casts make the
    // products size_t, so they don't overflow int.
    planes.resize(static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch);
    std::uint8_t* y = planes.data();
    std::uint8_t* u = y + static_cast<std::size_t>(w) * h;
    std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    for (int cy = 0; cy < ch; ++cy) {
        const int y0 = 2 * cy, y1 = y0 + 1 < h ? y0 + 1 : y0;
        rowpair(y0, y1, y + static_cast<std::size_t>(y0) * w, y + static_cast<std::size_t>(y1) * w,
                u + static_cast<std::size_t>(cy) * cw, v + static_cast<std::size_t>(cy) * cw);
    }
}

}  // namespace

void RgbToYuv420(const RgbFrame& frame, std::vector<std::uint8_t>& planes) {
    const int w = frame.width;
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    ToYuv420(w, frame.height,
             [&](int y0, int y1, std::uint8_t* ytop, std::uint8_t* ybottom, std::uint8_t* urow, std::uint8_t* vrow) {
                 YuvRowPair(frame.rgb.data() + y0 * stride, frame.rgb.data() + y1 * stride, w, y1 != y0, ytop,
                            ybottom, urow, vrow);
             },
             planes);
}

void Rgb565ToYuv420(const Picture565& picture, std::vector<std::uint8_t>& planes) {
    const int w = picture.width;
    // Scratch space for two widened rows of 3 * w bytes each, kept per thread so that concurrent
    // conversions don't share it.
    thread_local std::vector<std::uint8_t> pair;
    pair.resize(static_cast<std::size_t>(w) * 6);
    ToYuv420(w, picture.height,
             [&](int y0, int y1, std::uint8_t* ytop, std::uint8_t* ybottom, std::uint8_t* urow, std::uint8_t* vrow) {
                 const std::uint16_t* top = &picture.pixels[static_cast<std::size_t>(y0) * w];
                 const std::uint16_t* bottom = &picture.pixels[static_cast<std::size_t>(y1) * w];
                 if (w % 2 == 0 && y1 != y0) return YuvRowPair565(top, bottom, w, ytop, ybottom, urow, vrow);
                 // Edges of odd sizes: through 8-bit rows.
                 Widen565Row(top, static_cast<std::size_t>(w), pair.data());
                 // Widened even when it is the same row as top, because YuvRowPair reads both rows
                 // for luma.
                 Widen565Row(bottom, static_cast<std::size_t>(w), pair.data() + 3 * w);
                 YuvRowPair(pair.data(), pair.data() + 3 * w, w, y1 != y0, ytop, ybottom, urow, vrow);
             },
             planes);
}

std::unique_ptr<FrameWriter> MakeY4mFileWriter(const std::string& path, unsigned fps, std::string& error,
                                               bool stream) {
    auto writer = std::make_unique<Y4mFileWriter>(path, fps, stream);
    if (!writer->Open(error)) return nullptr;
    return writer;
}
