// output_path.cpp: output classification and the write check done before the
// plug-in starts, so a wrong path fails at once with its reason instead of
// after the first frame.
#include "output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "png_writer.h"
#include "video_writer.h"

namespace {

// Turns an output path into a kind of output plus a file name or frame pattern, then tests on disk
// that it can be written. ClassifyOutput looks for a folder first and goes by the lower-cased
// extension after that. PrepareOutputFile makes the parent folders, opens the file once and
// removes it again if it was not there before. Failures come back as false with the reason in
// error.
std::string Extension(const std::string& path) {
    std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: out.d/shot has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p of the directory part of path.
bool MakeParents(const std::string& path, std::string& error) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = path.substr(0, slash);
    // Makes each prefix that ends at a slash or at the end of dir, outermost first: /a/b gives /a,
    // then /a/b. Starting at 1 keeps a leading slash from yielding an empty prefix.
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot create the folder " + part + ": " + std::strerror(errno);
            return false;
        }
        // mkdir also answers EEXIST when a plain file has that name, so the type is checked here.
        if (!IsDirectory(part)) {
            error = "cannot write " + path + ": " + part + " is not a folder";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ClassifyOutput(const std::string& path, OutputTarget& target, std::string& error) {
    if (path.empty()) {
        error = "--output needs a path";
        return false;
    }
    if (path.back() == '/' || IsDirectory(path)) {
        target = {OutputKind::PngFrames, (path.back() == '/' ? path : path + "/") + "frame-%05d.png"};
        return true;
    }
    std::string ext = Extension(path);
    if (ext == "png") {
        if (path.find('%') == std::string::npos) {
            // ext is png, so the last 4 characters are the dot and the extension, kept in their
            // own case: Shot.PNG becomes Shot-%05d.PNG.
            target = {OutputKind::PngFrames, path.substr(0, path.size() - 4) + "-%05d" + path.substr(path.size() - 4)};
            return true;
        }
        if (!IsFramePattern(path)) {
            error = "--output " + path + ": a PNG frame pattern holds one %d conversion, such as frame-%05d.png";
            return false;
        }
        target = {OutputKind::PngFrames, path};
        return true;
    }
    if (ext == "y4m") {
        target = {OutputKind::Y4m, path};
        return true;
    }
    if (IsVideoExtension(ext)) {
        target = {OutputKind::Video, path};
        return true;
    }
    error = "--output " + path + ": cannot tell what to write (use a folder, a .png frame pattern, .y4m, or a video "
            "file: .mp4, .mkv, .webm, .mov, .m4v, .avi)";
    return false;
}

bool PrepareOutputFile(const std::string& path, std::string& error) {
    if (!MakeParents(path, error)) return false;
    if (IsDirectory(path)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    struct stat st;
    bool existed = stat(path.c_str(), &st) == 0;
    // Without O_TRUNC an existing file keeps its content; O_EXCL ensures that a file unlinked
    // below is one created here.
    int fd = existed ? open(path.c_str(), O_WRONLY | O_CLOEXEC) : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    if (!existed) unlink(path.c_str());
    return true;
}
