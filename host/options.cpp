// options.cpp: parses vishost's command line (long options as --name VALUE or
// --name=VALUE, "--" ending the options, positional audio files) into
// HostOptions. Numbers are checked whole; anything unknown, malformed or
// contradictory is an error with a one-line reason, never a guess.
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the whole text as one number of at most max and writes out only on success. Base 0 lets
// the prefix choose the notation: "0x10" is 16, and a leading 0 means octal, so "010" is 8.
bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    // strtoull accepts a sign and would turn "-1" into the largest value instead of failing, so
    // signs are refused first.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull reports overflow through errno and never clears it, so a value left by an earlier
    // call would look like a failure here.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // end stops at the first character that is not part of the number: "12x" leaves it at the x
    // and is refused.
    if (errno != 0 || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

// A virtual key: a number (decimal or 0x hex), a letter or digit, or a name.
bool ParseKey(const std::string& text, unsigned& vk) {
    struct Named {
        const char* name;
        unsigned vk;
    } static const names[] = {{"esc", 0x1B},   {"escape", 0x1B}, {"space", 0x20}, {"return", 0x0D},
                              {"enter", 0x0D}, {"left", 0x25},   {"up", 0x26},    {"right", 0x27},
                              {"down", 0x28},  {"tab", 0x09},    {"back", 0x08}};
    // Only the copy is lowered, so "ESC" and "Esc" match the table while the original text stays
    // for the tests below.
    std::string lower = text;
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const Named& n : names)
        if (lower == n.name) {
            vk = n.vk;
            return true;
        }
    // A letter gives the code of its capital, so "a" and "A" are both 65. This comes before the
    // number parser, which would refuse a letter.
    if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        vk = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(text[0])));
        return true;
    }
    std::uint64_t v;
    // Key codes run from 1 to 0xFE: "0x70" gives 112, while 0 and 255 are refused.
    if (!ParseUnsigned(text, 0xFE, v) || v == 0) return false;
    vk = static_cast<unsigned>(v);
    return true;
}

// Signed counterpart of ParseUnsigned for window positions, always decimal and limited to the
// 16-bit range -32768 to 32767. out is written only on success.
bool ParseInt(const std::string& text, int& out) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The empty test is needed because strtol returns 0 for an empty text with end already at the
    // terminator, which would otherwise pass as a valid 0.
    if (text.empty() || errno != 0 || *end != '\0' || v < -32768 || v > 32767) return false;
    out = static_cast<int>(v);
    return true;
}

// "FRAME:REST": the frame number and the text after the colon.
bool SplitFrame(const std::string& text, std::uint64_t& frame, std::string& rest) {
    // Splits at the first colon, so the rest may hold more of them: "300:a:b.png" gives frame 300
    // and "a:b.png". An empty frame number fails in ParseUnsigned; an empty rest is left for the
    // caller to judge.
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || !ParseUnsigned(text.substr(0, colon), UINT64_MAX, frame)) return false;
    rest = text.substr(colon + 1);
    return true;
}

// Accepts fractions and exponents, such as "2.5" or "1e3", above 0 and up to a million seconds.
// Zero is refused because a duration of 0 in HostOptions means the whole song.
bool ParseSeconds(const std::string& text, double& out) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Written as !(v > 0.0) rather than v <= 0.0 so that "nan", which strtod accepts, fails too;
    // "inf" fails at the upper limit.
    if (text.empty() || errno != 0 || *end != '\0' || !(v > 0.0) || v > 1e6) return false;
    out = v;
    return true;
}

// Wants a file name before the extension, in either case: "a.PNG" passes, while ".png" is too
// short and "out/.png" has a slash where the name should end. The length test also keeps the index
// size - 5 valid.
bool EndsWithPng(const std::string& path) {
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" && path[path.size() - 5] != '/';
}

// Reads exactly three numbers from 0 to 200 in the order border, caption, toolcaption. Each is
// stored as soon as it is read, so a failure at a later one leaves the earlier fields changed;
// ParseOptions then ends with an error.
bool ParseMetrics(const std::string& text, HostOptions& o) {
    int* fields[] = {&o.border, &o.caption, &o.toolcaption};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t comma = text.find(',', start);
        // The first two numbers must be followed by a comma and the third must not: "4,20" fails
        // at the second number, "4,20,16,1" at the third.
        if ((i < 2) != (comma != std::string::npos)) return false;
        std::uint64_t v;
        if (!ParseUnsigned(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 200, v))
            return false;
        *fields[i] = static_cast<int>(v);
        // After the third number comma is npos and this wraps to 0, which does no harm because the
        // loop ends there.
        start = comma + 1;
    }
    return true;
}

}  // namespace

