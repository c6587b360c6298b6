// Fuzz target of the settings-file functions (GetPrivateProfileStringA,
// GetPrivateProfileIntA, WritePrivateProfileStringA) on any file and any
// sequence of reads, writes and deletions. After every write, each line of the
// old file that does not mention the key written (nor, for a section's
// deletion, lie in that section) is still in the new file, byte for byte and
// in order; a value written reads back as written; a deleted key reads as
// missing. Then two threads write at once the values of the first two
// operations' sections and keys: the lines that mention neither key are kept,
// each value reads back unless the other write went to the same key, and no
// lock or temporary file is left beside the file. A difference aborts.
//
// Input: n (operation count, at most 4), n operations of three bytes (kind,
// section, key: indices into the name tables below; the key byte's high bits
// also pick the value), then the file's bytes. The file lives in a folder of
// this process under /dev/shm (or /tmp), rewritten for every input and
// removed at exit.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kSections[] = {"3Dfx Ondrel", "3DFX ONDREL", "s", "Other Vis", "a", "[x]", " spaced ", ""};
const char* const kKeys[] = {"Screen_x", "screen_y", "k", "name", "long", "mode", "=", ""};
const char* const kValues[] = {"50", "-20", "", "a b", "0x7fffffff", "line\nbreak", "x;y", "\"quoted\""};

std::string folder, path;

void SetUp()
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder = std::string(base) + "/fuzz_settings_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    path = folder + "/plugin.ini";
    std::atexit([] { rmdir(folder.c_str()); });
}

std::string Contents()
{
    std::string data;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            data.append(buf, n);
        std::fclose(f);
    }
    return data;
}

// The file's lines without their line ends ("\r\n", "\n" or a lone "\r").
std::vector<std::string> Lines(const std::string& data)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(data.substr(start));
            break;
        }
        lines.push_back(data.substr(start, end - start));
        start = end + (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

bool Mentions(const std::string& line, const char* name)
{
    const std::size_t n = std::strlen(name);
    if (n == 0)
        return true;
    for (std::size_t i = 0; i + n <= line.size(); ++i)
        if (strncasecmp(line.data() + i, name, n) == 0)
            return true;
    return false;
}

// The name of a "[name]" line (blanks around the line and the name dropped), or false.
bool SectionLine(const std::string& line, std::string& name)
{
    const std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] != '[')
        return false;
    const std::size_t close = line.find(']', b);
    const std::size_t last = line.find_last_not_of(" \t");
    if (close == std::string::npos || last == b)
        return false;
    name = line.substr(b + 1, close - b - 1);
    const std::size_t nb = name.find_first_not_of(" \t"), ne = name.find_last_not_of(" \t");
    name = nb == std::string::npos ? std::string() : name.substr(nb, ne - nb + 1);
    return true;
}

// Lines [first, end) of the first section called section (header included), or none.
void SectionRange(const std::vector<std::string>& lines, const char* section, std::size_t& first, std::size_t& end)
{
    first = end = lines.size();
    std::string name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!SectionLine(lines[i], name) || name.size() != std::strlen(section) ||
            strncasecmp(name.data(), section, name.size()) != 0)
            continue;
        first = i;
        end = i + 1;
        while (end < lines.size() && !SectionLine(lines[end], name))
            ++end;
        return;
    }
}

// Every old line that may not change is in the new file, in order: all but
// the lines that mention a key written, or all but the section deleted.
void CheckKept(const std::vector<std::string>& before, const std::vector<std::string>& after, const char* key,
               const char* deletedsection, const char* otherkey = nullptr, std::size_t writes = 1)
{
    std::size_t first = before.size(), end = before.size();
    if (deletedsection != nullptr)
        SectionRange(before, deletedsection, first, end);
    std::size_t at = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& line = before[i];
        if (deletedsection != nullptr ? (i >= first && i < end)
                                      : Mentions(line, key) || (otherkey != nullptr && Mentions(line, otherkey)))
            continue;
        while (at < after.size() && after[at] != line)
            ++at;
        if (at == after.size())
            std::abort(); // an untouched line was lost or changed
        ++at;
    }
    if (after.size() > before.size() + 2 * writes)
        std::abort(); // a write adds at most a section line and a key line
}

// True when a value written to section and key must read back as written
// (names that no line can hold as they are give no such promise).
bool ReadsBack(const char* section, const char* key)
{
    return section[0] && key[0] && std::strcmp(key, "=") != 0 && std::strchr(section, ']') == nullptr &&
           section[0] != ' ';
}

