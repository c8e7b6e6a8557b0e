#!/usr/bin/python3
"""Reads an XML file with Python's own parser (xml.etree, not Qt's) and
prints its tree as one JSON object: {"tag", "attrib", "text", "children"}.
Exit code 1, with the parser's message, when the file is not well-formed."""

import json
import sys
import xml.etree.ElementTree as ET


def tree(element):
    return {
        "tag": element.tag,
        "attrib": dict(element.attrib),
        "text": element.text or "",
        "children": [tree(child) for child in element],
    }


def main():
    try:
        root = ET.parse(sys.argv[1]).getroot()
    except ET.ParseError as e:
        print(f"not well-formed: {e}", file=sys.stderr)
        return 1
    print(json.dumps(tree(root), ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
