// video_writer.cpp: runs ffmpeg as a child process (see video_writer.h).
//
// The frames are converted to BT.601 limited-range 4:2:0 here, on the writer's
// thread (the same bytes as a .y4m stream holds), and reach ffmpeg as raw
// planes: ffmpeg's own conversion of 5-6-5 pictures is single-threaded and
// slower than the board.
//
// SIGPIPE is ignored while the writer exists, so an ffmpeg that stops early
// gives a write error here instead of killing the host; ffmpeg itself starts
// with the default signal actions. The descriptors handed to ffmpeg are moved
// above the standard ones first, so that placing them as its 0 and 3 never
// lands a descriptor on itself.
#include "video_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "audio_source.h"
#include "frame_clock.h"
#include "interrupt.h"
#include "options.h"
#include "output_path.h"
#include "part_file.h"
#include "y4m_writer.h"

// Pictures and sound are fed to an ffmpeg process that makes the video file. Write starts ffmpeg
// at the first picture and sends pictures down one pipe from the caller's thread, while FeedAudio
// fills a second pipe from a thread of its own. Finish limits the sound to the frames written,
// ends both streams and commits the part file once ffmpeg has succeeded; destroying the writer
// before that kills ffmpeg instead. The remaining functions find the ffmpeg program, and choose
// and check the container, codec and quality settings.
extern char** environ;

