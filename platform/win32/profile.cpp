// profile.cpp: private-profile (INI) files: GetPrivateProfileIntA,
// GetPrivateProfileStringA, WritePrivateProfileStringA.
//
// The file is read whole on every call and kept as its lines, each with its
// own line end ("\r\n", "\n", a lone "\r", or none on a last line), so a write
// changes only the line it must and every other line comes back byte for byte:
// other sections, unknown keys, comments, blank lines, NUL bytes, long lines,
// mixed line ends. Lines a write adds take the file's first line end ("\r\n",
// as Windows writes them, for a new file and for a file whose first line ends
// in a lone "\r"). Section and key names compare without case over their whole
// length; a key line is "name=value" with blanks around both trimmed, a
// comment line starts with ';'. Reads give values and names up to their first
// NUL byte, as Windows' own functions do (the file keeps the rest).
// Files over 16 MiB and anything that is not a regular file are not settings
// files: reads give the default and writes fail. How the file is read and
// replaced (locks, temporary file, mode, owner, symlinks) is profile_file.cpp's.
#include "profile_file.h"
#include "w32_internal.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string text;  // without its line end
    std::string eol;   // "\r\n", "\n", "\r" or "" (last line without one)
};

struct IniFile {
    std::vector<Line> lines;
    std::string eol = "\r\n";  // line end of lines a write adds
};

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Whole-length comparison without case: a name holding a NUL byte matches no C string.
bool same_name(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// Splits data into lines, each ending at "\r\n", "\n" or a lone "\r".
void split_lines(const std::string& data, IniFile& ini) {
    bool first = true;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find_first_of("\r\n", start);
        Line line;
        if (end == std::string::npos) {
            line.text = data.substr(start);
            start = data.size();
        } else {
            line.text = data.substr(start, end - start);
            std::size_t n = data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1;
            line.eol = data.substr(end, n);
            start = end + n;
            // A lone CR would join a following blank "\n" line into one "\r\n": added lines end in CR LF then.
            if (first) ini.eol = line.eol == "\r" ? "\r\n" : line.eol;
            first = false;
        }
        ini.lines.push_back(std::move(line));
    }
}

// The section name of a "[name]" line.
bool section_of(const Line& line, std::string& name) {
    std::string t = trim(line.text);
    if (t.size() < 2 || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// The key and value of a "key=value" line (not a comment, not a section).
bool key_of(const Line& line, std::string& key, std::string& value) {
    std::string t = trim(line.text);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// Line range of a section's body [begin, end), false when it is not there.
bool find_section(const IniFile& ini, const char* section, std::size_t& begin, std::size_t& end) {
    std::string name;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        if (!section_of(ini.lines[i], name) || !same_name(name, section)) continue;
        begin = i + 1;
        end = begin;
        while (end < ini.lines.size() && !section_of(ini.lines[end], name)) ++end;
        return true;
    }
    return false;
}

// Index of the key's line within [begin, end), or end.
std::size_t find_key(const IniFile& ini, std::size_t begin, std::size_t end, const char* key) {
    std::string k, v;
    for (std::size_t i = begin; i < end; ++i)
        if (key_of(ini.lines[i], k, v) && same_name(k, key)) return i;
    return end;
}

// Inserts a new line before index at; the line before it gets a line end if it had none.
void insert_line(IniFile& ini, std::size_t at, std::string text) {
    if (at > 0 && ini.lines[at - 1].eol.empty()) ini.lines[at - 1].eol = ini.eol;
    ini.lines.insert(ini.lines.begin() + static_cast<long>(at), Line{std::move(text), ini.eol});
}

// Copies a single string up to its first NUL into out (size characters), cut
// to fit; returns the characters copied.
DWORD copy_out(const std::string& s, LPSTR out, DWORD size) {
    const std::size_t length = std::min(s.size(), s.find('\0'));
    std::size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Copies a list of names, each terminated, the list terminated again; when it
// does not fit it is cut and the result is size - 2, as on Windows.
DWORD copy_list(const std::vector<std::string>& names, LPSTR out, DWORD size) {
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::size_t pos = 0;
    for (const std::string& whole : names) {
        const std::string n = whole.substr(0, whole.find('\0'));
        if (pos + n.size() + 1 > size - 1) {
            if (pos < size - 2) std::memcpy(out + pos, n.data(), size - 2 - pos);
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out + pos, n.c_str(), n.size() + 1);
        pos += n.size() + 1;
    }
    out[pos] = '\0';
    return static_cast<DWORD>(pos);
}

// A name or value up to its first line break: it must stay on its line.
std::string one_line(const char* s) { return std::string(s, std::strcspn(s, "\r\n")); }

// The file's bytes again: a lone CR that an insertion or deletion put right
// before a blank "\n" line would read back as one "\r\n", so it is written as
// CR LF instead.
std::string joined(const IniFile& ini) {
    std::string data;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const Line& line = ini.lines[i];
        const bool joins = line.eol == "\r" && i + 1 < ini.lines.size() && ini.lines[i + 1].text.empty() &&
                           !ini.lines[i + 1].eol.empty() && ini.lines[i + 1].eol[0] == '\n';
        data += line.text;
        data += joins ? "\r\n" : line.eol;
    }
    return data;
}

}  // namespace

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
    if (lpReturnedString == nullptr || nSize == 0) return 0;
    std::string def = lpDefault ? lpDefault : "";
    def.erase(def.find_last_not_of(' ') + 1);
    IniFile ini;
    std::string data;
    if (lpFileName != nullptr && w32_profile_read(lpFileName, data) == ProfileRead::Read) split_lines(data, ini);

    std::string name, key, value;
    if (lpAppName == nullptr) {
        std::vector<std::string> sections;
        for (const Line& line : ini.lines)
            if (section_of(line, name)) sections.push_back(name);
        return copy_list(sections, lpReturnedString, nSize);
    }
    std::size_t begin = 0, end = 0;
    bool found = find_section(ini, lpAppName, begin, end);
    if (lpKeyName == nullptr) {
        std::vector<std::string> keys;
        for (std::size_t i = begin; found && i < end; ++i)
            if (key_of(ini.lines[i], key, value)) keys.push_back(key);
        return copy_list(keys, lpReturnedString, nSize);
    }
    if (found) {
        std::size_t at = find_key(ini, begin, end, lpKeyName);
        if (at != end && key_of(ini.lines[at], key, value)) return copy_out(value, lpReturnedString, nSize);
    }
    return copy_out(def, lpReturnedString, nSize);
}

