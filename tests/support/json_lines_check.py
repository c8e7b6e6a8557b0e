#!/usr/bin/python3
"""Checks JSON lines against a JSON Schema (draft 2020-12) with Debian's
python3-jsonschema: reads one JSON text per line on standard input and
prints one verdict per line, in order: "valid", or "invalid: " and why.

    json_lines_check.py SCHEMA < lines

Exit code 0 when the schema itself is sound (whatever the lines), 2 when it
is not or cannot be read."""

import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    try:
        jsonschema.Draft202012Validator.check_schema(schema)
    except jsonschema.SchemaError as e:
        print(f"the schema is not a sound draft 2020-12 schema: {e.message}", file=sys.stderr)
        return 2
    validator = jsonschema.Draft202012Validator(schema)
    for line in sys.stdin.read().splitlines():
        try:
            instance = json.loads(line)
        except ValueError as e:
            print(f"invalid: not JSON ({e})")
            continue
        errors = sorted(validator.iter_errors(instance), key=lambda e: list(e.path))
        if errors:
            print("invalid: " + "; ".join(e.message for e in errors))
        else:
            print("valid")
    return 0


if __name__ == "__main__":
    sys.exit(main())
