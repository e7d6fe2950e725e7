"""Writes a JSON file without the whitespace between its tokens.

Every token, numbers and strings alike, stays byte for byte as written, so the result reads as
exactly the same values as the original. Usage: compact-json.py INPUT OUTPUT
"""
import json
import re
import sys

STRING_OR_SPACE = re.compile(r'("(?:[^"\\]|\\.)*")|\s+')


def compact(text):
    return STRING_OR_SPACE.sub(lambda m: m.group(1) or "", text)


def main(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    result = compact(text)
    # The same values, or the build stops: a slip here must never change the page's scene.
    if json.loads(result) != json.loads(text):
        sys.exit(f"compact-json: {source} reads differently once compacted")
    with open(target, "w", encoding="utf-8") as f:
        f.write(result)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
