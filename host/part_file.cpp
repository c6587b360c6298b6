// part_file.cpp: the part file's name, rename and removal, and the removal of
// killed runs' part files (see part_file.h). A folder is looked into once per
// run, when the first part file in it is made: a PNG sequence of many frames
// reads its folder once, not once a frame.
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
#include <map>
#include <mutex>
#include <vector>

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

// True when name in dir is a part file of base that a killed run left: no
// live process has its pid, it is a regular file and it has been quiet.
bool DeadPartFile(const std::string& dir, const std::string& name, const std::string& base) {
    const pid_t pid = PartPid(name.c_str(), base);
    if (pid == 0 || pid == getpid()) return false;
    if (kill(pid, 0) == 0 || errno != ESRCH) return false;  // alive, or not ours to judge
    struct stat st;
    if (lstat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return std::time(nullptr) - st.st_mtime >= kQuietAge;
}

std::mutex g_mutex;
// The part-file names of killed runs in each folder looked into, by folder.
std::map<std::string, std::vector<std::string>> g_leftovers;

std::vector<std::string> Leftovers(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::size_t n = std::strlen(e->d_name);
            const char* dot = std::strchr(e->d_name, '.');
            if (n > 5 && std::strcmp(e->d_name + n - 5, ".part") == 0 && dot != nullptr && dot != e->d_name)
                names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

}  // namespace

int RemoveDeadPartFiles(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_leftovers.find(dir);
    if (found == g_leftovers.end()) found = g_leftovers.emplace(dir, Leftovers(dir)).first;
    std::vector<std::string>& names = found->second;
    int removed = 0;
    for (auto it = names.begin(); it != names.end();) {
        if (DeadPartFile(dir, *it, base) && unlink((dir + "/" + *it).c_str()) == 0) {
            ++removed;
            it = names.erase(it);
        } else {
            ++it;
        }
    }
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
        // Built before Discard, whose calls may change errno.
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
