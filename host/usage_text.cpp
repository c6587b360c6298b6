// usage_text.cpp: vishost's --help text, made from the option table: the
// introduction, each section's options with their help paragraphs wrapped to
// the width asked for, then examples and the exit status.
#include <cstring>

#include "options.h"

namespace {

constexpr const char* kIntro =
    "Usage: vishost [options] [AUDIO-FILE | FOLDER]...\n"
    "Plays a song into a Winamp visualisation plug-in and shows or records its "
    "pictures. The plug-in is driven as Winamp drives it: Init, then one Render "
    "per frame with the spectrum and waveform of the playing position, then Quit. "
    "Without an audio file the built-in demo song plays (16 s). Several files or "
    "a folder play one after another in the window (b and z step through them); "
    "offline rendering takes one song.";

constexpr const char* kExamples =
    "Examples:\n"
    "  vishost                                  the demo song in a window\n"
    "  vishost song.flac                        a song in a window\n"
    "  vishost --output out/demo.mp4 --duration 10 --still 300:out/still.png\n";

constexpr const char* kExitStatus =
    "Exit status: 0 when the run ended normally, 1 when the plug-in, the song, "
    "the window or an output could not be used (or the plug-in's exit code after "
    "its own fatal message), 2 for a bad command line.";

// The options' names take this many columns before their help.
constexpr std::size_t kNameColumns = 23;

// Appends `text` wrapped to `width` columns; the first line goes after
// `lead` (already in `out`, `used` columns wide), the others are indented by
// `indent`. Newlines in `text` are kept.
void Wrap(std::string& out, std::size_t used, std::size_t indent, const char* text, std::size_t width) {
    std::size_t column = used;
    bool linestart = true;
    for (const char* p = text; *p;) {
        if (*p == '\n') {
            out += '\n';
            ++p;
            if (*p) out.append(indent, ' ');
            column = indent;
            linestart = true;
            continue;
        }
        std::size_t word = std::strcspn(p, " \n");
        if (!linestart && column + 1 + word > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            linestart = true;
        }
        if (!linestart) {
            out += ' ';
            ++column;
        }
        out.append(p, word);
        column += word;
        linestart = false;
        p += word;
        while (*p == ' ') ++p;
    }
    out += '\n';
}

void AppendOption(std::string& out, const OptionSpec& spec, std::size_t width) {
    std::string lead = "  ";
    if (spec.shortname) lead += std::string(spec.shortname) + ", ";
    lead += spec.name;
    if (spec.argname) lead += spec.arg == OptionArg::Optional ? " [" + std::string(spec.argname) + "]"
                                                              : " " + std::string(spec.argname);
    lead += "  ";
    if (lead.size() < kNameColumns) lead.append(kNameColumns - lead.size(), ' ');
    out += lead;
    Wrap(out, lead.size(), kNameColumns, spec.help, width);
}

}  // namespace

std::string UsageText(int columns) {
    const std::size_t width = columns < 40 ? 40 : static_cast<std::size_t>(columns);
    std::string out;
    Wrap(out, 0, 0, kIntro, width);
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        if (kOptions[i].section) {
            out += '\n';
            Wrap(out, 0, 0, kOptions[i].section, width);
        }
        AppendOption(out, kOptions[i], width);
    }
    out += '\n';
    out += kExamples;
    out += '\n';
    Wrap(out, 0, 0, kExitStatus, width);
    return out;
}
