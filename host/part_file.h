// part_file.h: a file written under a temporary name beside its final path
// ("<path>.<pid>.part", in the same folder so that the rename is atomic) and
// renamed into place once complete. Until then a reader never sees half a file
// and an earlier file at the path stays as it was; a part file that is not
// committed is removed, also by a second Ctrl+C (interrupt.h). One that a
// killed run left (SIGKILL, a power cut) names its writer's pid: the next part
// file for the same path removes it once no live process has that pid and it
// has not changed for a minute (younger ones may belong to a writer in another
// pid namespace sharing the folder).
#pragma once

#include <string>

class PartFile {
public:
    explicit PartFile(const std::string& path);
    ~PartFile();  // removes the part file unless committed
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& part() const { return part_; }

    // Renames the part file to the path; false with a one-line reason.
    bool Commit(std::string& error);
    // Removes the part file (if it was made).
    void Discard();

private:
    std::string path_, part_;
    int token_;
    bool done_ = false;
};

// Removes the part files of path that killed runs left (see above); returns
// how many it removed. The folder is read at the first call for it in a run;
// later calls remove what that reading found.
int RemoveDeadPartFiles(const std::string& path);
