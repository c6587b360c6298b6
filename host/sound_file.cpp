// sound_file.cpp: the streaming decoders behind OpenSoundFile (see
// sound_file.h).
//
// Both keep one window of decoded frames, [base_, base_ + count_). A read
// inside it or a little ahead decodes forwards, dropping the oldest frames
// once the window is full; a read behind it or far ahead repositions the
// decoder kBehindFrames before the frame asked for, so the spectrum's warm-up
// that reads just behind the position stays inside the window.
#include "sound_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "report.h"
#include "video_writer.h"

// Song files are decoded on demand into interleaved 16-bit stereo, and silence is given where the
// song has no frames. OpenSoundFile tries libsndfile first and an ffmpeg child process second.
// Both decoders share one Read, which moves the window and calls Decode and SeekTo for the frames
// it lacks. Open must succeed before anything is read, as it sets the rate, the length and the
// stream those calls use. Nothing here takes a lock, so a second thread needs its own reader from
// Reopen.
extern char** environ;

namespace {

constexpr std::int64_t kBlockFrames = 16384;
constexpr std::int64_t kBehindFrames = 8192;
constexpr std::int64_t kJumpFrames = kSoundWindowFrames / 2;
constexpr std::int64_t kLongestFrames = std::int64_t{1} << 36;  // days of sound: a header that claims more lies

// The window and the read logic; a decoder supplies the frames.
class WindowedSound : public FileSound {
public:
    int rate() const override { return rate_; }
    std::int64_t frames() const override { return length_; }
    std::int64_t decoded() const override { return decoded_; }
    const std::string& title() const override { return title_; }

    bool Read(std::int64_t from, std::int64_t n, std::int16_t* out) override {
        if (n <= 0) return true;
        std::memset(out, 0, static_cast<std::size_t>(n) * 4);
        std::int64_t begin = std::max<std::int64_t>(from, 0), end = from + n;
        if (length_ >= 0) end = std::min(end, length_);
        if (begin >= end) return true;
        if (begin < base_ || begin > base_ + count_ + kJumpFrames) Reposition(std::max<std::int64_t>(0, begin - kBehindFrames));
        while (base_ + count_ < end && !ended_) {
            if (count_ + kBlockFrames > kSoundWindowFrames) {
                std::int64_t drop = std::min({count_ + kBlockFrames - kSoundWindowFrames, begin - base_, count_});
                if (drop > 0) {
                    std::memmove(window_.data(), window_.data() + drop * 2, static_cast<std::size_t>(count_ - drop) * 4);
                    base_ += drop;
                    count_ -= drop;
                }
            }
            std::int64_t room = std::min(kBlockFrames, kSoundWindowFrames - count_);
            std::int64_t got = room > 0 ? Decode(window_.data() + count_ * 2, room) : 0;
            if (got <= 0) {
                ended_ = true;
                NoteEnd(base_ + count_);
                if (length_ < 0 || base_ + count_ < length_) length_ = base_ + count_;  // the file holds less than it said
                break;
            }
            count_ += got;
            decoded_ += got;
        }
        const std::int64_t have = std::min(end, base_ + count_);
        if (begin < have)
            std::memcpy(out + (begin - from) * 2, window_.data() + (begin - base_) * 2,
                        static_cast<std::size_t>(have - begin) * 4);
        return true;
    }

protected:
    // Decodes up to n frames (stereo) into out; 0 at the end of the song
    // (and at a decoding error, which it leaves in decodeerror_).
    virtual std::int64_t Decode(std::int16_t* out, std::int64_t n) = 0;
    // Makes `frame` the next frame Decode gives; false when it cannot.
    virtual bool SeekTo(std::int64_t frame) = 0;

    // A successful seek also clears ended_, so a song played to its end can be read again from
    // earlier on. After a failed one base_ still moves, but ended_ keeps Read from decoding frames
    // that would belong to another position.
    void Reposition(std::int64_t frame) {
        count_ = 0;
        ended_ = !SeekTo(frame);
        base_ = frame;
    }

    // The decoder stopped at frame `at`: damage when it says why, or when the
    // song said it was longer (by more than an estimated length is off).
    void NoteEnd(std::int64_t at) {
        if (damagedat_ >= 0 && at >= damagedat_) return;
        const bool early = length_ > 0 && at < length_ - std::max<std::int64_t>(rate_ / 2, length_ / 100);
        if (decodeerror_.empty() && !early) return;
        char text[160];
        if (!decodeerror_.empty())
            std::snprintf(text, sizeof text, ": a decoding error at %.2f s (", static_cast<double>(at) / rate_);
        else
            std::snprintf(text, sizeof text, ": the song's data ends at %.2f s, before the %.2f s it gives",
                          static_cast<double>(at) / rate_, static_cast<double>(length_) / rate_);
        damage_ = path_ + text + (decodeerror_.empty() ? "" : decodeerror_ + ")");
        damagedat_ = at;
    }

