// Fuzz target of vishost's command-line parser (ParseOptions): any argument
// list gives Run, Help, Version or Error, an Error always with a
// reason, and a Run options that keep their documented ranges.
//
// Input: the arguments, separated by NUL bytes (at most 64 of them); argv[0]
// is "vishost".
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    std::string arg;
    for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty() && args.size() < 64)
        args.push_back(arg);

    HostOptions options;
    std::string error;
    const ParseResult result = ParseArguments(args, options, error);
    switch (result) {
    case ParseResult::Error:
        if (error.empty())
            std::abort();
        break;
    case ParseResult::Run:
        if (!error.empty() || options.fps < 1 || options.fps > 1000 || !std::isfinite(options.duration) || options.duration < 0 || options.module < 0)
            std::abort();
        for (std::size_t i = 1; i < options.events.size(); ++i)
            if (options.events[i].frame < options.events[i - 1].frame)
                std::abort(); // events are kept sorted by frame
        break;
    default:
        break;
    }
    return 0;
}
