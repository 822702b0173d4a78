/*
 * Prepares the platform's tool streams, takes the arguments as strings from it, and runs the
 * command line on pointers into them.
 */
#include <vector>

#include "platform/tool_support.hpp"
#include "tool/command_line.hpp"

int main(int argc, char** argv) {
  platform::PrepareToolStreams();
  const std::vector<std::string> arguments = platform::ToolArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return vorrin::RunCommandLine(static_cast<int>(pointers.size()), pointers.data());
}
