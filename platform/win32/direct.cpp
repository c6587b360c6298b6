// direct.cpp: the C runtime's drive and directory helpers (direct.h) on Linux.
//
// There are no drives: the current drive is 3 (C:), changing to it succeeds
// and to any other fails. _splitpath knows both separators and the "x:" drive
// prefix, and cuts each part to its buffer's size instead of writing past it.
#include <direct.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kDriveC = 3;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Copies [begin, begin + n) into out (capacity bytes with the terminator), cut to fit.
void put(char* out, std::size_t capacity, const char* begin, std::size_t n) {
    if (out == nullptr) return;
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(out, begin, n);
    out[n] = '\0';
}

}  // namespace

extern "C" {

int _getdrive(void) { return kDriveC; }

int _chdrive(int drive) {
    if (drive == kDriveC) return 0;
    errno = EACCES;
    return -1;
}

char* _getcwd(char* buffer, int maxlen) {
    if (buffer == nullptr) return getcwd(nullptr, 0);
    if (maxlen <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    return getcwd(buffer, static_cast<std::size_t>(maxlen));
}

int _chdir(const char* dirname) {
    if (dirname == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return chdir(dirname) == 0 ? 0 : -1;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    if (path == nullptr) path = "";
    const char* p = path;
    std::size_t drivelen = 0;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') drivelen = 2;
    put(drive, _MAX_DRIVE, p, drivelen);
    p += drivelen;

    const char* name = p;
    for (const char* c = p; *c; ++c)
        if (is_separator(*c)) name = c + 1;
    put(dir, _MAX_DIR, p, static_cast<std::size_t>(name - p));

    const char* end = name + std::strlen(name);
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) dot = end;
    put(fname, _MAX_FNAME, name, static_cast<std::size_t>(dot - name));
    put(ext, _MAX_EXT, dot, static_cast<std::size_t>(end - dot));
}

}  // extern "C"