    // "Artist - Title" from the tags, the title alone, or the file's name
    // without its folder and extension.
    void SetTitle(const std::string& artist, const std::string& title) {
        if (!title.empty()) {
            title_ = artist.empty() ? title : artist + " - " + title;
            return;
        }
        const std::size_t slash = path_.rfind('/');
        title_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
        const std::size_t dot = title_.rfind('.');
        if (dot != std::string::npos && dot > 0) title_.resize(dot);
    }

    std::string path_, title_;
    std::string decodeerror_;
    int rate_ = 44100;
    std::int64_t length_ = -1;
    std::vector<std::int16_t> window_ = std::vector<std::int16_t>(static_cast<std::size_t>(kSoundWindowFrames) * 2);

private:
    // decoded_ adds up the decoder's output, so frames decoded again after a jump back count
    // twice.
    std::int64_t base_ = 0, count_ = 0, decoded_ = 0;
    bool ended_ = false;
};

class SndfileSound : public WindowedSound {
public:
    ~SndfileSound() override {
        if (file_) sf_close(file_);
    }

    bool Open(const std::string& path, std::string& error) {
        path_ = path;
        SF_INFO info{};
        {
            QuietStandardError quiet(CurrentVerbosity() != Verbosity::Verbose);
            file_ = sf_open(path.c_str(), SFM_READ, &info);
        }
        if (file_ == nullptr) {
            error = path + " is not an audio file vishost can decode: " + sf_strerror(nullptr);
            return false;
        }
        if (info.channels < 1 || info.samplerate < 1 || info.samplerate > 768000) {
            error = path + " is not an audio file vishost can decode: " + std::to_string(info.channels) +
                    " channels at " + std::to_string(info.samplerate) + " Hz";
            return false;
        }
        if (info.frames <= 0) {
            error = path + " holds no sound (no sample frames)";
            return false;
        }
        channels_ = info.channels;
        rate_ = info.samplerate;
        // libmpg123 prints its decoding errors itself; vishost tells them its own way.
        quiet_ = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && CurrentVerbosity() != Verbosity::Verbose;
        length_ = info.frames < kLongestFrames ? info.frames : -1;
        block_.resize(static_cast<std::size_t>(kBlockFrames) * static_cast<std::size_t>(channels_));
        const char* artist = sf_get_string(file_, SF_STR_ARTIST);
        const char* title = sf_get_string(file_, SF_STR_TITLE);
        SetTitle(artist ? artist : "", title ? title : "");
        return true;
    }

    const char* decoder() const override { return "libsndfile"; }

    std::unique_ptr<Sound> Reopen(std::string& error) override {
        auto other = std::make_unique<SndfileSound>();
        if (!other->Open(path_, error)) return nullptr;
        return other;
    }

protected:
    std::int64_t Decode(std::int16_t* out, std::int64_t n) override {
        QuietStandardError quiet(quiet_);
        sf_count_t got = sf_readf_short(file_, block_.data(), std::min<sf_count_t>(n, kBlockFrames));
        if (got <= 0) {
            if (sf_error(file_) != SF_ERR_NO_ERROR) decodeerror_ = sf_strerror(file_);
            return 0;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            const short* frame = &block_[static_cast<std::size_t>(i) * static_cast<std::size_t>(channels_)];
            out[i * 2] = frame[0];
            out[i * 2 + 1] = channels_ > 1 ? frame[1] : frame[0];
        }
        return got;
    }

    bool SeekTo(std::int64_t frame) override {
        QuietStandardError quiet(quiet_);
        return sf_seek(file_, frame, SEEK_SET) == frame;
    }

private:
    SNDFILE* file_ = nullptr;
    bool quiet_ = false;  // standard error kept quiet around the decoder's calls
    int channels_ = 1;
    std::vector<short> block_;
};

// Runs args (a program and its arguments, no shell) with its standard output
// on a pipe; its standard error goes to ours unless quiet. The child gets a
// process group of its own, so a Ctrl+C in the terminal reaches vishost, which
// ends it. Returns the read end, or -1.
int SpawnReader(const std::vector<std::string>& args, bool quiet, pid_t& child) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> copy(args);
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    int rc = posix_spawn(&child, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child holds its own write end. If ours stayed open, reads would never see the end of the
    // output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        child = -1;
        return -1;
    }
    return fds[0];
}

