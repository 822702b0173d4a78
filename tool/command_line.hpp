// The command line: four commands, their options, and the help text.
#pragma once

#include <string>
#include <vector>

namespace vorrin {

// -0 .. -9 become --level=N, except as the value of one of the options `taking_values`
// (-j -1); everything after "--" stays as it is.
std::vector<std::string> RewriteLevelFlags(std::vector<std::string> args,
                                           const std::vector<std::string>& taking_values);

// Parses and runs; the process's exit code.
int RunCommandLine(int argc, const char* const* argv);

} // namespace vorrin
