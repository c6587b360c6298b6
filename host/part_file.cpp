// part_file.cpp: the part file's name, rename and removal (see part_file.h).
#include "part_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interrupt.h"

// Keeps an output under its .part name until Commit renames it or Discard removes it. Once either
// has finished, done_ turns the destructor's Discard into a no-op.
PartFile::PartFile(const std::string& path) : path_(path), part_(path + ".part"), token_(HoldTempFile(part_)) {}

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
