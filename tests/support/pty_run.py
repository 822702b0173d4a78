#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal, as a user at a terminal meets it.

usage: pty_run.py PROGRAM WORKING_DIR INPUT_FILE OUTPUT_FILE TIMEOUT_SECONDS
                  [--echo] [--interrupt-at TEXT] [--type-at TEXT] [--columns N]

The terminal keeps its line discipline (a line reaches the program when LF is typed) but
neither echoes what is typed nor changes what the program writes, so OUTPUT_FILE holds the
program's bytes exactly. Prints the exit code; 124 when the program did not end in time.

--echo: the terminal echoes what is typed, as a user's does, unless the program turns
  that off; the exit code is then followed by " echo=on" or " echo=off", the terminal's
  state once the program has ended.
--interrupt-at TEXT: types Ctrl+C (the terminal's interrupt) once the program's output
  ends with TEXT, instead of the input.
--type-at TEXT: types the input's next line each time the program's output ends with TEXT,
  instead of all of it ahead. With --echo, input typed ahead is echoed by the terminal
  before the program can turn the echo off, as a user's would be.
--columns N: the terminal is N columns wide (24 lines).
"""
import os
import pty
import fcntl
import select
import signal
import struct
import sys
import termios
import time


def main():
    program, working_dir, input_file, output_file, timeout = sys.argv[1:6]
    options = sys.argv[6:]
    echo = "--echo" in options
    interrupt_at = None
    if "--interrupt-at" in options:
        interrupt_at = options[options.index("--interrupt-at") + 1].encode()
    type_at = None
    if "--type-at" in options:
        type_at = options[options.index("--type-at") + 1].encode()
    columns = None
    if "--columns" in options:
        columns = int(options[options.index("--columns") + 1])
    typed = open(input_file, "rb").read()
    pid, terminal = pty.fork()
    if pid == 0:
        attributes = termios.tcgetattr(0)
        attributes[1] &= ~termios.OPOST  # output flags: bytes as written
        if not echo:
            attributes[3] &= ~termios.ECHO  # local flags: nothing typed shows
        termios.tcsetattr(0, termios.TCSANOW, attributes)
        if columns is not None:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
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
        if not shown and interrupt_at is None and type_at is None:
            # The terminal is set up now: type ahead of the program, as a user can.
            os.write(terminal, typed)
        shown += chunk
        if type_at is not None and typed and shown.endswith(type_at):
            line, found, typed = typed.partition(b"\n")
            os.write(terminal, line + found)
        if interrupt_at is not None and shown.endswith(interrupt_at):
            os.write(terminal, b"\x03")
            interrupt_at = None
    _, status = os.waitpid(pid, 0)
    open(output_file, "wb").write(shown)
    state = ""
    if echo:
        state = " echo=on" if termios.tcgetattr(terminal)[3] & termios.ECHO else " echo=off"
    print(f"{os.waitstatus_to_exitcode(status)}{state}")


if __name__ == "__main__":
    main()
