#include "platform/tool_support.hpp"

namespace platform {

std::vector<std::string> ToolArguments(int argc, char** argv) { return {argv, argv + argc}; }

// The streams are byte streams as they are.
void PrepareToolStreams() {}

} // namespace platform
