// Results go to standard output, messages to standard error; quiet keeps everything but
// errors away. Each line is printed in a form that cannot steer a terminal (printable.hpp).
#pragma once

#include <cstdint>
#include <string>

#include "tool/command_options.hpp"

namespace vorrin {

void PrintResult(const CommonOptions& options, const std::string& line);
void PrintDetail(const CommonOptions& options, const std::string& line);
// Whether PrintDetail prints: the line need not be made otherwise.
bool ShowsDetails(const CommonOptions& options);
void PrintWarning(const CommonOptions& options, const std::string& line);
void PrintError(const std::string& line);

// "1 file", "2 files": the number and the noun, singular or plural.
std::string Counted(std::uint64_t count, const std::string& noun);

} // namespace vorrin
