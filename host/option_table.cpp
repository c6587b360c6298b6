// option_table.cpp: the table of vishost's options: each one's name, value,
// help paragraph and the check that stores it in HostOptions. Numbers are
// checked whole; a value out of range is refused, never clamped.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "options.h"

namespace {

// Turns the text of each option into fields of HostOptions through one table, kOptions, whose rows
// pair a name and its help with a check function. The parser calls a row's check with the value,
// and the check hands it to one of the small parsers here, which return false for text they do not
// take. A failed check leaves the wording of the error to the row's `needs` text, except for the
// path options, which write their own. The number parsers build on each other: Whole adds a lower
// bound to ParseUnsigned, and ParseKey, ParseMetrics and ParseSize use Whole.
bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    // strtoull accepts a minus sign and wraps the result, so "-1" would become the largest 64-bit
    // number; a leading sign is therefore refused before the conversion.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    char* end = nullptr;
    // Base 0 picks the base from the prefix: "0x1B" is read as 27, "27" as 27, and a leading 0
    // means octal, so "010" is 8.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // `end` stops at the first character that is no digit, so "10x" fails because *end is 'x', not
    // the terminator. `out` is written only after every test has passed.
    if (errno != 0 || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

// A whole number from `min` to `max` into `out`.
template <typename T>
bool Whole(const std::string& text, std::uint64_t min, std::uint64_t max, T& out) {
    // `v` has no value until ParseUnsigned succeeds; the || below keeps it from being read after a
    // failure.
    std::uint64_t v;
    if (!ParseUnsigned(text, max, v) || v < min) return false;
    // The cast loses nothing as long as the caller's `max` fits in T, so a new option must choose
    // its limit with the type of its field in mind.
    out = static_cast<T>(v);
    return true;
}

// A virtual key: a number (decimal or 0x hex), a letter or digit, or a name.
bool ParseKey(const std::string& text, unsigned& vk) {
    // Names are stored in lower case because the lookup compares them with a lower-cased copy of
    // the text; a new entry in capitals would not be found.
    struct Named {
        const char* name;
        unsigned vk;
    } static const names[] = {{"esc", 0x1B},   {"escape", 0x1B}, {"space", 0x20}, {"return", 0x0D},
                              {"enter", 0x0D}, {"left", 0x25},   {"up", 0x26},    {"right", 0x27},
                              {"down", 0x28},  {"tab", 0x09},    {"back", 0x08}};
    std::string lower = text;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const Named& n : names)
        if (lower == n.name) {
            vk = n.vk;
            return true;
        }
    // Names are tried before single letters, and letters before numbers. The size test keeps
    // longer words out of this branch, so an unknown name falls through to the number parser and
    // is refused there.
    if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        // The virtual-key code of a letter is its upper-case ASCII code, so both "q" and "Q" give
        // 0x51.
        vk = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(text[0])));
        return true;
    }
    // Virtual keys run from 1 to 0xFE: "0x70" gives 112, while 0 and 255 are refused.
    return Whole(text, 1, 0xFE, vk);
}

// Signed decimal numbers within the 16-bit range, used for window coordinates and sizes. Unlike
// ParseUnsigned it takes a sign and reads base 10 only, so "0x10" stops at the 'x' and fails.
bool ParseInt(const std::string& text, int& out) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The test for empty text is needed: strtol returns 0 for it with `end` on the terminator,
    // which would otherwise pass as a valid 0.
    if (text.empty() || errno != 0 || *end != '\0' || v < -32768 || v > 32767) return false;
    out = static_cast<int>(v);
    return true;
}

// "FRAME:REST": the frame number and the text after the colon.
bool SplitFrame(const std::string& text, std::uint64_t& frame, std::string& rest) {
    // The split is at the first colon, so the rest may hold more of them: "120:a:b.png" gives
    // frame 120 and "a:b.png". An empty rest is accepted here and left to the caller's own check.
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || !ParseUnsigned(text.substr(0, colon), UINT64_MAX, frame)) return false;
    rest = text.substr(colon + 1);
    return true;
}

