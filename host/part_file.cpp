// part_file.cpp: the part file's name, rename and removal, and the removal of
// killed runs' part files (see part_file.h).
#include "part_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "interrupt.h"

namespace {

// A part file younger than this may belong to a writer this process cannot see.
constexpr time_t kQuietAge = 60;

// The pid of a "<base>.<pid>.part" name, or 0 when name is not one.
pid_t PartPid(const char* name, const std::string& base) {
    if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.') return 0;
    const char* p = name + base.size() + 1;
    const char* digits = p;
    long long pid = 0;
    while (*p >= '0' && *p <= '9' && pid < (1LL << 31)) pid = pid * 10 + (*p++ - '0');
    if (p == digits || std::strcmp(p, ".part") != 0 || pid <= 0 || pid >= (1LL << 31)) return 0;
    return static_cast<pid_t>(pid);
}

}  // namespace

int RemoveDeadPartFiles(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return 0;
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (dirent* e = readdir(d)) {
        const pid_t pid = PartPid(e->d_name, base);
        if (pid == 0 || pid == getpid()) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < kQuietAge) continue;
        if (unlinkat(dirfd(d), e->d_name, 0) == 0) ++removed;
    }
    closedir(d);
    return removed;
}

PartFile::PartFile(const std::string& path)
    : path_(path), part_(path + "." + std::to_string(getpid()) + ".part"), token_(HoldTempFile(part_)) {
    RemoveDeadPartFiles(path_);
}

PartFile::~PartFile() { Discard(); }

bool PartFile::Commit(std::string& error) {
    if (done_) return true;
    if (std::rename(part_.c_str(), path_.c_str()) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    done_ = true;
    ReleaseTempFile(token_);
    return true;
}

void PartFile::Discard() {
    if (done_) return;
    std::remove(part_.c_str());
    done_ = true;
    ReleaseTempFile(token_);
}
