#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal, as a user at a terminal meets it.

usage: pty_run.py PROGRAM WORKING_DIR INPUT_FILE OUTPUT_FILE TIMEOUT_SECONDS

The terminal keeps its line discipline (a line reaches the program when LF is typed) but
neither echoes what is typed nor changes what the program writes, so OUTPUT_FILE holds the
program's bytes exactly. Prints the exit code; 124 when the program did not end in time.
"""
import os
import pty
import select
import signal
import sys
import termios
import time


def main():
    program, working_dir, input_file, output_file, timeout = sys.argv[1:6]
    typed = open(input_file, "rb").read()
    pid, terminal = pty.fork()
    if pid == 0:
        attributes = termios.tcgetattr(0)
        attributes[1] &= ~termios.OPOST  # output flags: bytes as written
        attributes[3] &= ~termios.ECHO   # local flags: nothing typed shows
        termios.tcsetattr(0, termios.TCSANOW, attributes)
        os.chdir(working_dir)
        os.execv(program, [program])
    shown = b""
    deadline = time.monotonic() + float(timeout)
    while True:
        left = deadline - time.monotonic()
        ready, _, _ = select.select([terminal], [], [], max(left, 0))
        if not ready:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            open(output_file, "wb").write(shown)
            print(124)
            return
        try:
            chunk = os.read(terminal, 4096)
        except OSError:  # the program and every copy of the terminal are gone
            break
        if not chunk:
            break
        if not shown:  # the terminal is set up now: type ahead of the program, as a user can
            os.write(terminal, typed)
        shown += chunk
    _, status = os.waitpid(pid, 0)
    open(output_file, "wb").write(shown)
    print(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
