// config_file.cpp: reads vishost's defaults file into long options placed
// before the command line, and writes the window's last place back into it.
// Each line is judged on its own by the option table's own checks, so a
// value means the same in the file as on the command line.
#include "config_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that is not a settings file at all (a picture named by mistake) is
// told in a few lines, not one a line.
constexpr std::size_t kMaxWarnings = 10;

// The options that make sense as standing defaults. Actions (--list,
// --help), what one run is about (songs, outputs, stills, scripted keys) and
// the switches that pick a mode stay on the command line.
const char* const kDefaultKeys[] = {"fps",    "crf",         "bitrate",         "video-preset", "threads", "scale",
                                    "plugin", "window-size", "window-position", "module",       "capture"};

std::string Trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// A value without its quotes (a quoted value is kept whole) or without the
// comment that a '#' after a space starts.
std::string Unquote(const std::string& value) {
    std::size_t close = value.rfind('"');
    if (!value.empty() && value.front() == '"' && close > 0) return value.substr(1, close - 1);
    for (std::size_t at = value.find('#'); at != std::string::npos; at = value.find('#', at + 1))
        if (at > 0 && (value[at - 1] == ' ' || value[at - 1] == '\t')) return Trim(value.substr(0, at));
    return value;
}

bool IsDefaultKey(const std::string& key) {
    for (const char* k : kDefaultKeys)
        if (key == k) return true;
    return false;
}

bool IsOption(const std::string& key) {
    for (std::size_t i = 0; i < kOptionCount; ++i)
        if ("--" + key == kOptions[i].name) return true;
    return false;
}

// The key of a "key = value" line, or empty for comments, blanks and lines
// without '='.
std::string KeyOf(const std::string& line) {
    std::string text = Trim(line);
    std::size_t eq = text.find('=');
    if (text.empty() || text[0] == '#' || eq == std::string::npos) return "";
    return Trim(text.substr(0, eq));
}

// Why the line `key = value` cannot be a default, or empty when it can.
std::string Judge(const std::string& key, const std::string& value) {
    if (key.empty()) return "a line needs a key before its '='";
    if (!IsOption(key))
        return "unknown key \"" + key + "\" (keys are vishost's long options without the dashes, see --help)";
    if (!IsDefaultKey(key)) return "\"" + key + "\" is not a default: give --" + key + " on the command line";
    if (value.empty()) return "\"" + key + "\" needs a value";
    if (key == "capture") return "";
    HostOptions scratch;
    std::string arg = "--" + key + "=" + value, error;
    char program[] = "vishost";
    char* argv[] = {program, arg.data(), nullptr};
    return ParseOptions(2, argv, scratch, error) == ParseResult::Error ? error : "";
}

// The file's text; on failure the reason and errno's value for it.
bool ReadText(const std::string& path, std::string& text, std::string& error, int& code) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        code = errno;
        error = std::strerror(code);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Makes the folders of `path` that are missing.
void MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

}  // namespace

ConfigDefaults ParseConfigText(const std::string& text, const std::string& path) {
    ConfigDefaults defaults;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos) {
            defaults.warnings.push_back(path + ":" + std::to_string(number) + ": expected key = value, not \"" +
                                        trimmed + "\"; line ignored");
            continue;
        }
        std::string key = Trim(trimmed.substr(0, eq)), value = Trim(trimmed.substr(eq + 1));
        value = Unquote(value);
        std::string why = Judge(key, value);
        if (!why.empty()) {
            defaults.warnings.push_back(path + ":" + std::to_string(number) + ": " + why + "; line ignored");
        } else if (key == "capture") {
            defaults.capturesource = value;
        } else {
            defaults.args.push_back("--" + key + "=" + value);
        }
    }
    if (defaults.warnings.size() > kMaxWarnings) {
        const std::size_t more = defaults.warnings.size() - kMaxWarnings;
        defaults.warnings.resize(kMaxWarnings);
        defaults.warnings.push_back(path + ": " + std::to_string(more) + " more lines ignored");
    }
    return defaults;
}

std::string DefaultConfigPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vishost/config";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/vishost/config";
    return "";
}

bool ReadConfigDefaults(int argc, char** argv, std::string& path, ConfigDefaults& defaults, std::string& error) {
    path.clear();
    bool named = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
            path = argv[++i];
            named = true;
        } else if (std::strncmp(argv[i], "--settings=", 11) == 0) {
            path = argv[i] + 11;
            named = true;
        }
    }
    if (!named) path = DefaultConfigPath();
    defaults = ConfigDefaults{};
    if (path.empty()) return true;
    std::string text, why;
    int code = 0;
    if (!ReadText(path, text, why, code)) {
        if (!named && code == ENOENT) return true;  // no defaults written yet
        error = "cannot read the settings file " + path + ": " + why;
        return false;
    }
    defaults = ParseConfigText(text, path);
    return true;
}

void ApplyConfigAfterParse(const ConfigDefaults& defaults, HostOptions& options) {
    if (options.capture && options.capturesource.empty()) options.capturesource = defaults.capturesource;
}

bool SaveWindowPlace(const std::string& given, const WindowPlace& place, std::string& error) {
    // A link (a settings file kept with one's dotfiles) is written where it points.
    std::error_code ec;
    std::string path = given;
    if (std::filesystem::is_symlink(given, ec)) {
        std::filesystem::path target = std::filesystem::weakly_canonical(given, ec);
        if (!ec) path = target.string();
    }
    struct stat old;
    const bool exists = stat(path.c_str(), &old) == 0;
    // One the user may not write, or has made read-only, is left as it is.
    if (exists && (access(path.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) return true;
    std::string text, why;
    int code = 0;
    if (!ReadText(path, text, why, code) && code != ENOENT) {
        error = "cannot read the settings file " + path + ": " + why;
        return false;
    }
    const std::string size = "window-size = " + std::to_string(place.width) + "x" + std::to_string(place.height);
    const std::string position = "window-position = " + std::to_string(place.x) + "," + std::to_string(place.y);
    std::ostringstream out;
    bool sized = false, positioned = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string key = KeyOf(line);
        if (key == "window-size" || (key == "window-position" && place.positioned)) {
            bool& done = key == "window-size" ? sized : positioned;
            if (!done) out << (key == "window-size" ? size : position) << '\n';
            done = true;
        } else {
            out << line << '\n';
        }
    }
    if (!sized) out << size << '\n';
    if (place.positioned && !positioned) out << position << '\n';
    if (exists && out.str() == text) return true;
    MakeParents(path);
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        file.close();
        if (file && exists) chmod(temporary.c_str(), old.st_mode & 07777);
        if (!file) {
            error = "cannot write the settings file " + temporary + ": " + std::strerror(errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace the settings file " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
