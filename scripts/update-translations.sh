#!/usr/bin/env bash
# Gathers the windows' texts (src/ui, src/app) into translations/visagist_en.ts with Qt's
# lupdate: a new text comes in unfinished, a text gone from the code goes. Translate what is
# unfinished (Qt Linguist, or the .ts by hand) and commit the .ts.
# --check: updates a copy instead and fails when the .ts is not current or a text lacks its
# English (scripts/check-translations.py).
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
ts=translations/visagist_en.ts

gather() {
    "$LUPDATE" -silent -locations none -no-obsolete -source-language zh_CN -target-language en \
        -I src src/ui src/app -ts "$1"
}

if [[ ${1:-} != --check ]]; then
    gather "$ts"
    exec python3 scripts/check-translations.py "$ts"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/visagist_en.ts"
gather "$work/visagist_en.ts"
if ! cmp -s "$ts" "$work/visagist_en.ts"; then
    diff -u "$ts" "$work/visagist_en.ts" | head -60 || true
    echo "$ts is not current: run scripts/update-translations.sh and translate what is new" >&2
    exit 1
fi
python3 scripts/check-translations.py "$ts"
