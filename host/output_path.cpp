// output_path.cpp: output classification and the write check done before the
// plug-in starts, so a wrong path fails at once with its reason instead of
// after the first frame.
#include "output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "png_writer.h"
#include "video_writer.h"

namespace {

// Turns an --output path into an OutputTarget and checks, before any work starts, that it can be
// written. ClassifyOutput tries ClassifyStream first, then a folder, then the extension; it looks
// at the file system but changes nothing there. PrepareFrameFolder may make one folder, and
// PrepareOutputFile probes a path by opening it. ReserveStandardOutput has to run before
// StandardOutputStream returns a usable descriptor, since the two share gStdoutStream.
std::string Extension(const std::string& path) {
    std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: "a.b/out" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OutputTarget Target(OutputKind kind, std::string path, OutputPlace place = OutputPlace::File,
                    std::string folder = "") {
    OutputTarget t;
    t.kind = kind;
    t.path = std::move(path);
    t.place = place;
    t.folder = std::move(folder);
    return t;
}

// The folder part of path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/out.y4m" needs "/" here, as the text before its slash is empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of path must exist already, and be a folder.
bool FolderExists(const std::string& path, std::string& error) {
    const std::string folder = FolderOf(path);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        error = "cannot write " + path + ": the folder " + folder + " does not exist";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": " + folder + " is not a folder";
        return false;
    }
    return true;
}

// "scheme://" at the start of path: the scheme, else "".
std::string SchemeOf(const std::string& path) {
    std::size_t colon = path.find("://");
    if (colon == std::string::npos || colon == 0) return "";
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(path[i])) && path[i] != '+' && path[i] != '-' && path[i] != '.')
            return "";
    std::string scheme = path.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// stat follows symbolic links, so a link to a pipe or device counts too; a path that does not
// exist does not.
bool IsStream(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

// An --output that is not a file: standard output, a URL, a pipe or device.
// False when path is none of these; `error` is set when it is one done wrong.
bool ClassifyStream(const std::string& path, OutputTarget& target, std::string& error) {
    if (path == "-") {
        target = Target(OutputKind::Y4m, path, OutputPlace::Stdout);
        return true;
    }
    const std::string scheme = SchemeOf(path);
    if (!scheme.empty()) {
        for (const char* const* s = kStreamSchemes; *s; ++s)
            if (scheme == *s && path.size() > scheme.size() + 3) {
                target = Target(OutputKind::Video, path, OutputPlace::Url);
                return true;
            }
        error = "--output " + path + ": vishost streams to rtmp://, srt:// and udp:// URLs, not " + scheme + "://";
        return false;
    }
    if (IsStream(path)) {
        target = Target(IsVideoExtension(Extension(path)) ? OutputKind::Video : OutputKind::Y4m, path, OutputPlace::Pipe);
        return true;
    }
    return false;
}

}  // namespace

// Entries are lower case because SchemeOf lowers what it finds, and the loop in ClassifyStream
// stops at the null. The extern declaration in the header gives this const array external linkage.
const char* const kStreamSchemes[] = {"rtmp", "srt", "udp", nullptr};

bool ClassifyOutput(const std::string& path, OutputTarget& target, std::string& error) {
    if (path.empty()) {
        error = "--output needs a path";
        return false;
    }
    // An empty error after ClassifyStream returns false means "not a stream", so text left from an
    // earlier call would pass for a refusal.
    error.clear();
    // Streams go before the extension tests, so an existing pipe named x.png is written as a
    // stream and not as PNG frames.
    if (ClassifyStream(path, target, error)) return true;
    if (!error.empty()) return false;
    // A trailing slash is enough even when the folder does not exist yet; PrepareFrameFolder can
    // make it later.
    if (path.back() == '/' || IsDirectory(path)) {
        const std::string folder = path.back() == '/' ? path : path + "/";
        target = Target(OutputKind::PngFrames, folder + "frame-%05d.png", OutputPlace::File, folder);
        return true;
    }
    std::string ext = Extension(path);
    if (ext == "png") {
        if (path.find('%') == std::string::npos) {
            // Cuts the 4 characters of the extension and puts them back as typed: "shot.PNG"
            // becomes "shot-%05d.PNG".
            target = Target(OutputKind::PngFrames,
                            path.substr(0, path.size() - 4) + "-%05d" + path.substr(path.size() - 4));
            return true;
        }
        if (!IsFramePattern(path)) {
            error = "--output " + path + ": a PNG frame pattern holds one %d conversion, such as frame-%05d.png";
            return false;
        }
        target = Target(OutputKind::PngFrames, path);
        return true;
    }
    if (ext == "y4m") {
        target = Target(OutputKind::Y4m, path);
        return true;
    }
    if (IsVideoExtension(ext)) {
        target = Target(OutputKind::Video, path);
        return true;
    }
    error = "--output " + path + ": cannot tell what to write (use a folder, a .png frame pattern, .y4m, or a video "
            "file: .mp4, .mkv, .webm, .mov, .m4v, .avi)";
    return false;
}

bool PrepareFrameFolder(const std::string& folder, std::string& error) {
    // Without its trailing slash "out/frames/" has the parent "out"; with it, FolderOf would
    // return "out/frames" itself and the check below would ask for the very folder to be made. A
    // lone "/" is kept.
    const std::string dir = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    if (IsDirectory(dir)) return true;
    // Only the last folder of the path is made, so a mistyped parent is an error and not a new
    // tree.
    if (!FolderExists(dir, error)) return false;
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot create the folder " + dir + " for the PNG frames: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PrepareOutputFile(const std::string& path, std::string& error) {
    if (!FolderExists(path, error)) return false;
    const std::string folder = FolderOf(path);
    // /dev/shm is let through because it holds ordinary files in memory; elsewhere under /dev only
    // an existing pipe, device or socket is accepted.
    const bool devices = folder == "/dev" || (folder.rfind("/dev/", 0) == 0 && folder.rfind("/dev/shm", 0) != 0);
    if (devices && !IsStream(path)) {
        error = "cannot write " + path + ": " + folder + " holds devices, not files (--output - writes to standard "
                "output)";
        return false;
    }
    if (IsDirectory(path)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    struct stat st;
    bool existed = stat(path.c_str(), &st) == 0;
    // An existing file is opened without O_TRUNC, so its contents survive the probe. For a new one
    // O_EXCL makes the open fail if something appeared since stat, so the unlink below removes
    // only a file this call made. It also refuses a dangling symbolic link.
    int fd = existed ? open(path.c_str(), O_WRONLY | O_CLOEXEC) : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    if (!existed) unlink(path.c_str());
    return true;
}

namespace {

// Stays -1 until the reservation succeeds.
int gStdoutStream = -1;

}  // namespace

void ReserveStandardOutput() {
    // A second call would duplicate descriptor 1 when it already points at standard error, and
    // lose the real stream.
    if (gStdoutStream >= 0) return;
    // Text still in the stdio buffer goes out now; after the switch it would land on standard
    // error.
    std::fflush(stdout);
    // Asks for a descriptor of 3 or above, so the copy cannot take a standard number that happens
    // to be closed. Close-on-exec keeps it from programs started later.
    gStdoutStream = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // Descriptor 1 is redirected only once a copy exists, else the way to the real standard output
    // would be gone.
    if (gStdoutStream >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

int StandardOutputStream() { return gStdoutStream; }
