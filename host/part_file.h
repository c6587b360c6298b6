// part_file.h: a file written under a temporary name beside its final path
// ("<path>.part", in the same folder so that the rename is atomic) and renamed
// into place once complete. Until then a reader never sees half a file and an
// earlier file at the path stays as it was; a part file that is not committed
// is removed, also by a second Ctrl+C (interrupt.h).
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