// A missing key or an empty value gives the default; otherwise the value's
// leading integer (decimal, or hexadecimal after "0x"), negative ones included,
// wrapping as a 32-bit number does; text that is no number gives 0.
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    char buf[64];
    if (lpAppName == nullptr || lpKeyName == nullptr ||
        GetPrivateProfileStringA(lpAppName, lpKeyName, "", buf, sizeof buf, lpFileName) == 0)
        return static_cast<UINT>(nDefault);
    const char* p = buf;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    UINT base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    UINT value = 0;
    for (;; ++p) {
        UINT digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<UINT>(*p - '0');
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = static_cast<UINT>(*p - 'a' + 10);
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = static_cast<UINT>(*p - 'A' + 10);
        else
            break;
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

// A null key deletes the section, a null string deletes the key. A new key
// goes after the section's last non-blank line, a new section at the end.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
    if (lpAppName == nullptr || lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string section = one_line(lpAppName), keyname = lpKeyName ? one_line(lpKeyName) : std::string(),
                      text = lpString ? one_line(lpString) : std::string();
    auto edit = [&](ProfileRead found, std::string& data) {
        if (found == ProfileRead::Refused) {
            SetLastError(ERROR_ACCESS_DENIED);
            return ProfileEdit::Fail;
        }
        IniFile ini;
        split_lines(data, ini);
        std::size_t begin = 0, end = 0;
        const bool have = find_section(ini, section.c_str(), begin, end);
        if (lpKeyName == nullptr) {
            if (!have) return ProfileEdit::Keep;
            ini.lines.erase(ini.lines.begin() + static_cast<long>(begin - 1),
                            ini.lines.begin() + static_cast<long>(end));
        } else if (have) {
            const std::size_t at = find_key(ini, begin, end, keyname.c_str());
            if (at != end) {
                std::string key, value;
                key_of(ini.lines[at], key, value);
                if (lpString == nullptr)
                    ini.lines.erase(ini.lines.begin() + static_cast<long>(at));
                else
                    ini.lines[at].text = key + "=" + text;
            } else if (lpString != nullptr) {
                std::size_t last = end;
                while (last > begin && trim(ini.lines[last - 1].text).empty()) --last;
                insert_line(ini, last, keyname + "=" + text);
            } else {
                return ProfileEdit::Keep;
            }
        } else {
            if (lpString == nullptr) return ProfileEdit::Keep;
            insert_line(ini, ini.lines.size(), "[" + section + "]");
            insert_line(ini, ini.lines.size(), keyname + "=" + text);
        }
        data = joined(ini);
        return ProfileEdit::Replace;
    };
    return w32_profile_update(lpFileName, edit) ? TRUE : FALSE;
}

}  // extern "C"