// Zero is refused because a duration of 0 in HostOptions means that none was given. --start
// handles the text "0" itself before it calls this.
bool ParseSeconds(const std::string& text, double& out) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Written as !(v > 0.0) rather than v <= 0.0 so that "nan", which strtod accepts, is refused
    // too; "inf" fails the upper limit of 1e6.
    if (text.empty() || errno != 0 || *end != '\0' || !(v > 0.0) || v > 1e6) return false;
    out = v;
    return true;
}

// True for a path with a file name before the extension, in either case: "a.PNG" passes, while
// ".png" is too short and "out/.png" has a slash right before the extension.
bool EndsWithPng(const std::string& path) {
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" && path[path.size() - 5] != '/';
}

// Reads exactly three numbers in the order border, caption, tool-window caption. "4,20,16" is cut
// at the commas at 1 and 4 into 4, 20 and 16. Fields read before a bad one keep their new values,
// so the result counts only when this returns true.
bool ParseMetrics(const std::string& text, HostOptions& o) {
    int* fields[] = {&o.border, &o.caption, &o.toolcaption};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t comma = text.find(',', start);
        // The first two numbers must be followed by a comma and the third must not, which refuses
        // both "4,20" and "4,20,16,8".
        if ((i < 2) != (comma != std::string::npos)) return false;
        if (!Whole(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 0, 200,
                   *fields[i]))
            return false;
        // After the third number `comma` is npos and this wraps to 0, but the loop ends before
        // `start` is used again.
        start = comma + 1;
    }
    return true;
}

// "8M", "2500k" or plain bits per second, from 100k to 500M.
bool ParseBitrate(const std::string& text, std::uint64_t& out) {
    std::string digits = text;
    std::uint64_t unit = 1;
    // The suffix sets the multiplier and is then cut off, so "2500k" becomes 2500 x 1000 = 2500000
    // and "3.75M" becomes 3750000. A lone "M" leaves no digits and is refused below.
    if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'K')) unit = 1000;
    if (!digits.empty() && (digits.back() == 'm' || digits.back() == 'M')) unit = 1000000;
    if (unit != 1) digits.pop_back();
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    // The limits apply to the rate after the unit, so "0.05M" (50000) is refused although "100k"
    // passes. The negated comparison also turns away "nan".
    if (digits.empty() || errno != 0 || *end != '\0' || !(v * unit >= 100e3) || v * unit > 500e6) return false;
    // Adding 0.5 before the cast rounds to the nearest whole bit per second, since a decimal such
    // as 3.3 is not exact in binary and could land just below the intended number.
    out = static_cast<std::uint64_t>(v * unit + 0.5);
    return true;
}

// "A<sep>B": two numbers, each from `min` to 32767.
bool ParsePair(const std::string& text, char sep, int min, int& a, int& b) {
    // Only the first separator splits the text; a second one ends up in B, where ParseInt refuses
    // it. `a` may already be changed when B turns out to be bad.
    std::size_t at = text.find(sep);
    return at != std::string::npos && ParseInt(text.substr(0, at), a) && ParseInt(text.substr(at + 1), b) &&
           a >= min && b >= min;
}

// "WxH", both even, from 32x32 to 7680x4320.
bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // Both numbers go into locals first, so `width` and `height` change only together and only
    // when the whole text is valid: "1920x1081" leaves both as they were.
    int w = 0, h = 0;
    if (!Whole(text.substr(0, x), 32, 7680, w) || !Whole(text.substr(x + 1), 32, 4320, h) || w % 2 || h % 2)
        return false;
    width = w;
    height = h;
    return true;
}

// The list offered as the choices of --fit, ended by null. The check in the --fit row compares the
// words on its own, so a new mode has to be added in both places.
const char* const kFitModes[] = {"pad", "crop", nullptr};

