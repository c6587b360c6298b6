// frames_main.cpp: web-frames, the native side of the web build's frame
// comparison: renders frames of the test pattern through the same player the
// page uses and writes their pictures, packed row after row, to a file.
//   web-frames OUT THREADS SCALE FRAMES
// With --time for OUT it writes nothing and prints the frame time instead
// (after ten frames to warm up), for the web build's benchmark.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "web_player.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: web-frames OUT THREADS SCALE FRAMES\n");
        return 2;
    }
    const int threads = std::atoi(argv[2]), scale = std::atoi(argv[3]), frames = std::atoi(argv[4]);
    if (ow_open(threads, scale) != 0) {
        std::fprintf(stderr, "web-frames: the plug-in did not start\n");
        return 1;
    }
    if (std::strcmp(argv[1], "--time") == 0) {
        for (int f = 0; f < 10; ++f) ow_render(1, f);
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) ow_render(1, 10 + f);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.4f ms %.1f fps\n", ms / frames, 1000.0 * frames / ms);
        ow_close();
        return 0;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        ow_close();
        return 1;
    }
    int status = 0;
    for (int f = 0; f < frames && status == 0; ++f) {
        if (ow_render(1, f) != 0 || ow_pixels() == nullptr) status = 1;
        for (int y = 0; status == 0 && y < ow_height(); ++y)
            if (std::fwrite(ow_pixels() + y * ow_stride(), 2, ow_width(), out) != static_cast<size_t>(ow_width()))
                status = 1;
    }
    if (std::fclose(out) != 0) status = 1;
    ow_close();
    if (status != 0) std::fprintf(stderr, "web-frames: rendering or writing failed\n");
    return status;
}
