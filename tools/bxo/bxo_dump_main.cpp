// bxo-dump: command-line front end of the model-file checker. Lists the chunk
// tree, segments, materials, textures, shade tables and cameras of each model
// file named, and reports what is wrong and where.
//
// Exit status: 0 when every file is well formed, 1 when a file has problems,
// 2 when a file cannot be read or the command line is wrong.
#include "bxo_dump.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: bxo-dump [OPTIONS] FILE.bxo...\n"
    "List the chunks, segments, materials, textures, shade tables and cameras\n"
    "of Brelvix model files and report what is wrong in them and where.\n"
    "\n"
    "  -r, --records   also list every vertex, polygon and key\n"
    "  -s, --summary   list only the summaries and problems, not the chunk tree\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Exit status: 0 well formed, 1 problems found, 2 unreadable file or bad usage.\n";

bool ReadFile(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    bxo::DumpOptions options;
    std::vector<const char*> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!optionsDone && a[0] == '-' && a[1] != 0) {
            if (!std::strcmp(a, "--")) {
                optionsDone = true;
            } else if (!std::strcmp(a, "-r") || !std::strcmp(a, "--records")) {
                options.records = true;
            } else if (!std::strcmp(a, "-s") || !std::strcmp(a, "--summary")) {
                options.tree = false;
            } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!std::strcmp(a, "--version")) {
                std::puts("bxo-dump 1.0");
                return 0;
            } else {
                std::fprintf(stderr, "bxo-dump: unknown option '%s'\n%s", a, kUsage);
                return 2;
            }
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "bxo-dump: no model file given\n%s", kUsage);
        return 2;
    }
    int status = 0;
    for (const char* path : files) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "bxo-dump: cannot read %s: %s\n", path, std::strerror(errno));
            status = 2;
            continue;
        }
        std::cout << path << ": ";
        const bxo::DumpResult r = bxo::DumpModel(bytes, std::cout, options);
        if (r.problems && status == 0) status = 1;
        if (files.size() > 1) std::cout << '\n';
    }
    return status;
}
