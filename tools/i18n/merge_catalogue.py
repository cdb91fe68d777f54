#!/usr/bin/env python3
"""Merges the translation fragments (assets/i18n/*.json, one per area) into the one translations document.

Each fragment is {"hi": {"English": "translation", ...}, ...}; fragments are read in name order and a later one
wins for the same text. The output keeps the language order of the first fragment that names each language.

With --split DIR --langs hi,mr,... it also writes DIR/<code>.json for each of those languages, a document of the
same shape holding that language alone (empty when no fragment names it), so the application reads only the
language it shows.

    merge_catalogue.py OUT [--split DIR --langs CODES] FRAGMENT...
"""
import json
import os
import sys


def main() -> int:
    args = sys.argv[1:]
    out = args.pop(0)
    split_dir, langs = None, []
    while args and args[0].startswith("--"):
        flag = args.pop(0)
        if flag == "--split":
            split_dir = args.pop(0)
        elif flag == "--langs":
            langs = [c for c in args.pop(0).split(",") if c]
        else:
            print(f"unknown option {flag}", file=sys.stderr)
            return 2
    catalogue: dict = {}
    for part in sorted(args):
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
    if split_dir:
        os.makedirs(split_dir, exist_ok=True)
        for lang in langs:
            with open(os.path.join(split_dir, f"{lang}.json"), "w", encoding="utf-8") as f:
                json.dump({lang: catalogue.get(lang, {})}, f, ensure_ascii=False, separators=(",", ":"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
