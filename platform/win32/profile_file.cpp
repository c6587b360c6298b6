// profile_file.cpp: the settings file on disk for the private-profile
// functions: reading it, and replacing it safely while other threads and
// processes write it too.
//
// Reads open the file without blocking and take only regular files (a FIFO,
// a device or a folder in its place is refused at once). A write:
//  1. takes the process's writer lock (threads of one process queue here);
//  2. follows a symlinked file name to its target (up to 40 links; a dangling
//     link names the file to create), so the target is written and the link
//     stays a link; refuses at once anything that is not a regular file, a
//     file without any write permission bit (Windows' read-only attribute,
//     which stops administrators too) and a file the caller's effective ids
//     may not write;
//  3. takes the lock file "<target>.lock" beside the target (flock, exclusive,
//     polled until a deadline 5 s after the call began; none within it fails
//     the write), so writers in other processes queue too; busy writers take
//     turns (kTurnGap below), so none waits for long;
//  4. reads the file, edits it, writes "<target>.<pid>.<n>.tmp" (n counts this
//     process's writes, so no two writers ever share a temporary name) with
//     the file's mode and owner, syncs it, renames it over the target and
//     syncs the folder: a reader sees the old file or the new one, never half;
//  5. removes the lock file, then releases it.
//
// The lock file is opened with O_NOFOLLOW and O_CLOEXEC, never truncated and
// never written through. It exists only while a write holds it, yet stays a
// correct lock: a writer that gets the lock checks that the name still names
// the file it locked (same device and inode) and starts again otherwise, and
// the name is removed only by the holder, under the lock. So whoever holds the
// lock on the file the name names is the one writer at work; a waiter that
// locked a removed file finds it unnamed and tries the new one. A killed
// writer's lock file is freed by the kernel, taken by the next write and
// removed by it. Temporary files a killed writer left (its pid names no live
// process and the file is over a minute old) are removed by the next write;
// one a live process may still be writing is never touched.
//
// The owner is kept where the caller may give the file to it (root, or the
// owner itself); otherwise the group at least where the caller is in it, and
// the new file is the caller's.
#include "profile_file.h"

#include "w32_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxFileSize = 16u << 20;
// A temporary file younger than this may belong to a writer this process
// cannot see (another pid namespace sharing the folder): it stays.
constexpr time_t kStaleTemporaryAge = 60;
constexpr auto kLockWait = std::chrono::seconds(5);
// A waiter for the lock file tries again this often. Writers take turns: a
// writer of this process starts no sooner than kTurnGap after the last one of
// this process released the lock file while a thread of this process waits
// for the writer lock (it goes first), or while writers of other processes
// were seen waiting within kContendedFor (so they get their turn between two
// writes of a busy process). Uncontended writes never wait.
constexpr auto kLockPoll = std::chrono::microseconds(100);
constexpr auto kTurnGap = std::chrono::microseconds(500);
constexpr auto kContendedFor = std::chrono::seconds(1);
constexpr int kMaxLinks = 40;

std::timed_mutex g_writer;
std::atomic<unsigned> g_temporaries{0};
std::atomic<int> g_waiting{0};  // threads of this process waiting for g_writer
// When this process last released the lock file, and until when other
// processes count as waiting for it (steady clock, nanoseconds).
std::atomic<long long> g_released{0}, g_contended_until{0};

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void wait_for_turn(bool others_wait) {
    if (!others_wait) return;
    const Clock::time_point released{std::chrono::nanoseconds(g_released.load())};
    std::this_thread::sleep_until(released + kTurnGap);
}

bool other_processes_wait() { return now_ns() < g_contended_until.load(); }

