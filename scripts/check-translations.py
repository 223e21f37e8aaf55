#!/usr/bin/env python3
"""check-translations.py TS: fails with one line per text of the .ts that has no finished
translation, whose translation still holds Chinese characters, or whose translation lacks a
place marker (%1, %2, %n) of its source."""
import re
import sys
import xml.etree.ElementTree as ElementTree

HAN = re.compile(r"[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
MARKER = re.compile(r"%(?:n|L?[1-9])")


def problems(path):
    for context in ElementTree.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            where = f"{name}: {source!r}"
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "missing"
            if kind in ("unfinished", "missing", "vanished", "obsolete"):
                yield f"{where}: {kind}"
                continue
            forms = [f.text or "" for f in translation.iter("numerusform")]
            if not forms:
                forms = [translation.text or ""]
            for text in forms:
                if not text.strip():
                    yield f"{where}: empty translation"
                elif HAN.search(text):
                    yield f"{where}: Chinese left in {text!r}"
                missing = set(MARKER.findall(source)) - set(MARKER.findall(text))
                if missing:
                    yield f"{where}: {' '.join(sorted(missing))} missing in {text!r}"


def main():
    found = list(problems(sys.argv[1]))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} texts of {sys.argv[1]} need their English", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
