#include "tool/command_line.hpp"

int main(int argc, char** argv) { return vorrin::RunCommandLine(argc, argv); }
