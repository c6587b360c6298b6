// options.h: vishost's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report.h"

// Something a user does to the plug-in's window before frame `frame` (0-based)
// is rendered: press and release key `vk` (WM_KEYDOWN, then WM_KEYUP), or move
// the window's top-left corner to x, y.
struct UserEvent {
    enum Kind { Key, Move } kind;
    std::uint64_t frame;
    unsigned vk;
    int x, y;
};

// One picture to write: the frame `frame` (0-based) as a PNG file.
struct StillRequest {
    std::uint64_t frame;
    std::string path;
};

// Where the window opens: its outer size and top-left corner on the screen;
// 0 x 0 (or no position) leaves the choice to vishost.
struct WindowPlace {
    int width = 0, height = 0;
    bool positioned = false;
    int x = 0, y = 0;
};

// How the frames are made and shown.
enum class HostMode {
    Auto,      // a window when a display is named, else headless
    Window,    // --window: on screen, with sound, following the sound card's clock
    Headless,  // --headless: no window; Winamp's frame clock (frame x delayMs)
    Offline,   // --output / --still: at a fixed frame rate, as fast as possible
};

struct HostOptions {
    std::string plugin;          // plug-in path; empty: vis_ondrel.so beside vishost
    int module = 0;              // module index to run
    std::string audio;           // audio file; empty: the built-in demo song
    std::vector<std::string> playlist;  // every song given (files or folders), audio first
    double start = 0;            // --start: seconds into the (first) song
    bool capture = false;        // --capture: the sound server's source instead of a song
    std::string capturesource;   // its name; empty: the default output's monitor
    bool listsources = false;    // list the sound server's sources and stop
    std::uint64_t frames = 0;    // frames to render; 0: as long as the song (or the plug-in) lasts
    double duration = 0;         // seconds to play; 0: as long as the song
    unsigned fps = 60;           // offline frame rate (and the window's, when fpsgiven)
    bool fpsgiven = false;       // --fps given: the window runs at it, not at the display's rate
    bool winamppacing = false;   // --winamp-pacing: the window waits delayMs after each frame, as Winamp
    std::string output;          // offline output path (PNG frames, .y4m or a video file)
    std::string visdump;         // --vis-dump: record of the data the plug-in received
    std::vector<StillRequest> stills;
    HostMode mode = HostMode::Auto;
    bool nodelay = false;        // headless: do not wait delayMs between frames
    bool list = false;           // list the modules and stop
    bool config = false;         // call the module's Config instead of running it
    bool framemetrics = false;   // frame metrics given
    int border = 0, caption = 0, toolcaption = 0;
    std::vector<UserEvent> events;  // sorted by frame, in command-line order within a frame
    Verbosity verbosity = Verbosity::Normal;  // --quiet, --verbose
    std::string videopreset;     // --video-preset: an x264 preset name; empty: the container's default
    int crf = -1;                // --crf: the encoder's constant quality; -1: the container's default
    std::uint64_t bitrate = 0;   // --bitrate: the video's rate at most, bits per second; 0: the size's default
    int threads = 0;             // --threads: the board's drawing threads; 0: the board's default
    int scale = 0;               // --scale: the board's internal resolution scale; 0: the board's default
    WindowPlace window;          // --window-size, --window-position
    std::string settings;        // --settings: the defaults file; empty: $XDG_CONFIG_HOME/vishost/config
    int width = 0, height = 0;   // --size: the frame the picture is fitted into; 0: the picture's own size
    bool shuffle = false;        // --shuffle: the songs in a random order
    bool repeat = false;         // --repeat: the playlist over and over
    bool noosd = false;          // --no-osd: no song titles or key feedback over the window's picture
    bool keepgoing = false;      // --keep-going: render past damage in a song (as silence)
    bool crop = false;           // --fit crop: the picture fills the frame, cut; else padded with black bars
};

// The preset names --video-preset takes, fastest first, null-terminated.
extern const char* const kVideoPresets[];

enum class ParseResult { Run, Help, Version, Error };

// What an option's argument looks like to the parser.
enum class OptionArg {
    None,      // a flag: --name
    Required,  // --name VALUE or --name=VALUE
    Optional,  // --name, --name=VALUE, or --name VALUE when VALUE does not start with '-'
};

// What the value is, for shell completion and the man page.
enum class OptionValue { None, File, Output, Number, Seconds, Choice, Text };

// What the checks of the options fill in while the command line is read:
// the options, and the flags that are only judged together at the end.
struct OptionState {
    HostOptions& o;
    bool window = false, headless = false, quiet = false, verbose = false;
    ParseResult stop = ParseResult::Run;  // Help or Version: stop reading
};

// One option of vishost's command line. The parser, --help, the man page and
// shell completion are all made from kOptions, so they say the same.
struct OptionSpec {
    const char* name;             // "--fps"
    const char* shortname;        // "-h", or null
    OptionArg arg;
    const char* argname;          // the value's name in the help ("N", "PATH"), or null
    OptionValue value;
    const char* const* choices;   // the values it takes (null-terminated), or null
    const char* section;          // heading of the help section this option opens, or null
    const char* help;             // one paragraph, wrapped by whoever shows it
    // Checks `value` and stores it. On false either `error` is set, or the
    // error is "<name> needs <needs>, not \"<value>\"".
    bool (*apply)(OptionState& state, const std::string& value, std::string& error);
    const char* needs;
};

// Every option, in --help order.
extern const OptionSpec kOptions[];
extern const std::size_t kOptionCount;

// Parses argv into options. On Error, `error` holds a one-line reason.
ParseResult ParseOptions(int argc, char** argv, HostOptions& options, std::string& error);

// The --help text, wrapped to `width` columns.
std::string UsageText(int width = 79);
