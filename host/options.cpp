// options.cpp: reads vishost's command line through the option table (long
// options as --name VALUE or --name=VALUE, "--" ending the options,
// positional audio files) into HostOptions, then refuses what is
// contradictory. Anything unknown, malformed or contradictory is an error
// with a one-line reason, never a guess.
#include "options.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks argv once, looks each option up in kOptions and lets the row's check store the value,
// while other arguments are collected as songs. ReadOption separates name and value and words the
// errors, and flags that matter only in combination wait in OptionState. Once the list is read,
// the songs are merged into the playlist, CheckTogether refuses contradictions, and only then are
// the mode and the sorted events and stills settled.
const OptionSpec* FindOption(const std::string& arg) {
    for (std::size_t i = 0; i < kOptionCount; ++i)
        if (arg == kOptions[i].name || (kOptions[i].shortname && arg == kOptions[i].shortname)) return &kOptions[i];
    return nullptr;
}

// One option at argv[i] (advanced past a value it takes).
bool ReadOption(int argc, char** argv, int& i, OptionState& state, std::string& error) {
    std::string arg = argv[i], value;
    bool inlined = false;
    std::size_t eq = arg.find('=');
    // Only the first '=' separates, so "--output=a=b.y4m" gives the path "a=b.y4m". Short options
    // are looked up whole.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlined = true;
    }
    const OptionSpec* spec = FindOption(arg);
    if (!spec) {
        error = "unknown option \"" + std::string(argv[i]) + "\" (see --help)";
        return false;
    }
    switch (spec->arg) {
        case OptionArg::None:
            if (inlined) {
                error = "option " + arg + " takes no value";
                return false;
            }
            break;
        case OptionArg::Required:
            if (inlined) break;
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            // The next argument is taken even when it starts with '-', which lets "--output -" and
            // "--window-position -10,20" work. Advancing `i` here keeps the caller's loop from
            // reading the value again.
            value = argv[++i];
            break;
        case OptionArg::Optional:
            if (!inlined && i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0') value = argv[++i];
            break;
    }
    if (spec->apply(state, value, error)) return true;
    // A check that left `error` empty relies on its row's `needs` text here.
    if (error.empty()) error = std::string(spec->name) + " needs " + spec->needs + ", not \"" + value + "\"";
    return false;
}

// What can only be judged once every option is read.
bool CheckTogether(OptionState& s, std::string& error) {
    HostOptions& o = s.o;
    // Runs after the playlist is merged, so a song given as a plain argument counts as well as
    // --audio.
    if (o.capture && !o.audio.empty()) {
        error = "--capture visualises a live source, so it takes no song (\"" + o.audio + "\")";
        return false;
    }
    // 0 means not given, which is unambiguous because both options refuse a zero.
    if (o.frames != 0 && o.duration != 0) {
        error = "give --frames or --duration, not both";
        return false;
    }
    if (s.quiet && s.verbose) {
        error = "give --quiet or --verbose, not both";
        return false;
    }
    const bool offline = !o.output.empty() || !o.stills.empty();
    if (offline && o.playlist.size() > 1) {
        error = "offline rendering takes one song: \"" + o.playlist[1] + "\" is one too many (see --help)";
        return false;
    }
    if (s.window && (s.headless || offline)) {
        error = offline ? "--output and --still render offline; they cannot be combined with --window"
                        : "--window and --headless cannot be combined";
        return false;
    }
    return true;
}

}  // namespace

ParseResult ParseOptions(int argc, char** argv, HostOptions& o, std::string& error) {
    OptionState state{o};
    // ReadOption takes a non-empty `error` as the check's own message, so old text must not
    // remain.
    error.clear();
    bool optionsdone = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" is a positional argument, not an option.
        if (optionsdone || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            positional.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsdone = true;
        } else if (!ReadOption(argc, argv, i, state, error)) {
            return ParseResult::Error;
        } else if (state.stop != ParseResult::Run) {
            return state.stop;
        }
    }
    // The --audio song goes first: "b.wav --audio a.wav" plays a.wav, then b.wav.
    if (!o.audio.empty()) o.playlist.push_back(o.audio);
    o.playlist.insert(o.playlist.end(), positional.begin(), positional.end());
    if (!o.playlist.empty()) o.audio = o.playlist[0];
    if (!CheckTogether(state, error)) return ParseResult::Error;
    o.verbosity = state.quiet ? Verbosity::Quiet : state.verbose ? Verbosity::Verbose : Verbosity::Normal;
    const bool offline = !o.output.empty() || !o.stills.empty();
    // Offline is tested before headless, so --headless with --output still renders offline.
    o.mode = state.window ? HostMode::Window
             : offline    ? HostMode::Offline
             : state.headless ? HostMode::Headless
                              : HostMode::Auto;
    std::stable_sort(o.events.begin(), o.events.end(),
                     [](const UserEvent& a, const UserEvent& b) { return a.frame < b.frame; });
    // A stable sort keeps several stills of one frame in the order given.
    std::stable_sort(o.stills.begin(), o.stills.end(),
                     [](const StillRequest& a, const StillRequest& b) { return a.frame < b.frame; });
    return ParseResult::Run;
}
