// Fuzz target of vishost's settings file reader (ParseConfigText): any text
// gives long options that each parse on their own and all together (a
// settings file alone never stops vishost from starting), and warnings that
// each name the file, ten at most and a count.
//
// Input: the file's text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config_file.h"
#include "host_fuzz.h"

namespace {

bool Parses(const std::vector<std::string>& args)
{
    HostOptions options;
    std::string error;
    return ParseArguments(args, options, error) == ParseResult::Run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ConfigDefaults defaults = ParseConfigText(text, "config");
    for (const std::string& arg : defaults.args)
        if (arg.rfind("--", 0) != 0 || !Parses({arg}))
            std::abort();
    if (!Parses(defaults.args))
        std::abort();
    if (defaults.warnings.size() > 11)
        std::abort();
    for (const std::string& warning : defaults.warnings)
        if (warning.rfind("config:", 0) != 0)
            std::abort();
    return 0;
}