// A value as it reads back: cut at a line break, quotes taken off.
std::string AsRead(const char* value)
{
    std::string expected(value, std::strcspn(value, "\r\n"));
    if (expected.size() >= 2 && expected.front() == '"' && expected.back() == '"')
        expected = expected.substr(1, expected.size() - 2);
    return expected;
}

// Entries of the file's folder (the file itself and nothing else, after a write).
int FolderEntries()
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            n += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
        closedir(d);
    }
    return n;
}

// Two writers at once: the sections and keys of the operations at ops and
// ops + 3, each with its value.
void TwoWriters(const std::uint8_t* ops, std::string& current)
{
    const char* section[2] = {kSections[ops[1] % 8], kSections[ops[4] % 8]};
    const char* key[2] = {kKeys[ops[2] % 8], kKeys[ops[5] % 8]};
    const char* value[2] = {kValues[(ops[2] >> 3) % 8], kValues[(ops[5] >> 3) % 8]};
    const std::vector<std::string> before = Lines(current);
    bool written[2] = {false, false};
    std::thread other([&] { written[1] = WritePrivateProfileStringA(section[1], key[1], value[1], path.c_str()); });
    written[0] = WritePrivateProfileStringA(section[0], key[0], value[0], path.c_str());
    other.join();
    current = Contents();
    if (FolderEntries() > 1)
        std::abort(); // a lock or temporary file was left
    if (!written[0] && !written[1])
        return;
    CheckKept(before, Lines(current), key[0], nullptr, key[1], 2);
    const bool same = strcasecmp(section[0], section[1]) == 0 && strcasecmp(key[0], key[1]) == 0;
    char out[512];
    for (int i = 0; i < 2; ++i) {
        if (!written[i] || same || !ReadsBack(section[i], key[i]))
            continue;
        GetPrivateProfileStringA(section[i], key[i], "", out, sizeof out, path.c_str());
        if (AsRead(value[i]) != out)
            std::abort(); // one writer's value was lost
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (path.empty())
        SetUp();
    if (size < 1)
        return 0;
    const std::size_t ops = data[0] % 5;
    if (size < 1 + 3 * ops)
        return 0;
    // The file's bytes as the last write left them (read back only after a write).
    std::string current(reinterpret_cast<const char*>(data) + 1 + 3 * ops, size - 1 - 3 * ops);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(current.data(), 1, current.size(), f);
        std::fclose(f);
    }
    for (std::size_t i = 0; i < ops; ++i) {
        const std::uint8_t* op = data + 1 + 3 * i;
        const char* section = kSections[op[1] % 8];
        const char* key = kKeys[op[2] % 8];
        const char* value = kValues[(op[2] >> 3) % 8];
        char out[512];
        switch (op[0] % 5) {
        case 0:
            GetPrivateProfileStringA(section, (op[1] & 0x80) ? nullptr : key, "dflt", out, 1 + op[0] % 64, path.c_str());
            break;
        case 1:
            GetPrivateProfileIntA(section, key, 7, path.c_str());
            break;
        case 2: { // write a value; it reads back as written (cut at a line break, quotes taken off)
            const std::vector<std::string> before = Lines(current);
            const bool written = WritePrivateProfileStringA(section, key, value, path.c_str());
            current = Contents();
            if (!written)
                break;
            CheckKept(before, Lines(current), key, nullptr);
            if (ReadsBack(section, key)) {
                GetPrivateProfileStringA(section, key, "", out, sizeof out, path.c_str());
                if (AsRead(value) != out)
                    std::abort();
            }
            break;
        }
        case 3: { // delete a key
            const std::vector<std::string> before = Lines(current);
            const bool written = WritePrivateProfileStringA(section, key, nullptr, path.c_str());
            current = Contents();
            if (written)
                CheckKept(before, Lines(current), key, nullptr);
            break;
        }
        default: { // delete a section
            const std::vector<std::string> before = Lines(current);
            const bool written = WritePrivateProfileStringA(section, nullptr, nullptr, path.c_str());
            current = Contents();
            if (written)
                CheckKept(before, Lines(current), "", section);
            break;
        }
        }
    }
    if (ops >= 2)
        TwoWriters(data + 1, current);
    std::remove(path.c_str());
    return 0;
}
