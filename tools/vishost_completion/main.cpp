// vishost-completion: writes the bash completion of vishost from the option
// table that also makes its parser and --help (host/option_table.cpp): each
// option's name, whether it takes a value and what kind (a file, a choice of
// words, a number), so the completion can never list an option vishost does
// not have. Usage: vishost-completion OUTPUT-FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "options.h"
#include "playlist.h"

namespace {

// Everything that does not depend on the table.
const char* const kHead = R"sh(# bash completion for vishost, written from vishost's option table at build
# time: its options, files after options that take one, the choices of those
# that take a word, nothing after numbers, the sound server's sources after
# --capture, and songs and folders everywhere else. Plain compgen only, so it
# works with or without the bash-completion package.

# Songs (the formats vishost reads, any case) and folders of songs.
_vishost_songs() {
    local restore
    restore="$(shopt -p extglob nocasematch || true)"  # shopt -p fails for an option that is off
    shopt -s extglob nocasematch
    COMPREPLY=($(compgen -f -X '!*.@(@SONG_EXTENSIONS@)' -- "$1")
               $(compgen -d -- "$1"))
    eval "$restore"
}
)sh";

const char* const kBody = R"sh(
_vishost() {
    local cur prev
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev="${COMP_WORDS[COMP_CWORD - 1]}"
    COMPREPLY=()
    local IFS=$'\n'  # file names may hold spaces: one reply a line
    case "$prev" in
)sh";

const char* const kTail = R"sh(    esac
    if [[ "$cur" == -*=* ]]; then
        return 0
    fi
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$(_vishost_option_names)" -- "$cur"))
        return 0
    fi
    _vishost_songs "$cur"
    return 0
}
complete -o filenames -o bashdefault -F _vishost vishost
)sh";

// "--a | --b" of the options whose value is of `kind` (and takes `arg`).
std::string Names(OptionArg arg, OptionValue kind) {
    std::string names;
    for (std::size_t i = 0; i < kOptionCount; ++i)
        if (kOptions[i].arg == arg && kOptions[i].value == kind && !kOptions[i].choices)
            names += (names.empty() ? "" : " | ") + std::string(kOptions[i].name);
    return names;
}

void Case(std::string& out, const std::string& names, const std::string& action) {
    if (!names.empty()) out += "        " + names + ")\n            " + action + " ;;\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vishost-completion OUTPUT-FILE\n");
        return 2;
    }
    std::string script = kHead;
    // Songs: the extensions a folder's songs are found by, and the video
    // containers whose sound vishost plays when such a file is named.
    std::string extensions = "mp4|webm";
    for (const char* const* e = kSongExtensions; *e; ++e) extensions += std::string("|") + (*e + 1);
    const std::string mark = "@SONG_EXTENSIONS@";
    script.replace(script.find(mark), mark.size(), extensions);
    std::string names;
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        names += std::string(" ") + kOptions[i].name;
        if (kOptions[i].shortname) names += std::string(" ") + kOptions[i].shortname;
    }
    script += "\n_vishost_option_names() {\n    printf '%s\\n'" + names + "\n}\n";
    script += kBody;
    std::string files = Names(OptionArg::Required, OptionValue::File);
    std::string outputs = Names(OptionArg::Required, OptionValue::Output);
    Case(script, files + (files.empty() || outputs.empty() ? "" : " | ") + outputs,
         "COMPREPLY=($(compgen -f -- \"$cur\")); return 0");
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        if (!kOptions[i].choices) continue;
        std::string words;
        for (const char* const* c = kOptions[i].choices; *c; ++c) words += std::string(words.empty() ? "" : " ") + *c;
        Case(script, kOptions[i].name,
             "COMPREPLY=($(compgen -W \"$(printf '%s\\n' " + words + ")\" -- \"$cur\")); return 0");
    }
    // An optional value (--capture [SOURCE]): the sound server's sources when
    // it answers, else whatever would come next.
    Case(script, Names(OptionArg::Optional, OptionValue::Text),
         "if [[ \"$cur\" != -* ]]; then\n"
         "                COMPREPLY=($(compgen -W \"$(\"${COMP_WORDS[0]}\" --list-sources 2>/dev/null | "
         "awk '{print $1}')\" -- \"$cur\"))\n"
         "                [ ${#COMPREPLY[@]} -gt 0 ] && return 0\n"
         "            fi");
    std::string values;
    for (OptionValue kind : {OptionValue::Number, OptionValue::Seconds, OptionValue::Text}) {
        std::string names = Names(OptionArg::Required, kind);
        if (!names.empty()) values += (values.empty() ? "" : " | ") + names;
    }
    Case(script, values, "# a number or a value to type: nothing to offer\n            return 0");
    script += kTail;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out) {
        std::fprintf(stderr, "vishost-completion: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
