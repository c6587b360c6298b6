// video_writer.cpp: runs ffmpeg as a child process (see video_writer.h).
//
// SIGPIPE is ignored while the writer exists, so an ffmpeg that stops early
// gives a write error here instead of killing the host. ffmpeg's own error
// lines go to our standard error; its exit status decides Finish's result.
#include "video_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio_file.h"
#include "audio_source.h"
#include "y4m_writer.h"

namespace {

struct Codecs {
    const char* extension;
    std::vector<std::string> args;
};

const Codecs kCodecs[] = {
    {"mp4", {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k",
             "-movflags", "+faststart"}},
    {"m4v", {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"}},
    {"mov", {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"}},
    {"mkv", {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"}},
    {"webm", {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-row-mt", "1", "-pix_fmt", "yuv420p", "-c:a", "libopus",
              "-b:a", "160k"}},
    {"avi", {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "libmp3lame", "-b:a", "192k"}},
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

const Codecs* CodecsFor(const std::string& extension) {
    for (const Codecs& c : kCodecs)
        if (Lower(extension) == c.extension) return &c;
    return nullptr;
}

bool Executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

class VideoWriter : public FrameWriter {
public:
    ~VideoWriter() override {
        if (stream_) {
            std::fclose(stream_);
            stream_ = nullptr;
        }
        if (child_ > 0) waitpid(child_, nullptr, 0);
        if (!wav_.empty()) unlink(wav_.c_str());
        sigaction(SIGPIPE, &oldpipe_, nullptr);
    }

    bool Start(const std::string& ffmpeg, const std::string& path, unsigned fps, Sound& sound,
               std::uint64_t audioUs, std::string& error) {
        path_ = path;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &oldpipe_);
        const char* tmp = std::getenv("TMPDIR");
        std::string wav = std::string(tmp && *tmp ? tmp : "/tmp") + "/vishost-sound-XXXXXX.wav";
        int fd = mkstemps(wav.data(), 4);
        if (fd < 0) {
            error = "cannot make a temporary sound file in " + std::string(tmp && *tmp ? tmp : "/tmp") + ": " +
                    std::strerror(errno);
            return false;
        }
        close(fd);
        wav_ = wav;
        if (!WriteWavFile(wav_, sound, FrameAtUs(audioUs, sound.rate()), error)) return false;

        std::vector<std::string> args{ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                      "-f", "yuv4mpegpipe", "-i", "pipe:0", "-i", wav_,
                                      "-map", "0:v:0", "-map", "1:a:0"};
        const Codecs* codecs = CodecsFor(path.substr(path.rfind('.') + 1));
        args.insert(args.end(), codecs->args.begin(), codecs->args.end());
        args.insert(args.end(), {"-shortest", path});
        int pipefd[2];
        if (pipe2(pipefd, O_CLOEXEC) != 0) {
            error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
            return false;
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        child_ = fork();
        if (child_ == 0) {
            dup2(pipefd[0], 0);
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipefd[0]);
        if (child_ < 0) {
            close(pipefd[1]);
            error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
            return false;
        }
        stream_ = fdopen(pipefd[1], "wb");
        if (stream_ == nullptr) {
            close(pipefd[1]);
            error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
            return false;
        }
        y4m_ = std::make_unique<Y4mWriter>(stream_, "the pipe to ffmpeg", fps);
        return true;
    }

    bool Write(const RgbFrame& frame, std::string& error) override {
        if (y4m_->Write(frame, error)) return true;
        error = "ffmpeg stopped taking frames for " + path_ + " (see its message above)";
        return false;
    }

    bool Finish(std::string& error) override {
        std::string flush;
        bool ok = y4m_->Finish(flush);
        if (std::fclose(stream_) != 0) ok = false;
        stream_ = nullptr;
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            error = "ffmpeg could not write " + path_ + " (see its message above)";
            return false;
        }
        return true;
    }

private:
    std::string path_, wav_;
    pid_t child_ = -1;
    std::FILE* stream_ = nullptr;
    std::unique_ptr<Y4mWriter> y4m_;
    struct sigaction oldpipe_ {};
};

}  // namespace

bool IsVideoExtension(const std::string& extension) { return CodecsFor(extension) != nullptr; }

std::string FindFfmpeg() {
    const char* forced = std::getenv("VISHOST_FFMPEG");
    if (forced != nullptr) return Executable(forced) ? forced : "";
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    std::string dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && Executable(dir + "/ffmpeg")) return dir + "/ffmpeg";
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return "";
}

std::unique_ptr<FrameWriter> MakeVideoWriter(const std::string& path, unsigned fps, Sound& sound,
                                             std::uint64_t audioUs, std::string& error) {
    std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) {
        error = "ffmpeg is not installed, so " + path + " cannot be made; write a .y4m stream instead";
        return nullptr;
    }
    auto writer = std::make_unique<VideoWriter>();
    if (!writer->Start(ffmpeg, path, fps, sound, audioUs, error)) return nullptr;
    return writer;
}
