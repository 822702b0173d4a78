// The entry point of a Windows program that takes its arguments as main(argc, argv), for
// the test programs built like the expander. The command line is split at blanks and tabs;
// a word that starts with a double quote runs to the next one (the program's own path, as
// the system quotes it). Nothing more: the programs that use this take simple words. The
// rest is as in entry.cpp.
#include "platform/win32/program/program_start.hpp"
#include "platform/win32/windows_api.hpp"

int ProgramMain(int argc, char** argv) __asm__(VORRIN_ASM_NAME("main"));

namespace {

constexpr int kMostArguments = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

extern "C" [[noreturn]] void mainCRTStartup() {
  static char* arguments[kMostArguments + 1];
  int count = 0;
  for (char* at = GetCommandLineA(); *at != '\0' && count < kMostArguments;) {
    while (IsBlank(*at)) *at++ = '\0';
    if (*at == '\0') break;
    const bool quoted = *at == '"';
    if (quoted) ++at;
    arguments[count++] = at;
    while (*at != '\0' && (quoted ? *at != '"' : !IsBlank(*at))) ++at;
    if (quoted && *at == '"') *at++ = '\0';
  }
  ExitProcess(static_cast<UINT>(ProgramMain(count, arguments)));
}
