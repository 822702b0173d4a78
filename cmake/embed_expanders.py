#!/usr/bin/env python3
"""Writes the C++ source that carries the expanders a build has inside the archive tool.

    embed_expanders.py OUTPUT.cpp NAME=PATH...

Each NAME=PATH whose file exists is carried, byte for byte (an expander's length record
must keep matching its size); one that does not exist is left out, and the tool looks for
it beside itself as before. The output is rewritten only when it changes, so a build that
runs this every time recompiles only when an expander did.
"""
import os
import sys


def array_of(data):
    lines = []
    for start in range(0, len(data), 32):
        lines.append(",".join(str(b) for b in data[start:start + 32]))
    return ",\n".join(lines) if lines else "0"


def main():
    output = sys.argv[1]
    carried = []
    for argument in sys.argv[2:]:
        name, path = argument.split("=", 1)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                carried.append((name, f.read()))
    parts = [
        "// Made by cmake/embed_expanders.py at build time: the expanders this build carries.\n",
        '#include "tool/embedded_expanders.hpp"\n\n',
        "namespace vorrin {\nnamespace {\n\n",
    ]
    for index, (name, data) in enumerate(carried):
        parts.append(f"// {name}: {len(data)} bytes\n")
        parts.append(f"alignas(16) const std::uint8_t kExpander{index}[] = {{\n{array_of(data)}\n}};\n\n")
    parts.append("} // namespace\n\n")
    parts.append("std::span<const std::uint8_t> EmbeddedExpander(std::string_view name) {\n")
    for index, (name, data) in enumerate(carried):
        parts.append(f'  if (name == "{name}") return {{kExpander{index}, {len(data)}}};\n')
    parts.append("  (void)name;\n  return {};\n}\n\n} // namespace vorrin\n")
    text = "".join(parts)
    try:
        with open(output, "r", encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
