// profile-probe: runs a fixed table of odd settings files (NUL bytes, CR line
// ends, long lines, unknown sections, no final line end) through the
// private-profile functions and prints, per case, what a read gives and the
// file's bytes after a write, escaped, one case per block. The same source
// builds against our Win32 layer and, with the mingw toolchain, against
// Windows' own kernel32 (run under Wine), so the two outputs can be compared
// with diff.
//
// Usage: profile-probe <scratch folder>. Writes <folder>/probe.ini.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string path;

void Put(const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string Get() {
    std::string data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) data += static_cast<char>(c);
        std::fclose(f);
    }
    return data;
}

// Bytes as text: \0 \r \n \\ and \xNN for other control bytes; long runs of one byte shortened.
std::string Escaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t run = 1;
        while (i + run < s.size() && s[i + run] == s[i]) ++run;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::string one;
        if (c == 0) one = "\\0";
        else if (c == '\r') one = "\\r";
        else if (c == '\n') one = "\\n";
        else if (c == '\\') one = "\\\\";
        else if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            one = b;
        } else one = std::string(1, static_cast<char>(c));
        if (run > 8) {
            out += one + "{x" + std::to_string(run) + "}";
        } else {
            for (std::size_t k = 0; k < run; ++k) out += one;
        }
        i += run;
    }
    return out;
}

void Case(const char* name, const std::string& file, const char* section, const char* key, const char* value) {
    Put(file);
    char buf[256];
    DWORD n = GetPrivateProfileStringA(section, key, "(default)", buf, sizeof buf, path.c_str());
    std::printf("== %s\nread  [%s] %s: %lu \"%s\"\n", name, section, key, static_cast<unsigned long>(n),
                Escaped(std::string(buf, n)).c_str());
    n = GetPrivateProfileStringA(section, nullptr, "", buf, sizeof buf, path.c_str());
    std::printf("keys  [%s]: \"%s\"\n", section, Escaped(std::string(buf, n)).c_str());
    const BOOL ok = WritePrivateProfileStringA(section, key, value, path.c_str());
    std::printf("write [%s] %s=%s: %s\n", section, key, value ? value : "(delete)", ok ? "ok" : "failed");
    const std::string after = Get();
    std::printf("file  %zu -> %zu bytes: \"%s\"\n", file.size(), after.size(), Escaped(after).c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile-probe <scratch folder>\n");
        return 2;
    }
    path = std::string(argv[1]) + "/probe.ini";
    const char nulfile[] = "[a]\nk=1\0tail\n;c\0d\n[s]\nScreen_x=1\n", nulkey[] = "[s]\nScr\0een_x=5\nScreen_x=6\n";
    const std::string nul(nulfile, sizeof nulfile - 1);
    Case("NUL bytes in a value and a comment", nul, "s", "Screen_x", "7");
    Case("NUL bytes: read the value holding one", nul, "a", "k", "2");
    Case("a key name holding a NUL", std::string(nulkey, sizeof nulkey - 1), "s", "Screen_x", "7");
    Case("CR LF file", "[a]\r\nk=1\r\n[s]\r\nScreen_x=1\r\n", "s", "Screen_x", "7");
    Case("lone CR line ends", "[a]\rk=1\r[s]\rScreen_x=1\r", "s", "Screen_x", "7");
    Case("lone CR: add a key", "[a]\rk=1\r[s]\r\n\n", "s", "Screen_y", "8");
    Case("mixed line ends", "[a]\r\nk=1\n[s]\rScreen_x=1\r\nz=3\n", "s", "Screen_x", "7");
    Case("CR inside a value", "[s]\nScreen_x=1\r2\nz=3\n", "s", "Screen_x", "7");
    Case("a 100 000-byte line", "[a]\nv=" + std::string(100000, 'x') + "\n[s]\nScreen_x=1\n", "s", "Screen_x", "7");
    Case("a 100 000-byte value read", "[s]\nv=" + std::string(100000, 'y') + "\n", "s", "v", "short");
    Case("unknown sections and junk", "junk\n[?]\n=\n[[x]]\nq\n[s]\nScreen_x=1", "s", "Screen_x", "7");
    Case("no final line end, new key", "[x]\r\nk=1\r\n[s]\r\nother=2", "s", "Screen_x", "7");
    Case("new section after no final line end", "[x]\nk=1", "3Dfx Ondrel", "Screen_x", "50");
    Case("trailing blank lines", "[s]\nScreen_x=1\n\n\n", "s", "Screen_y", "2");
    Case("delete a key", "[s]\nScreen_x=1\nScreen_y=2\n", "s", "Screen_x", nullptr);
    Case("blanks around names and values", "[ s ]\n  Screen_x  =  1  \n", "s", "Screen_x", "7");
    return 0;
}
