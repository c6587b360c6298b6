// host_fuzz.h: runs vishost's command-line parser on a list of arguments
// (argv[0] "vishost" is put in front), for the host's fuzz targets.
#pragma once

#include <string>
#include <vector>

#include "options.h"

inline ParseResult ParseArguments(std::vector<std::string> args, HostOptions& options, std::string& error)
{
    args.insert(args.begin(), "vishost");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
}