// ParseOptions walks this list up to the nullptr, so the terminator must stay last. The same names
// are spelled out in UsageText and in the --video-preset error message; a change here has to be
// made there too.
const char* const kVideoPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                     "medium",    "slow",      "slower",   "veryslow", nullptr};

// One string literal joined from its pieces, so the caller must not free it. Its defaults and
// ranges are plain text, not taken from the code: a limit changed in ParseOptions or a default
// changed in HostOptions must be changed here by hand.
const char* UsageText() {
    return "Usage: vishost [options] [AUDIO-FILE | FOLDER]...\n"
           "Plays a song into a Winamp visualisation plug-in and shows or records its\n"
           "pictures. The plug-in is driven as Winamp drives it: Init, then one Render\n"
           "per frame with the spectrum and waveform of the playing position, then Quit.\n"
           "Without an audio file the built-in demo song plays (16 s). Several files or\n"
           "a folder play one after another in the window (b and z step through them);\n"
           "offline rendering takes one song.\n"
           "\n"
           "What to play:\n"
           "  --audio FILE         song to play: WAV, FLAC, Ogg, MP3, and through ffmpeg\n"
           "                       AAC/M4A and more (or give it as an argument)\n"
           "  --duration SECONDS   play this long (each song; default: the whole song)\n"
           "  --start SECONDS      start this far into the song\n"
           "  --frames N           stop after N frames (default: the whole song)\n"
           "  --capture [SOURCE]   visualise what the desktop plays (the default output's\n"
           "                       monitor) or SOURCE (a microphone, a line input, any\n"
           "                       name --list-sources gives), through PulseAudio or\n"
           "                       PipeWire's PulseAudio server; offline it records in\n"
           "                       real time, for --duration or until Ctrl+C\n"
           "  --list-sources       list the sound server's sources and stop\n"
           "\n"
           "Where the pictures go (default: a window when a display is present,\n"
           "else --headless):\n"
           "  --window             a window with sound; F11 or Alt+Enter toggles full\n"
           "                       screen, F1 lists the keys, F shows the frame rate, F12\n"
           "                       saves a screenshot; other keys go to the plug-in\n"
           "                       (Escape stops it), which hands Winamp's keys back:\n"
           "                       z/b previous/next song, x play, c pause, v stop,\n"
           "                       left/right seek 5 s, up/down volume\n"
           "  --headless           no window and no sound: frames on Winamp's clock of\n"
           "                       delayMs per frame\n"
           "  --output PATH        render offline, as fast as possible, to PNG frames (a\n"
           "                       folder, or a pattern like out/frame-%05d.png), a Y4M\n"
           "                       stream (.y4m) or a video with sound through ffmpeg\n"
           "                       (.mp4, .mkv, .webm, .mov, .m4v, .avi)\n"
           "  --still FRAME:PNG    write frame FRAME (counted from 0) as a PNG picture;\n"
           "                       renders offline; may be given more than once\n"
           "  --fps N              offline frame rate (default 60)\n"
           "  --video-preset NAME  the encoder's speed for a video: ultrafast, superfast,\n"
           "                       veryfast, faster, fast, medium, slow, slower, veryslow\n"
           "                       (default: superfast for H.264, veryfast for VP9)\n"
           "  --crf N              the video's constant quality, lower is better: 0-51 for\n"
           "                       H.264 (default 18), 0-63 for VP9 (default 30)\n"
           "  --threads N          the software board's drawing threads, 1 to 64 (default:\n"
           "                       GH_THREADS, or the machine's hardware threads, at most 16)\n"
           "  --scale K            the board's internal resolution: the picture, the window\n"
           "                       and every output K times wider and higher, 1 to 4\n"
           "                       (default: GH_SCALE, or 1; --scale 3 gives 1920 x 1440)\n"
           "\n"
           "The plug-in:\n"
           "  --plugin PATH        plug-in to load (default: vis_ondrel.so beside vishost)\n"
           "  --module N           module to run (default 0)\n"
           "  --list               list the plug-in's modules and stop\n"
           "  --config             call the module's Config and stop\n"
           "\n"
           "Scripted input and testing:\n"
           "  --no-delay           headless: do not wait the module's delayMs between frames\n"
           "  --key-at FRAME:KEY   press and release KEY in the plug-in's window before\n"
           "                       frame FRAME (KEY: esc, space, a letter, or a virtual-key\n"
           "                       number); may be given more than once\n"
           "  --move-at FRAME:X,Y  move the plug-in's window to X,Y before frame FRAME\n"
           "  --frame-metrics B,C,T  window frame: border, caption, tool-window caption\n"
           "  --vis-dump FILE      record the spectrum and waveform bytes handed to the\n"
           "                       plug-in, frame by frame (format: host/vis_dump.h)\n"
           "\n"
           "  --quiet              print errors only\n"
           "  --verbose            also print the run report (plug-in, modules, frames,\n"
           "                       how the run ended), the sound library's messages and\n"
           "                       the plug-in's engine log (damaged data files) on stderr\n"
           "  --help               show this text\n"
           "  --version            show the version\n"
           "\n"
           "Examples:\n"
           "  vishost                                  the demo song in a window\n"
           "  vishost song.flac                        a song in a window\n"
           "  vishost --output out/demo.mp4 --duration 10 --still 300:out/still.png\n"
           "\n"
           "Exit status: 0 when the run ended normally, 1 when the plug-in, the song,\n"
           "the window or an output could not be used (or the plug-in's exit code after\n"
           "its own fatal message), 2 for a bad command line.\n";
}

