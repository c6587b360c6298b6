// config_file.h: vishost's defaults file, $XDG_CONFIG_HOME/vishost/config
// (~/.config/vishost/config) or the FILE of --settings FILE.
//
// Lines are "key = value", the key a long option's name without its dashes
// (fps, crf, bitrate, video-preset, threads, scale, plugin, module, window-size,
// window-position, and capture, which names --capture's source without
// turning capture on); '#' starts a comment line, and after a space ends a
// value (a value in double quotes is kept whole); blank lines are skipped.
// The defaults go before the command line, so the command line overrides
// them. A line that cannot be used is left out with a warning that names the
// file and the line (the first ten of them, then a count). A window run
// writes its last size and position back.
#pragma once

#include <string>
#include <vector>

#include "options.h"

struct ConfigDefaults {
    std::vector<std::string> args;      // "--key=value" for each good line, in file order
    std::vector<std::string> warnings;  // "FILE:LINE: reason" for each line left out
    std::string capturesource;          // capture = SOURCE
};

// Checks each line of `text`, read from `path` (named in the warnings).
ConfigDefaults ParseConfigText(const std::string& text, const std::string& path);

// $XDG_CONFIG_HOME/vishost/config, else $HOME/.config/vishost/config; empty
// when neither variable is set.
std::string DefaultConfigPath();

// Reads the defaults for this command line: the FILE of its --settings (which
// must be readable), else the default file (when there is one). argv is
// scanned only up to "--". False with a one-line reason.
bool ReadConfigDefaults(int argc, char** argv, std::string& path, ConfigDefaults& defaults, std::string& error);

// Fills what the command line left open from the defaults: --capture's source.
void ApplyConfigAfterParse(const ConfigDefaults& defaults, HostOptions& options);

// Sets window-size and window-position in the file at `path`, keeping its
// other lines and its mode, by writing a new file beside it and renaming it
// over the old one (its folder is made when missing; a link is followed). A
// file the user may not write, or one that already says so, is left as it
// is. False with a one-line reason.
bool SaveWindowPlace(const std::string& path, const WindowPlace& place, std::string& error);
