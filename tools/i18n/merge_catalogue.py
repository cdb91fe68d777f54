#!/usr/bin/env python3
"""Merges the translation fragments (assets/i18n/*.json, one per area) into the one translations document.

Each fragment is {"hi": {"English": "translation", ...}, ...}; fragments are read in name order and a later one
wins for the same text. The output keeps the language order of the first fragment that names each language.
"""
import json
import sys


def main() -> int:
    out, parts = sys.argv[1], sorted(sys.argv[2:])
    catalogue: dict = {}
    for part in parts:
        with open(part, encoding="utf-8") as f:
            doc = json.load(f)
        if not isinstance(doc, dict):
            print(f"{part}: top level is not an object", file=sys.stderr)
            return 1
        for lang, texts in doc.items():
            if not isinstance(texts, dict):
                print(f"{part}: {lang} is not an object", file=sys.stderr)
                return 1
            catalogue.setdefault(lang, {}).update(texts)
    with open(out, "w", encoding="utf-8") as f:
        json.dump(catalogue, f, ensure_ascii=False, separators=(",", ":"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
