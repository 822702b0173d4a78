// The entry point of a Windows program that reads no command line (the expander): the
// system starts the process here, not in the C run-time's start-up code, which the program
// does without. It runs the static constructors, then main, and ends the process with
// main's result; main may also end it itself through platform::EndProcess.
#include "platform/win32/program/program_start.hpp"
#include "platform/win32/windows_api.hpp"

int ProgramMain() __asm__(VORRIN_ASM_NAME("main"));

extern "C" [[noreturn]] void mainCRTStartup() {
  ExitProcess(static_cast<UINT>(ProgramMain()));
}