// Works in two passes: the loop reads the arguments from left to right and stores values straight
// into o, then the checks after it compare options with each other, so their order on the command
// line does not matter there. A repeated --still, --key-at or --move-at adds an entry, while a
// repeated --output or --fps replaces the earlier value. On Error, o may be partly filled and must
// not be used.
ParseResult ParseOptions(int argc, char** argv, HostOptions& o, std::string& error) {
    bool window = false, headless = false, optionsdone = false, quiet = false, verbose = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        // A lone "-" and an empty argument count as song names, and so does everything after "--",
        // which allows a file whose name starts with a dash.
        if (optionsdone || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsdone = true;
            continue;
        }
        bool inlined = false;
        std::size_t eq = arg.find('=');
        // Cuts at the first "=", so "--output=a=b.mp4" has the value "a=b.mp4". Only arguments
        // with two dashes are split; the short -h takes no part in this.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlined = true;
        }
        // For options without a value: sets the field, or fails on a form such as "--list=1". The
        // caller must return Error when it gives false, as error is then set.
        auto flag = [&](bool& field) {
            if (inlined) {
                error = "option " + arg + " takes no value";
                return false;
            }
            field = true;
            return true;
        };
        // Makes sure value is filled, from the text after "=" or else from the next argument. It
        // advances the loop's own i, so that argument is not read again as an option or a song.
        // The next argument is taken as it is, even if it starts with a dash.
        auto take = [&]() {
            if (inlined) return true;
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        std::uint64_t n;
        // Help and Version return at once: arguments after them are not read and the checks after
        // the loop are skipped, but a mistake earlier on the line has already ended in Error.
        if (arg == "--help" || arg == "-h") {
            return ParseResult::Help;
        } else if (arg == "--version") {
            return ParseResult::Version;
        } else if (arg == "--headless") {
            if (!flag(headless)) return ParseResult::Error;
        } else if (arg == "--window") {
            if (!flag(window)) return ParseResult::Error;
        } else if (arg == "--no-delay") {
            if (!flag(o.nodelay)) return ParseResult::Error;
        } else if (arg == "--quiet") {
            if (!flag(quiet)) return ParseResult::Error;
        } else if (arg == "--verbose") {
            if (!flag(verbose)) return ParseResult::Error;
        } else if (arg == "--video-preset") {
            if (!take()) return ParseResult::Error;
            bool known = false;
            for (const char* const* p = kVideoPresets; *p; ++p) known = known || value == *p;
            if (!known) {
                error = "--video-preset needs one of ultrafast, superfast, veryfast, faster, fast, medium, slow, "
                        "slower, veryslow, not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.videopreset = value;
        } else if (arg == "--crf") {
            if (!take()) return ParseResult::Error;
            // 63 is the wider of the two ranges. The limit of 51 cannot be applied here, as
            // --output may still follow and the kind of video is not known yet; --crf 60 therefore
            // passes this test.
            if (!ParseUnsigned(value, 63, n)) {
                error = "--crf needs a quality from 0 to 63 (0-51 for H.264), not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.crf = static_cast<int>(n);
        } else if (arg == "--list-sources") {
            if (!flag(o.listsources)) return ParseResult::Error;
        } else if (arg == "--capture") {
            // The source is optional, so neither flag nor take fits. The next argument is used as
            // the source unless it is empty or starts with a dash: "--capture --fps 30" keeps the
            // default, but "--capture song.flac" takes song.flac as a source name. A source that
            // starts with a dash needs the "=" form.
            o.capture = true;
            if (inlined)
                o.capturesource = value;
            else if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0')
                o.capturesource = argv[++i];
        } else if (arg == "--list") {
            if (!flag(o.list)) return ParseResult::Error;
        } else if (arg == "--config") {
            if (!flag(o.config)) return ParseResult::Error;
        } else if (arg == "--plugin" || arg == "--audio" || arg == "--output" || arg == "--vis-dump") {
            if (!take()) return ParseResult::Error;
            // "--output=" gets this far with an empty value. Stored, it would look the same as an
            // option never given, since an empty path means just that in HostOptions.
            if (value.empty()) {
                error = arg + " needs a path";
                return ParseResult::Error;
            }
            (arg == "--plugin" ? o.plugin : arg == "--audio" ? o.audio : arg == "--output" ? o.output : o.visdump) = value;
        } else if (arg == "--module") {
            if (!take()) return ParseResult::Error;
            // The limit keeps the cast to int in range; whether the plug-in has such a module is
            // not checked here.
            if (!ParseUnsigned(value, 1000000, n)) {
                error = "--module needs a module number, not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.module = static_cast<int>(n);
        } else if (arg == "--frames") {
            if (!take()) return ParseResult::Error;
            // 0 is refused because frames 0 means no limit in HostOptions.
            if (!ParseUnsigned(value, UINT64_MAX, n) || n == 0) {
                error = "--frames needs a frame count above 0, not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.frames = n;
        } else if (arg == "--duration") {
            if (!take()) return ParseResult::Error;
            if (!ParseSeconds(value, o.duration)) {
                error = "--duration needs seconds above 0 (such as 10 or 2.5), not \"" + value + "\"";
                return ParseResult::Error;
            }
        } else if (arg == "--start") {
            if (!take()) return ParseResult::Error;
            // "0" goes round ParseSeconds, which refuses zero.
            if (value != "0" && !ParseSeconds(value, o.start)) {
                error = "--start needs seconds from 0 (such as 30 or 62.5), not \"" + value + "\"";
                return ParseResult::Error;
            }
        } else if (arg == "--fps") {
            if (!take()) return ParseResult::Error;
            if (!ParseUnsigned(value, 1000, n) || n == 0) {
                error = "--fps needs a frame rate from 1 to 1000, not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.fps = static_cast<unsigned>(n);
        } else if (arg == "--threads" || arg == "--scale") {
            if (!take()) return ParseResult::Error;
            // Both options store a small int above 0, so they share this branch and differ in
            // limit, message and field. 0 stays reserved for the board's default.
            const bool threads = arg == "--threads";
            if (!ParseUnsigned(value, threads ? 64 : 4, n) || n == 0) {
                error = threads ? "--threads needs a thread count from 1 to 64, not \"" + value + "\""
                                : "--scale needs a scale from 1 to 4, not \"" + value + "\"";
                return ParseResult::Error;
            }
            (threads ? o.threads : o.scale) = static_cast<int>(n);
        } else if (arg == "--still") {
            if (!take()) return ParseResult::Error;
            StillRequest still{0, ""};
            // The frame number may lie beyond the end of the song, which is not known yet;
            // OfflineOutput::Finish warns about a still that was never reached.
            if (!SplitFrame(value, still.frame, still.path) || !EndsWithPng(still.path)) {
                error = "--still needs FRAME:PATH.png, not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.stills.push_back(still);
        } else if (arg == "--key-at") {
            if (!take()) return ParseResult::Error;
            // The order is kind, frame, vk, x, y. A key event leaves the position at 0, and a move
            // event below leaves vk at 0.
            UserEvent e{UserEvent::Key, 0, 0, 0, 0};
            std::string rest;
            if (!SplitFrame(value, e.frame, rest) || !ParseKey(rest, e.vk)) {
                error = "--key-at needs FRAME:KEY, not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.events.push_back(e);
        } else if (arg == "--move-at") {
            if (!take()) return ParseResult::Error;
            UserEvent e{UserEvent::Move, 0, 0, 0, 0};
            std::string rest;
            std::size_t comma;
            // The order of the tests matters: rest is filled by SplitFrame, and comma is set
            // before it is used to cut. "10:-5,20" gives frame 10, x -5 and y 20, while "10:5,6,7"
            // fails because "6,7" is not a number.
            if (!SplitFrame(value, e.frame, rest) || (comma = rest.find(',')) == std::string::npos ||
                !ParseInt(rest.substr(0, comma), e.x) || !ParseInt(rest.substr(comma + 1), e.y)) {
                error = "--move-at needs FRAME:X,Y, not \"" + value + "\"";
                return ParseResult::Error;
            }
            o.events.push_back(e);
        } else if (arg == "--frame-metrics") {
            if (!take()) return ParseResult::Error;
            if (!ParseMetrics(value, o)) {
                error = "--frame-metrics needs BORDER,CAPTION,TOOLCAPTION (0..200), not \"" + value + "\"";
                return ParseResult::Error;
            }
            // Recorded apart from the three numbers because 0 is a valid metric, so the values
            // alone cannot tell whether the option was given.
            o.framemetrics = true;
        } else {
            // Quotes argv[i] rather than arg, which has lost its "=VALUE" part by now.
            error = "unknown option \"" + std::string(argv[i]) + "\" (see --help)";
            return ParseResult::Error;
        }
    }
    // --audio goes first wherever it stood: "a.mp3 --audio b.mp3" plays b.mp3, then a.mp3.
    // Afterwards audio equals the first playlist entry, also when only positional songs were
    // given.
    if (!o.audio.empty()) o.playlist.push_back(o.audio);
    o.playlist.insert(o.playlist.end(), positional.begin(), positional.end());
    if (!o.playlist.empty()) o.audio = o.playlist[0];
    // Has to follow the merge above, so that a positional song conflicts with --capture as well as
    // one given by --audio.
    if (o.capture && !o.audio.empty()) {
        error = "--capture visualises a live source, so it takes no song (\"" + o.audio + "\")";
        return ParseResult::Error;
    }
    // The exact comparison of a double with 0 works because ParseSeconds stores only values above
    // 0, so 0 can only be the default.
    if (o.frames != 0 && o.duration != 0) {
        error = "give --frames or --duration, not both";
        return ParseResult::Error;
    }
    if (quiet && verbose) {
        error = "give --quiet or --verbose, not both";
        return ParseResult::Error;
    }
    o.verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
    // Either option makes the run offline; stills alone are enough, without any stream. Only
    // entries on the command line are counted below, so a folder is one entry here whatever it
    // holds.
    bool offline = !o.output.empty() || !o.stills.empty();
    if (offline && o.playlist.size() > 1) {
        error = "offline rendering takes one song: \"" + o.playlist[1] + "\" is one too many (see --help)";
        return ParseResult::Error;
    }
    // --headless together with --output or --still is not refused: the mode below then becomes
    // Offline.
    if (window && (headless || offline)) {
        error = offline ? "--output and --still render offline; they cannot be combined with --window"
                        : "--window and --headless cannot be combined";
        return ParseResult::Error;
    }
    // Window can be tested first because the check above has ruled out its conflicts. With none of
    // the three the choice is left to Auto.
    o.mode = window ? HostMode::Window : offline ? HostMode::Offline : headless ? HostMode::Headless : HostMode::Auto;
    // The sort must be stable: two keys for the same frame are pressed in the order given, so
    // "--key-at 5:a --key-at 5:b" keeps a before b.
    std::stable_sort(o.events.begin(), o.events.end(),
                     [](const UserEvent& a, const UserEvent& b) { return a.frame < b.frame; });
    // OfflineOutput steps through the stills with a single index that only moves forward, so it
    // would pass over an entry that is out of order.
    std::stable_sort(o.stills.begin(), o.stills.end(),
                     [](const StillRequest& a, const StillRequest& b) { return a.frame < b.frame; });
    return ParseResult::Run;
}