// Directory part of path ("." when it has none) and the file name after it.
void split_path(const std::string& path, std::string& dir, std::string& base) {
    const std::size_t slash = path.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file path's symlinks lead to (path itself when it is none); false when
// they loop or cannot be read.
bool follow_links(const char* path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // a file to create
        if (!S_ISLNK(st.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (hops == kMaxLinks || n <= 0 || static_cast<std::size_t>(n) >= sizeof link) return false;
        std::string dir, base;
        split_path(target, dir, base);
        const std::string next(link, static_cast<std::size_t>(n));
        target = next[0] == '/' ? next : dir + "/" + next;
    }
}

// The pid of a "<base>.<pid>.tmp" or "<base>.<pid>.<n>.tmp" name, or 0.
pid_t temporary_pid(const char* name, const std::string& base) {
    if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.') return 0;
    const char* p = name + base.size() + 1;
    auto number = [&p](long long& value) {
        const char* digits = p;
        value = 0;
        while (*p >= '0' && *p <= '9' && value < (1LL << 40)) value = value * 10 + (*p++ - '0');
        return p != digits;
    };
    long long pid = 0, count = 0;
    if (!number(pid)) return 0;
    if (*p == '.' && p[1] >= '0' && p[1] <= '9') {
        ++p;
        if (!number(count)) return 0;
    }
    if (std::strcmp(p, ".tmp") != 0 || pid <= 0 || pid >= (1LL << 31)) return 0;
    return static_cast<pid_t>(pid);
}

// Removes the temporary files of earlier writers of the file that were killed
// before their rename: no live process has their pid and they are not new.
void remove_stale_temporaries(const std::string& dir, const std::string& base) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    const time_t now = std::time(nullptr);
    while (dirent* e = readdir(d)) {
        const pid_t pid = temporary_pid(e->d_name, base);
        if (pid == 0 || pid == getpid()) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < kStaleTemporaryAge) continue;
        unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

// The lock file beside the settings file, held from construction until
// destruction; held() is false when it could not be had before the deadline.
class LockFile {
public:
    LockFile(const std::string& target, Clock::time_point deadline) : name_(target + ".lock") {
        int vanished = 0;
        while (fd_ < 0) {
            // Read-only when another user's lock file is there (flock needs no more).
            int fd = open(name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
            if (fd < 0 && errno == EACCES) {
                fd = open(name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
                // Gone in between (its holder removed it), or, again and
                // again, the folder may not be written.
                if (fd < 0 && errno == ENOENT && ++vanished < 3) continue;
            }
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;
            }
            struct stat locked;
            if (fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
                close(fd);
                return;
            }
            while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
                    timed_out_ = errno == EWOULDBLOCK || errno == EINTR;
                    close(fd);
                    return;
                }
                g_contended_until = now_ns() + std::chrono::nanoseconds(kContendedFor).count();
                std::this_thread::sleep_for(kLockPoll);
            }
            struct stat named;
            if (lstat(name_.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino)
                fd_ = fd;
            else
                close(fd);  // its holder removed it: lock the file the name names now
            if (fd_ < 0 && Clock::now() >= deadline) {
                timed_out_ = true;
                return;
            }
        }
    }
    ~LockFile() {
        if (fd_ < 0) return;
        unlink(name_.c_str());
        close(fd_);
        g_released = now_ns();
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool held() const { return fd_ >= 0; }
    bool timed_out() const { return timed_out_; }

private:
    std::string name_;
    int fd_ = -1;
    bool timed_out_ = false;
};

// Reads the whole of an open regular file; false when it cannot or is too big.
bool read_all(int fd, std::string& data) {
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > kMaxFileSize) return false;
    }
}

bool write_all(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename in dir durable; folders that cannot be synced are left as they are.
void sync_folder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Writes data to a new temporary file beside target and renames it over
// target. old is the target's status when it exists (its mode and owner carry
// over), null for a new file (which gets the usual mode for the umask).
bool replace(const std::string& target, const std::string& data, const struct stat* old) {
    std::string dir, base;
    split_path(target, dir, base);
    remove_stale_temporaries(dir, base);
    std::string tmp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        tmp = target + "." + std::to_string(getpid()) + "." + std::to_string(g_temporaries++) + ".tmp";
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = write_all(fd, data);
    if (old != nullptr) {
        struct stat now;
        if (fstat(fd, &now) == 0 && (now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
            fchown(fd, old->st_uid, old->st_gid) != 0 && now.st_gid != old->st_gid)
            (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
        if (fchmod(fd, old->st_mode & 07777) != 0) ok = false;  // after fchown, which drops set-id bits
    }
    if (fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(tmp.c_str(), target.c_str()) == 0) {
        sync_folder(dir);
        return true;
    }
    unlink(tmp.c_str());
    return false;
}

// Reads a regular file whole without blocking on anything else; st is its status.
ProfileRead read_file(const char* path, std::string& data, struct stat& st) {
    data.clear();
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ProfileRead::Missing : ProfileRead::Refused;
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, data);
    close(fd);
    if (!ok) data.clear();
    return ok ? ProfileRead::Read : ProfileRead::Refused;
}

bool fail(DWORD error) {
    SetLastError(error);
    return false;
}

}  // namespace

ProfileRead w32_profile_read(const char* path, std::string& data) {
    struct stat st;
    return read_file(path, data, st);
}

bool w32_profile_update(const char* path, const std::function<ProfileEdit(ProfileRead, std::string&)>& edit) {
    const Clock::time_point deadline = Clock::now() + kLockWait;
    wait_for_turn(g_waiting.load() > 0 || other_processes_wait());
    // Waited for on the system clock (pthread_mutex_timedlock, which the
    // thread sanitizer knows); the lock file's wait keeps to the steady one.
    ++g_waiting;
    std::unique_lock<std::timed_mutex> writer(g_writer, std::chrono::system_clock::now() + kLockWait);
    --g_waiting;
    if (!writer.owns_lock()) return fail(ERROR_SHARING_VIOLATION);
    wait_for_turn(other_processes_wait());

    std::string target;
    struct stat st;
    if (!follow_links(path, target)) return fail(ERROR_ACCESS_DENIED);
    const bool exists = lstat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
                   faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        return fail(ERROR_ACCESS_DENIED);

    LockFile lock(target, deadline);
    if (!lock.held()) return fail(lock.timed_out() ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);

    // Read again under the lock: another writer may have replaced the file.
    std::string data;
    const ProfileRead found = read_file(target.c_str(), data, st);
    switch (edit(found, data)) {
    case ProfileEdit::Keep:
        return true;
    case ProfileEdit::Fail:
        return false;
    case ProfileEdit::Replace:
        break;
    }
    if (!replace(target, data, found == ProfileRead::Read ? &st : nullptr)) return fail(ERROR_ACCESS_DENIED);
    return true;
}