// A path option's value: anything but empty.
bool Path(const char* name, const std::string& value, std::string& field, std::string& error) {
    // An empty path has to be an error, because an empty field in HostOptions means that the
    // option was not given. Setting `error` here replaces the "needs ..." message, so the path
    // rows carry no `needs` text.
    if (value.empty()) {
        error = std::string(name) + " needs a path";
        return false;
    }
    field = value;
    return true;
}

// Returns true so that it can close a check: in Whole(...) && Set(s.o.fpsgiven) the flag is raised
// only once the value has been accepted.
bool Set(bool& field) {
    field = true;
    return true;
}

using S = OptionState;
using V = const std::string&;
using E = std::string&;
// Short names for the two argument kinds used by nearly every row; --capture, whose value is
// optional, spells out its kind.
constexpr OptionArg kFlag = OptionArg::None;
constexpr OptionArg kValue = OptionArg::Required;

}  // namespace

// The null at the end stops the loop in the --video-preset check. The names are repeated in that
// row's help and `needs` texts, which must be kept in step with this list.
const char* const kVideoPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                     "medium",    "slow",      "slower",   "veryslow", nullptr};

// Rows stand in the order --help shows them, and a row with a section text opens a new group. A
// row may leave `needs` null only if its check cannot fail or sets `error` itself, because the
// parser otherwise appends `needs` to a string. The checks are lambdas without captures, as they
// must convert to plain function pointers.
const OptionSpec kOptions[] = {
    {"--audio", nullptr, kValue, "FILE", OptionValue::File, nullptr, "What to play:",
     "song to play: WAV, FLAC, Ogg, MP3, and through ffmpeg AAC/M4A, Opus, XM and more (or give it as an argument; "
     "a folder plays every song in it and its subfolders, in natural order)",
     [](S& s, V v, E e) { return Path("--audio", v, s.o.audio, e); }, nullptr},
    {"--duration", nullptr, kValue, "SECONDS", OptionValue::Seconds, nullptr, nullptr,
     "play this long (each song; default: the whole song)",
     [](S& s, V v, E) { return ParseSeconds(v, s.o.duration); }, "seconds above 0 (such as 10 or 2.5)"},
    {"--start", nullptr, kValue, "SECONDS", OptionValue::Seconds, nullptr, nullptr,
     "start this far into the song",
     [](S& s, V v, E) { return v == "0" || ParseSeconds(v, s.o.start); }, "seconds from 0 (such as 30 or 62.5)"},
    {"--frames", nullptr, kValue, "N", OptionValue::Number, nullptr, nullptr,
     "stop after N frames (default: the whole song)",
     [](S& s, V v, E) { return Whole(v, 1, UINT64_MAX, s.o.frames); }, "a frame count above 0"},
    {"--shuffle", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "play the songs (and the songs of the folders given) in a random order",
     [](S& s, V, E) { return Set(s.o.shuffle); }, nullptr},
    {"--repeat", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "play the list over and over: after the last song the first comes again",
     [](S& s, V, E) { return Set(s.o.repeat); }, nullptr},
    {"--capture", nullptr, OptionArg::Optional, "SOURCE", OptionValue::Text, nullptr, nullptr,
     "visualise what the desktop plays (the default output's monitor) or SOURCE (a microphone, a line input, "
     "any name --list-sources gives), through PulseAudio or PipeWire's PulseAudio server; offline it records in "
     "real time, for --duration or until Ctrl+C",
     [](S& s, V v, E) {
         // Without a SOURCE the value arrives empty and is stored as such, which stands for the
         // default output's monitor; the separate flag is what tells that capturing was asked for.
         s.o.capturesource = v;
         return Set(s.o.capture);
     },
     nullptr},
    {"--list-sources", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "list the sound server's sources and stop", [](S& s, V, E) { return Set(s.o.listsources); }, nullptr},

    {"--window", nullptr, kFlag, nullptr, OptionValue::None, nullptr,
     "Where the pictures go (default: a window when a display is present, else --headless):",
     "a window with sound; F11 or Alt+Enter toggles full screen, F1 lists the keys, F shows the frame rate, F12 "
     "saves a screenshot; other keys go to the plug-in (Escape stops it), which hands Winamp's keys back: z/b "
     "previous/next song, x play, c pause, v stop, left/right seek 5 s, up/down volume",
     [](S& s, V, E) { return Set(s.window); }, nullptr},
    {"--no-osd", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "no on-screen display in the window: without it the song's title shows for a few seconds when a song "
     "starts, and volume, pause, seek and song changes briefly (over the picture, never recorded)",
     [](S& s, V, E) { return Set(s.o.noosd); }, nullptr},
    {"--headless", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "no window and no sound: frames on Winamp's clock of delayMs per frame",
     [](S& s, V, E) { return Set(s.headless); }, nullptr},
    {"--window-size", nullptr, kValue, "WxH", OptionValue::Text, nullptr, nullptr,
     "the window's size in pixels (default: the picture's size, or twice it on a large screen); the settings "
     "file remembers the last one",
     [](S& s, V v, E) { return ParsePair(v, 'x', 64, s.o.window.width, s.o.window.height); },
     "WIDTHxHEIGHT, each at least 64 (such as 1280x960)"},
    {"--window-position", nullptr, kValue, "X,Y", OptionValue::Text, nullptr, nullptr,
     "the window's top-left corner on the screen (default: centred); the settings file remembers the last one",
     [](S& s, V v, E) { return ParsePair(v, ',', -32768, s.o.window.x, s.o.window.y) && Set(s.o.window.positioned); },
     "X,Y (such as 100,80)"},
    {"--output", nullptr, kValue, "PATH", OptionValue::Output, nullptr, nullptr,
     "render offline, as fast as possible, to PNG frames (a folder, or a pattern like out/frame-%05d.png), a Y4M "
     "stream (.y4m) or a video with sound through ffmpeg (.mp4, .mkv, .webm, .mov, .m4v, .avi), in a folder that "
     "exists; - writes Y4M to standard output, a named pipe is written as a stream in place, and an rtmp://, "
     "srt:// or udp:// URL gets H.264 and AAC in real time",
     [](S& s, V v, E e) { return Path("--output", v, s.o.output, e); }, nullptr},
    {"--still", nullptr, kValue, "FRAME:PNG", OptionValue::Text, nullptr, nullptr,
     "write frame FRAME (counted from 0) as a PNG picture; renders offline; may be given more than once",
     [](S& s, V v, E) {
         // The request is built in a local and added only when both the frame and the path are
         // valid, so a refused value leaves no half-filled entry. Repeated options add up instead
         // of replacing each other.
         StillRequest still{0, ""};
         if (!SplitFrame(v, still.frame, still.path) || !EndsWithPng(still.path)) return false;
         s.o.stills.push_back(still);
         return true;
     },
     "FRAME:PATH.png"},
    {"--keep-going", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "render on past a decoding error or an early end of the song's data (the rest is silence); without it the "
     "render stops there, with what was rendered complete",
     [](S& s, V, E) { return Set(s.o.keepgoing); }, nullptr},
    {"--fps", nullptr, kValue, "N", OptionValue::Number, nullptr, nullptr,
     "the frame rate: offline (default 60), and in the window (default: the display's refresh rate, with vsync)",
     [](S& s, V v, E) { return Whole(v, 1, 1000, s.o.fps) && Set(s.o.fpsgiven); }, "a frame rate from 1 to 1000"},
    {"--winamp-pacing", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "the window waits the plug-in's delayMs after each frame, as Winamp does (about 40 frames per second for "
     "vis_ondrel), instead of keeping the display's rate",
     [](S& s, V, E) { return Set(s.o.winamppacing); }, nullptr},
    {"--video-preset", nullptr, kValue, "NAME", OptionValue::Choice, kVideoPresets, nullptr,
     "the encoder's speed for a video: ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, "
     "veryslow (default: superfast for H.264, veryfast for VP9)",
     [](S& s, V v, E) {
         // The comparison is exact, so "Fast" is refused.
         for (const char* const* p = kVideoPresets; *p; ++p)
             if (v == *p) {
                 s.o.videopreset = v;
                 return true;
             }
         return false;
     },
     "one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow"},
    {"--crf", nullptr, kValue, "N", OptionValue::Number, nullptr, nullptr,
     "the video's constant quality, lower is better: 0-51 for H.264 (default 23), 0-63 for VP9 (default 32); "
     "given alone, the rate is not capped",
     [](S& s, V v, E) { return Whole(v, 0, 63, s.o.crf); }, "a quality from 0 to 63 (0-51 for H.264)"},
    {"--bitrate", nullptr, kValue, "RATE", OptionValue::Text, nullptr, nullptr,
     "the video's rate at most, in bits per second, with k or M (such as 8M or 2500k); default: the upload "
     "sites' recommended rate for the picture's height and frame rate (at 60 fps 3.75M for 480 lines, 7.5M for "
     "720, 12M for 1080, 60M for 2160)",
     [](S& s, V v, E) { return ParseBitrate(v, s.o.bitrate); }, "a rate from 100k to 500M (such as 8M or 2500k)"},
    {"--threads", nullptr, kValue, "N", OptionValue::Number, nullptr, nullptr,
     "the software board's drawing threads, 1 to 64 (default: GH_THREADS, or the machine's hardware threads, at "
     "most 16)",
     [](S& s, V v, E) { return Whole(v, 1, 64, s.o.threads); }, "a thread count from 1 to 64"},
    {"--scale", nullptr, kValue, "K", OptionValue::Number, nullptr, nullptr,
     "the board's internal resolution: the picture, the window and every output K times wider and higher, 1 to 4 "
     "(default: GH_SCALE, or 1; --scale 3 gives 1920 x 1440)",
     [](S& s, V v, E) { return Whole(v, 1, 4, s.o.scale); }, "a scale from 1 to 4"},

    {"--size", nullptr, kValue, "WxH", OptionValue::Text, nullptr, nullptr,
     "the frame of the video, the PNG frames and the window, such as 1920x1080, 1280x720 or 3840x2160: the "
     "board renders at the scale that covers it (unless --scale is given) and the 4:3 picture is fitted into "
     "it as --fit says",
     [](S& s, V v, E) { return ParseSize(v, s.o.width, s.o.height); },
     "WIDTHxHEIGHT in even numbers from 32x32 to 7680x4320 (such as 1920x1080)"},
    {"--fit", nullptr, kValue, "HOW", OptionValue::Choice, kFitModes, nullptr,
     "how the picture fits a --size of another shape: pad (the whole picture between black bars, the default) "
     "or crop (the picture fills the frame, its top and bottom cut off)",
     [](S& s, V v, E) {
         // Assigned in both cases, so the last --fit wins: "--fit crop --fit pad" ends with
         // padding.
         s.o.crop = v == "crop";
         return v == "crop" || v == "pad";
     },
     "pad or crop"},

    {"--plugin", nullptr, kValue, "PATH", OptionValue::File, nullptr, "The plug-in:",
     "plug-in to load (default: vis_ondrel.so beside vishost, or installed in ../lib/vis_ondrel)",
     [](S& s, V v, E e) { return Path("--plugin", v, s.o.plugin, e); }, nullptr},
    {"--module", nullptr, kValue, "N", OptionValue::Number, nullptr, nullptr, "module to run (default 0)",
     [](S& s, V v, E) { return Whole(v, 0, 1000000, s.o.module); }, "a module number"},
    {"--list", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr, "list the plug-in's modules and stop",
     [](S& s, V, E) { return Set(s.o.list); }, nullptr},
    {"--config", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr, "call the module's Config and stop",
     [](S& s, V, E) { return Set(s.o.config); }, nullptr},

    {"--no-delay", nullptr, kFlag, nullptr, OptionValue::None, nullptr, "Scripted input and testing:",
     "headless: do not wait the module's delayMs between frames", [](S& s, V, E) { return Set(s.o.nodelay); },
     nullptr},
    {"--key-at", nullptr, kValue, "FRAME:KEY", OptionValue::Text, nullptr, nullptr,
     "press and release KEY in the plug-in's window before frame FRAME (KEY: esc, space, a letter, or a "
     "virtual-key number); may be given more than once",
     [](S& s, V v, E) {
         // For a key only the frame and `vk` are filled in; the coordinates stay 0.
         UserEvent e{UserEvent::Key, 0, 0, 0, 0};
         std::string rest;
         if (!SplitFrame(v, e.frame, rest) || !ParseKey(rest, e.vk)) return false;
         s.o.events.push_back(e);
         return true;
     },
     "FRAME:KEY"},
    {"--move-at", nullptr, kValue, "FRAME:X,Y", OptionValue::Text, nullptr, nullptr,
     "move the plug-in's window to X,Y before frame FRAME",
     [](S& s, V v, E) {
         UserEvent e{UserEvent::Move, 0, 0, 0, 0};
         std::string rest;
         std::size_t comma;
         // The order matters: SplitFrame fills `rest`, the search in it sets `comma`, and only
         // then are the two halves cut. "30:100,-20" gives frame 30, x 100 and y -20.
         if (!SplitFrame(v, e.frame, rest) || (comma = rest.find(',')) == std::string::npos ||
             !ParseInt(rest.substr(0, comma), e.x) || !ParseInt(rest.substr(comma + 1), e.y))
             return false;
         // Key and move events share this list in the order they were typed; ParseOptions sorts it
         // by frame afterwards.
         s.o.events.push_back(e);
         return true;
     },
     "FRAME:X,Y"},
    {"--frame-metrics", nullptr, kValue, "B,C,T", OptionValue::Text, nullptr, nullptr,
     "window frame: border, caption, tool-window caption",
     [](S& s, V v, E) { return ParseMetrics(v, s.o) && Set(s.o.framemetrics); },
     "BORDER,CAPTION,TOOLCAPTION (0..200)"},
    {"--vis-dump", nullptr, kValue, "FILE", OptionValue::Output, nullptr, nullptr,
     "record the spectrum and waveform bytes handed to the plug-in, frame by frame (format: host/vis_dump.h)",
     [](S& s, V v, E e) { return Path("--vis-dump", v, s.o.visdump, e); }, nullptr},

    {"--settings", nullptr, kValue, "FILE", OptionValue::File, nullptr, "Defaults:",
     "read the defaults from FILE instead of $XDG_CONFIG_HOME/vishost/config (~/.config/vishost/config): lines "
     "of key = value named by the long options (fps, crf, bitrate, video-preset, threads, scale, plugin, module, "
     "capture for --capture's source, window-size, window-position), # for comments; the command line overrides "
     "them, and a window run remembers its size and position there",
     [](S& s, V v, E e) { return Path("--settings", v, s.o.settings, e); }, nullptr},

    {"--quiet", nullptr, kFlag, nullptr, OptionValue::None, nullptr, "Messages:", "print errors only",
     [](S& s, V, E) { return Set(s.quiet); }, nullptr},
    {"--verbose", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr,
     "also print the run report (plug-in, modules, frames, how the run ended), the sound library's messages and "
     "the plug-in's engine log (damaged data files) on stderr",
     [](S& s, V, E) { return Set(s.verbose); }, nullptr},
    {"--help", "-h", kFlag, nullptr, OptionValue::None, nullptr, nullptr, "show this text",
     [](S& s, V, E) {
         // Succeeding with `stop` set ends the reading at this argument: a mistake after --help
         // goes unnoticed, while one before it has already been reported.
         s.stop = ParseResult::Help;
         return true;
     },
     nullptr},
    {"--version", nullptr, kFlag, nullptr, OptionValue::None, nullptr, nullptr, "show the version",
     [](S& s, V, E) {
         // Ends the reading in the same way as --help, so whichever of the two comes first decides
         // the result.
         s.stop = ParseResult::Version;
         return true;
     },
     nullptr},
};

// Counted here because the header declares the array without a size, and there is no closing null
// row to stop at.
const std::size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];