namespace {

enum class Codec { H264, Vp9, Mpeg4 };

struct Container {
    const char* extension;
    const char* muxer;
    Codec codec;
};

// Extensions must be in lower case here, as ContainerFor compares them with the lowered extension
// of the path. The muxer is passed to ffmpeg by name, so the part file's own name does not decide
// the format.
const Container kContainers[] = {
    {"mp4", "mp4", Codec::H264},  {"m4v", "ipod", Codec::H264}, {"mov", "mov", Codec::H264},
    {"mkv", "matroska", Codec::H264}, {"webm", "webm", Codec::Vp9}, {"avi", "avi", Codec::Mpeg4},
};

constexpr const char* kH264Preset = "superfast";
constexpr int kH264Crf = 23;
constexpr const char* kVp9Preset = "veryfast";  // realtime, speed 6
constexpr int kVp9Crf = 32;
constexpr double kVp9Share = 0.7;  // of the upload rate: VP9 needs less for the same picture
constexpr int kMaxH264Crf = 51;

// libvpx's deadline and speed for each x264 preset name, fastest first (the
// order of kVideoPresets).
struct Vp9Speed {
    const char* deadline;
    const char* cpuused;
};
const Vp9Speed kVp9Speeds[] = {{"realtime", "8"}, {"realtime", "7"}, {"realtime", "6"}, {"realtime", "5"},
                               {"good", "4"},     {"good", "2"},     {"good", "1"},     {"good", "0"},
                               {"good", "0"}};

constexpr std::int64_t kAudioBlockFrames = 4096;
constexpr int kPipeBytes = 1 << 20;
constexpr int kFirstChildFd = 10;
constexpr std::size_t kMaxMessageBytes = 1 << 16;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

const Container* ContainerFor(const std::string& extension) {
    for (const Container& c : kContainers)
        if (Lower(extension) == c.extension) return &c;
    return nullptr;
}

std::string ExtensionOf(const std::string& path) {
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? "" : path.substr(dot + 1);
}

int PresetIndex(const std::string& name) {
    for (int i = 0; kVideoPresets[i]; ++i)
        if (name == kVideoPresets[i]) return i;
    return -1;
}

std::string Kbits(std::uint64_t bits) { return std::to_string((bits + 500) / 1000) + "k"; }

// The encoder's arguments for a picture `height` lines high at `fps`.
std::vector<std::string> CodecArgs(const Container& container, const VideoSettings& settings, int height,
                                   unsigned fps) {
    const bool capped = settings.bitrate != 0 || settings.crf < 0;
    const std::uint64_t cap = settings.bitrate != 0 ? settings.bitrate : UploadBitrate(height, fps);
    switch (container.codec) {
        case Codec::H264: {
            std::vector<std::string> args{"-c:v", "libx264", "-preset",
                                          settings.preset.empty() ? kH264Preset : settings.preset,
                                          "-crf", std::to_string(settings.crf >= 0 ? settings.crf : kH264Crf)};
            if (capped) args.insert(args.end(), {"-maxrate", Kbits(cap), "-bufsize", Kbits(2 * cap)});
            args.insert(args.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"});
            if (std::strcmp(container.extension, "mp4") == 0) args.insert(args.end(), {"-movflags", "+faststart"});
            return args;
        }
        case Codec::Vp9: {
            const Vp9Speed& speed = kVp9Speeds[PresetIndex(settings.preset.empty() ? kVp9Preset : settings.preset)];
            const std::uint64_t vp9cap = settings.bitrate != 0 ? cap : static_cast<std::uint64_t>(cap * kVp9Share);
            return {"-c:v", "libvpx-vp9", "-crf", std::to_string(settings.crf >= 0 ? settings.crf : kVp9Crf),
                    "-b:v", capped ? Kbits(vp9cap) : "0", "-deadline", speed.deadline, "-cpu-used", speed.cpuused,
                    "-row-mt", "1", "-pix_fmt", "yuv420p", "-c:a", "libopus", "-b:a", "160k"};
        }
        case Codec::Mpeg4: break;
    }
    std::vector<std::string> args{"-c:v", "mpeg4"};
    if (settings.bitrate != 0)
        args.insert(args.end(), {"-b:v", Kbits(settings.bitrate)});
    else
        args.insert(args.end(), {"-q:v", "3"});
    args.insert(args.end(), {"-c:a", "libmp3lame", "-b:a", "192k"});
    return args;
}

// A URL's muxer: FLV for RTMP, MPEG-TS for SRT and UDP.
const Container& StreamContainer(const std::string& url) {
    static const Container flv{"", "flv", Codec::H264}, ts{"", "mpegts", Codec::H264};
    return Lower(url.substr(0, 5)) == "rtmp:" ? flv : ts;
}

// A live stream: H.264 at a steady rate (the upload rate for the size, or
// --bitrate) with a key frame every two seconds, and AAC.
std::vector<std::string> StreamArgs(const VideoSettings& settings, int height, unsigned fps) {
    const std::uint64_t rate = settings.bitrate != 0 ? settings.bitrate : UploadBitrate(height, fps);
    const std::string gop = std::to_string(2 * fps);
    std::vector<std::string> args{"-c:v", "libx264", "-preset", settings.preset.empty() ? "veryfast" : settings.preset,
                                  "-b:v", Kbits(rate), "-maxrate", Kbits(rate), "-bufsize", Kbits(2 * rate),
                                  "-g", gop, "-keyint_min", gop, "-sc_threshold", "0", "-pix_fmt", "yuv420p",
                                  "-c:a", "aac", "-b:a", "160k"};
    if (settings.crf >= 0) args.insert(args.begin() + 4, {"-crf", std::to_string(settings.crf)});
    return args;
}

bool Executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// fd moved to kFirstChildFd or above, close-on-exec; the old one is closed.
int Lift(int fd) {
    if (fd < 0) return fd;
    int lifted = fcntl(fd, F_DUPFD_CLOEXEC, kFirstChildFd);
    close(fd);
    return lifted;
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A pipe can take part of the data, so the loop goes on from where the write stopped. An ffmpeg
// that has exited shows up as EPIPE and false, which depends on SIGPIPE being ignored.
bool WriteAll(int fd, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = write(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// The last non-empty line ffmpeg wrote into fd (a memory file).
std::string LastLine(int fd) {
    if (fd < 0) return "";
    off_t size = lseek(fd, 0, SEEK_END);
    if (size <= 0) return "";
    // Only the tail is read, at most 65536 bytes. The line ends behind the text are trimmed before
    // the search, so "one\ntwo\n" gives two and not an empty line.
    std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(size), kMaxMessageBytes);
    std::string text(take, '\0');
    if (pread(fd, text.data(), take, size - static_cast<off_t>(take)) != static_cast<ssize_t>(take)) return "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::size_t start = text.find_last_of("\r\n");
    return start == std::string::npos ? text : text.substr(start + 1);
}

class VideoWriter : public FrameWriter {
public:
    VideoWriter(std::string ffmpeg, const std::string& path, OutputPlace place, unsigned fps,
                std::unique_ptr<Sound> sound, std::uint64_t audioUs, const VideoSettings& settings)
        : ffmpeg_(std::move(ffmpeg)), path_(path), place_(place), fps_(fps), sound_(std::move(sound)),
          audioend_(FrameAtUs(audioUs, sound_->rate())), settings_(settings) {
        if (place_ == OutputPlace::File) part_ = std::make_unique<PartFile>(path);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &oldpipe_);
    }

    ~VideoWriter() override {
        // Killing comes first, since closing the pipes alone would let ffmpeg finish the file and
        // Stop would wait for it. SIGPIPE goes back last, once Stop has joined the feeder, which
        // may still be writing to a broken pipe.
        if (child_ > 0) kill(child_, SIGKILL);  // unfinished: the part file goes with it
        Stop();
        CloseFd(messages_);
        sigaction(SIGPIPE, &oldpipe_, nullptr);
    }

    // ffmpeg is started here and not in the constructor because its command line needs the picture
    // size. Later pictures must have the size of the first: raw video has no frame marks, and
    // ffmpeg cuts the stream by size alone, 460800 bytes for 640x480.
    bool Write(const Picture565& picture, std::string& error) override {
        if (child_ <= 0 && !Spawn(picture.width, picture.height, error)) return false;
        Rgb565ToYuv420(picture, planes_);
        if (!WriteAll(video_, planes_.data(), planes_.size())) {
            // Stop comes before Failure so that ffmpeg has exited and its message is complete.
            Stop();
            error = Failure();
            return false;
        }
        ++frames_;
        return true;
    }

    bool Finish(std::string& error) override {
        if (child_ <= 0) return true;  // no frame came: no file
        audioend_.store(std::min(audioend_.load(), FrameAtUs(FixedRateClock(fps_).PositionUs(frames_, 0), sound_->rate())));
        int status = Stop();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            error = Failure();
            return false;
        }
        return !part_ || part_->Commit(error);
    }

private:
    bool Spawn(int width, int height, std::string& error) {
        const Container& container = place_ == OutputPlace::Url ? StreamContainer(path_) : *ContainerFor(ExtensionOf(path_));
        const char* samples = std::endian::native == std::endian::little ? "s16le" : "s16be";
        // -xerror: a failed write (a full disk) is ffmpeg's failure too, not
        // only a message beside a successful exit.
        std::vector<std::string> args{ffmpeg_, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-xerror",
                                      "-f", "rawvideo", "-pix_fmt", "yuv420p", "-color_range", "tv",
                                      "-video_size", std::to_string(width) + "x" + std::to_string(height),
                                      "-framerate", std::to_string(fps_), "-i", "pipe:0",
                                      "-f", samples, "-ar", std::to_string(sound_->rate()), "-ac", "2", "-i", "pipe:3",
                                      "-map", "0:v:0", "-map", "1:a:0"};
        std::vector<std::string> codec = place_ == OutputPlace::Url ? StreamArgs(settings_, height, fps_)
                                                                    : CodecArgs(container, settings_, height, fps_);
        args.insert(args.end(), codec.begin(), codec.end());
        if (place_ == OutputPlace::Pipe && container.codec == Codec::H264 && container.muxer != std::string("matroska")) {
            // A pipe cannot seek back to the index: fragments carry their own.
            for (std::string& a : args)
                if (a == "+faststart") a = "frag_keyframe+empty_moov+default_base_moof";
        }
        // A file's name goes to ffmpeg behind "file:", so that no name is
        // taken for another protocol; only a URL vishost accepted goes as is.
        const std::string target = place_ == OutputPlace::Url    ? path_
                                   : place_ == OutputPlace::Pipe ? "file:" + path_
                                                                 : "file:" + part_->part();
        // SRT in live mode drops what is still unsent when the socket closes.
        if (place_ == OutputPlace::Url && Lower(path_.substr(0, 4)) == "srt:") args.insert(args.end(), {"-linger", "2"});
        args.insert(args.end(), {"-shortest", "-f", container.muxer, target});

        int videopipe[2], audiopipe[2];
        if (pipe2(videopipe, O_CLOEXEC) != 0) return StartFailed(error);
        if (pipe2(audiopipe, O_CLOEXEC) != 0) {
            close(videopipe[0]);
            close(videopipe[1]);
            return StartFailed(error);
        }
        int videoread = Lift(videopipe[0]), audioread = Lift(audiopipe[0]);
        video_ = Lift(videopipe[1]);
        audio_ = Lift(audiopipe[1]);
        if (!settings_.verbose) messages_ = Lift(memfd_create("ffmpeg-messages", MFD_CLOEXEC));
        fcntl(video_, F_SETPIPE_SZ, kPipeBytes);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, videoread, 0);
        posix_spawn_file_actions_adddup2(&actions, audioread, 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (messages_ >= 0) posix_spawn_file_actions_adddup2(&actions, messages_, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int s : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, s);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        int spawned = videoread < 0 || audioread < 0 || video_ < 0 || audio_ < 0
                          ? EMFILE
                          : posix_spawn(&pid, ffmpeg_.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        close(videoread);
        close(audioread);
        if (spawned != 0) {
            CloseFd(video_);
            CloseFd(audio_);
            errno = spawned;
            return StartFailed(error);
        }
        child_ = pid;
        childtoken_ = HoldChild(pid);
        feeder_ = std::thread([this] { FeedAudio(); });
        return true;
    }

    bool StartFailed(std::string& error) {
        error = "cannot start ffmpeg for " + path_ + ": " + std::strerror(errno);
        return false;
    }

    // The sound's samples up to audioend_ (silence past its end, and where it
    // cannot be read, so the video keeps its length), then the end of the
    // stream.
    void FeedAudio() {
        std::vector<std::int16_t> block(static_cast<std::size_t>(kAudioBlockFrames) * 2);
        for (std::int64_t at = 0; at < audioend_.load();) {
            const std::int64_t n = std::min(kAudioBlockFrames, audioend_.load() - at);
            sound_->Read(at, n, block.data());
            if (!WriteAll(audio_, block.data(), static_cast<std::size_t>(n) * 2 * sizeof(std::int16_t))) break;
            at += n;
        }
        CloseFd(audio_);
    }

    // Ends both streams and waits for ffmpeg; its wait status (0 when it
    // never ran).
    int Stop() {
        // Closing the video pipe marks its end for ffmpeg. The feeder is joined before audio_ is
        // touched, as that thread uses and closes the descriptor while it runs. The wait comes
        // last, since ffmpeg may not finish until its inputs end.
        CloseFd(video_);
        if (feeder_.joinable()) feeder_.join();
        CloseFd(audio_);
        if (child_ <= 0) return 0;
        // Waited for without reaping first, so that a second Ctrl+C can still
        // kill it by its number until it is gone.
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        ReleaseChild(childtoken_);
        int status = 0;
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        return status;
    }

    std::string Failure() const {
        std::string why = LastLine(messages_);
        return "ffmpeg could not write " + path_ + (why.empty() ? " (see its message above)" : ": " + why);
    }

    std::string ffmpeg_;
    std::string path_;
    OutputPlace place_;
    std::unique_ptr<PartFile> part_;  // a file's part name; null for a pipe or a URL
    unsigned fps_;
    // Declared before audioend_ because members are initialised in this order, and audioend_ asks
    // sound_ for its rate.
    std::unique_ptr<Sound> sound_;
    // Atomic because Finish lowers it while FeedAudio reads it on the other thread.
    std::atomic<std::int64_t> audioend_;
    VideoSettings settings_;
    pid_t child_ = -1;
    int childtoken_ = -1;
    int video_ = -1, audio_ = -1, messages_ = -1;
    std::uint64_t frames_ = 0;
    std::vector<std::uint8_t> planes_;
    std::thread feeder_;
    struct sigaction oldpipe_ {};
};

}  // namespace

std::vector<std::string> VideoCodecArgs(const std::string& path, const VideoSettings& settings, int height,
                                        unsigned fps) {
    return CodecArgs(*ContainerFor(ExtensionOf(path)), settings, height, fps);
}

std::uint64_t UploadBitrate(int height, unsigned fps) {
    struct Tier {
        int height;
        double mbits;
    } static const tiers[] = {{360, 1}, {480, 2.5}, {720, 5}, {1080, 8}, {1440, 16}, {2160, 40}};
    double mbits = tiers[0].mbits * std::max(height, 1) / tiers[0].height;
    for (std::size_t i = 1; i < std::size(tiers); ++i)
        if (height > tiers[i - 1].height)
            mbits = height >= tiers[i].height ? tiers[i].mbits
                                               : tiers[i - 1].mbits + (tiers[i].mbits - tiers[i - 1].mbits) *
                                                                          (height - tiers[i - 1].height) /
                                                                          (tiers[i].height - tiers[i - 1].height);
    if (fps >= 48) mbits *= 1.5;
    return static_cast<std::uint64_t>(mbits * 1e6);
}

bool IsVideoExtension(const std::string& extension) { return ContainerFor(extension) != nullptr; }

// An extension that is not in the table passes here, as these settings concern only the containers
// in it. An .avi takes neither option, so CodecArgs can use fixed MPEG-4 arguments.
bool CheckVideoSettings(const std::string& path, const VideoSettings& settings, std::string& error) {
    const Container* container = ContainerFor(ExtensionOf(path));
    if (container == nullptr) return true;
    if (container->codec == Codec::Mpeg4 && (!settings.preset.empty() || settings.crf >= 0)) {
        error = "--video-preset and --crf set H.264 (.mp4, .mkv, .mov, .m4v) and VP9 (.webm), not " + path;
        return false;
    }
    if (container->codec == Codec::H264 && settings.crf > kMaxH264Crf) {
        error = "--crf " + std::to_string(settings.crf) + " is past H.264's 51 (" + path + ")";
        return false;
    }
    return true;
}

std::string FindFfmpeg() {
    const char* forced = std::getenv("VISHOST_FFMPEG");
    if (forced != nullptr) return Executable(forced) ? forced : "";
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    std::string dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Empty entries are skipped, so /usr/local/bin::/usr/bin tries two directories and not the
        // current one.
        if (!dir.empty() && Executable(dir + "/ffmpeg")) return dir + "/ffmpeg";
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return "";
}

std::unique_ptr<FrameWriter> MakeVideoWriter(const std::string& path, OutputPlace place, unsigned fps, Sound& sound,
                                             std::uint64_t audioUs, const VideoSettings& settings, std::string& error) {
    std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) {
        error = "ffmpeg is not installed, so " + path + " cannot be made; write a .y4m stream instead";
        return nullptr;
    }
    std::unique_ptr<Sound> reader = sound.Reopen(error);
    if (!reader) return nullptr;
    return std::make_unique<VideoWriter>(ffmpeg, path, place, fps, std::move(reader), audioUs, settings);
}
