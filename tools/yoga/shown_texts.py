#!/usr/bin/env python3
"""Lists the texts of assets/data/yoga.json that the screens show through the translation lookup, one JSON
string a line, in document order and without repeats. The Sanskrit names and the yama/niyama names are shown
as they stand and are left out."""
import json
import os
import sys


def shown(doc):
    out = [doc["disclaimer"], *doc["breath_groups"]]
    for b in doc["breaths"]:
        out += [b["name"], b["benefit"], *b["cues"], b["caution"], *(p["do"] for p in b["phases"])]
    out += doc["breath_safety"] + doc["gate_conditions"]
    for p in doc["poses"]:
        out += [p["name"], p["family"], *p["steps"], p["benefit"], p["caution"]]
    out += doc["pose_families"] + doc["yoga_safety"]
    for r in doc["routines"]:
        out += [r["name"], r["about"], r.get("note", "")]
    for m in doc["meditations"]:
        out += [m["name"], *m["how"], m.get("caution", "")]
    out += doc["daily_practices"]
    for y in doc["yama_niyama"]:
        out += [y["meaning"], y["kind"], y["prompt"]]
    seen, result = set(), []
    for s in out:
        if s and s not in seen:
            seen.add(s)
            result.append(s)
    return result


def main() -> int:
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "data", "yoga.json")
    with open(path, encoding="utf-8") as f:
        for s in shown(json.load(f)):
            print(json.dumps(s, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