// Reads until n bytes or the end; the bytes read.
std::size_t ReadFull(int fd, char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

bool Executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

class FfmpegSound : public WindowedSound {
public:
    ~FfmpegSound() override { Stop(); }

    bool Open(const std::string& path, const std::string& ffmpeg, std::string& error) {
        path_ = path;
        ffmpeg_ = ffmpeg;
        std::string ffprobe = FindFfprobe();
        if (ffprobe.empty()) {
            error = path + " is not an audio file libsndfile reads, and ffprobe (which ffmpeg needs beside it to "
                           "read it) is not installed";
            return false;
        }
        pid_t child = -1;
        int fd = SpawnReader({ffprobe, "-v", "error", "-select_streams", "a:0", "-show_entries",
                              "stream=sample_rate:format=duration:format_tags=artist,title", "-of", "default=noprint_wrappers=1",
                              "file:" + path},
                             true, child);
        std::string text;
        if (fd >= 0) {
            char buf[4096];
            std::size_t got;
            while ((got = ReadFull(fd, buf, sizeof buf)) > 0 && text.size() < 65536) text.append(buf, got);
            close(fd);
            waitpid(child, nullptr, 0);
        }
        long samplerate = 0;
        double duration = 0;
        std::string artist, title;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t nl = text.find('\n', at);
            std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            if (line.rfind("sample_rate=", 0) == 0) samplerate = std::strtol(line.c_str() + 12, nullptr, 10);
            if (line.rfind("duration=", 0) == 0) duration = std::strtod(line.c_str() + 9, nullptr);
            if (line.rfind("TAG:artist=", 0) == 0) artist = line.substr(11);
            if (line.rfind("TAG:title=", 0) == 0) title = line.substr(10);
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
        if (samplerate < 1 || samplerate > 768000) {
            error = path + " is not an audio file vishost can decode (neither libsndfile nor ffmpeg finds sound in it)";
            return false;
        }
        rate_ = static_cast<int>(samplerate);
        SetTitle(artist, title);
        if (std::isfinite(duration) && duration > 0 && duration * samplerate < static_cast<double>(kLongestFrames))
            length_ = static_cast<std::int64_t>(std::llround(duration * samplerate));
        if (!SeekTo(0)) {
            error = "cannot start ffmpeg to decode " + path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }

    const char* decoder() const override { return "ffmpeg"; }

    std::unique_ptr<Sound> Reopen(std::string& error) override {
        auto other = std::make_unique<FfmpegSound>();
        if (!other->Open(path_, ffmpeg_, error)) return nullptr;
        return other;
    }

protected:
    std::int64_t Decode(std::int16_t* out, std::int64_t n) override {
        if (fd_ < 0) return 0;
        // ReadFull waits for the full request, so fewer frames come back only when the output
        // ends; the division drops a trailing part of a frame.
        std::size_t got = ReadFull(fd_, reinterpret_cast<char*>(out), static_cast<std::size_t>(n) * 4);
        return static_cast<std::int64_t>(got / 4);
    }

    bool SeekTo(std::int64_t frame) override {
        Stop();
        char at[32];
        std::snprintf(at, sizeof at, "%.6f", static_cast<double>(frame) / rate_);
        fd_ = SpawnReader({ffmpeg_, "-nostdin", "-v", "error", "-ss", at, "-i", "file:" + path_, "-map", "0:a:0", "-f", "s16le",
                           "-acodec", "pcm_s16le", "-ac", "2", "-ar", std::to_string(rate_), "pipe:1"},
                          CurrentVerbosity() != Verbosity::Verbose, child_);
        return fd_ >= 0;
    }

private:
    // The decoder's output is no longer wanted: it is killed before its pipe
    // closes, so it has no broken pipe to complain about.
    void Stop() {
        // Does nothing when no child runs, so SeekTo and the destructor can both call it. Without
        // the kill, waitpid could block on an ffmpeg stuck writing to a full pipe.
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        child_ = -1;
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    std::string ffmpeg_;
    int fd_ = -1;
    pid_t child_ = -1;
};

}  // namespace

std::string FindFfprobe() {
    const char* forced = std::getenv("VISHOST_FFPROBE");
    if (forced != nullptr) return Executable(forced) ? forced : "";
    std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) return "";
    // /usr/bin/ffmpeg gives /usr/bin/ffprobe. Without a slash rfind returns npos, which plus 1 is
    // 0, leaving a bare ffprobe.
    std::string probe = ffmpeg.substr(0, ffmpeg.rfind('/') + 1) + "ffprobe";
    return Executable(probe) ? probe : "";
}

std::unique_ptr<FileSound> OpenSoundFile(const std::string& path, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot open audio file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open audio file " + path + ": not a regular file";
        return nullptr;
    }
    if (st.st_size == 0) {
        error = path + " is empty (0 bytes)";
        return nullptr;
    }
    auto sndfile = std::make_unique<SndfileSound>();
    std::string why;
    if (sndfile->Open(path, why)) return sndfile;
    if (why.find("holds no sound") != std::string::npos) {
        error = why;
        return nullptr;
    }
    std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) {
        error = why + " (ffmpeg, when installed, decodes more formats)";
        return nullptr;
    }
    auto other = std::make_unique<FfmpegSound>();
    if (!other->Open(path, ffmpeg, error)) return nullptr;
    return other;
}
