"""Writes a C++ source that carries files inside the page's program, each under the path the
native game reads it from: the page has no file system, and reads them through ReadTextFile.

Usage: embed-files.py OUTPUT.cpp PATH=FILE...   (PATH as the game names it, FILE to read)
"""
import sys


def array(name, data):
    rows = [", ".join(f"0x{b:02x}" for b in data[i:i + 24]) for i in range(0, len(data), 24)]
    return f"const unsigned char {name}[] = {{\n" + ",\n".join(rows) + "\n};\n"


def main(target, pairs):
    arrays = []
    entries = []
    for number, pair in enumerate(pairs):
        path, sep, source = pair.partition("=")
        if not sep or not path or not source or '"' in path or "\\" in path:
            sys.exit(f"embed-files: '{pair}' is not PATH=FILE")
        with open(source, "rb") as f:
            data = f.read()
        if not data:
            sys.exit(f"embed-files: {source} is empty")
        arrays.append(array(f"File{number}", data))
        entries.append(f'    {{"{path}", File{number}, {len(data)}}},\n')
    with open(target, "w", encoding="utf-8") as f:
        f.write("// Made by web/embed-files.py from the game's files; the build makes it again.\n"
                '#include "platform/web/WebFiles.h"\n\nnamespace platform {\n\nnamespace {\n\n'
                + "\n".join(arrays) + "\n}  // namespace\n\nconst PageFile PageFiles[] = {\n"
                + "".join(entries) + "};\n"
                f"const size_t PageFileCount = {len(entries)};\n\n}}  // namespace platform\n")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: embed-files.py OUTPUT.cpp PATH=FILE...")
    main(sys.argv[1], sys.argv[2:])
