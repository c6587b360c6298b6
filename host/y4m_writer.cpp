// y4m_writer.cpp: BT.601 conversion and the YUV4MPEG2 stream (see y4m_writer.h).
// Integer arithmetic only, so every run writes the same bytes.
#include "y4m_writer.h"

#include <cerrno>
#include <cstring>

namespace {

std::uint8_t Luma(int r, int g, int b) { return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }

// r, g, b are sums of `n` pixels.
std::uint8_t ChromaU(int r, int g, int b, int n) {
    return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b) / n + 128 * 256 + 128) >> 8);
}
std::uint8_t ChromaV(int r, int g, int b, int n) {
    return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b) / n + 128 * 256 + 128) >> 8);
}

class Y4mFileWriter : public FrameWriter {
public:
    Y4mFileWriter(std::FILE* file, const std::string& path, unsigned fps) : file_(file), writer_(file, path, fps), path_(path) {}
    ~Y4mFileWriter() override {
        if (file_) std::fclose(file_);
    }
    bool Write(const RgbFrame& frame, std::string& error) override { return writer_.Write(frame, error); }
    bool Finish(std::string& error) override {
        bool ok = writer_.Finish(error);
        int closed = std::fclose(file_);
        file_ = nullptr;
        if (ok && closed != 0) {
            error = "cannot write " + path_ + ": " + std::strerror(errno);
            ok = false;
        }
        return ok;
    }

private:
    std::FILE* file_;
    Y4mWriter writer_;
    std::string path_;
};

}  // namespace

void RgbToYuv420(const RgbFrame& frame, std::vector<std::uint8_t>& planes) {
    const int w = frame.width, h = frame.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    planes.resize(static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch);
    std::uint8_t* y = planes.data();
    std::uint8_t* u = y + static_cast<std::size_t>(w) * h;
    std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    const std::uint8_t* rgb = frame.rgb.data();
    const std::size_t count = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < count; ++i) y[i] = Luma(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    for (int cy = 0; cy < ch; ++cy) {
        const int rows = 2 * cy + 1 < h ? 2 : 1;
        const std::uint8_t* top = rgb + static_cast<std::size_t>(2 * cy) * w * 3;
        const std::uint8_t* bottom = rows == 2 ? top + static_cast<std::size_t>(w) * 3 : top;
        for (int cx = 0; cx < cw; ++cx) {
            const int x = 2 * cx, cols = x + 1 < w ? 2 : 1;
            int r = 0, g = 0, b = 0;
            for (int dx = 0; dx < cols; ++dx) {
                const std::uint8_t* p = top + (x + dx) * 3;
                const std::uint8_t* q = bottom + (x + dx) * 3;
                r += p[0] + (rows == 2 ? q[0] : 0);
                g += p[1] + (rows == 2 ? q[1] : 0);
                b += p[2] + (rows == 2 ? q[2] : 0);
            }
            const int n = rows * cols;
            u[static_cast<std::size_t>(cy) * cw + cx] = ChromaU(r, g, b, n);
            v[static_cast<std::size_t>(cy) * cw + cx] = ChromaV(r, g, b, n);
        }
    }
}

bool Y4mWriter::Write(const RgbFrame& frame, std::string& error) {
    if (!header_) {
        if (std::fprintf(stream_, "YUV4MPEG2 W%d H%d F%u:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n",
                         frame.width, frame.height, fps_) < 0) {
            error = "cannot write " + name_ + ": " + std::strerror(errno);
            return false;
        }
        header_ = true;
    }
    RgbToYuv420(frame, planes_);
    if (std::fputs("FRAME\n", stream_) < 0 || std::fwrite(planes_.data(), 1, planes_.size(), stream_) != planes_.size()) {
        error = "cannot write " + name_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool Y4mWriter::Finish(std::string& error) {
    if (std::fflush(stream_) != 0) {
        error = "cannot write " + name_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::unique_ptr<FrameWriter> MakeY4mFileWriter(const std::string& path, unsigned fps, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<Y4mFileWriter>(file, path, fps);
}
