#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer it may not see. The layers, lowest
# first: common < imaging < text < game < maker < ui, with cli and app on top. Each line below
# names a folder and the folders its files may include.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

declare -A allowed=(
    [common]="common"
    [imaging]="common imaging"
    [text]="common imaging text"
    [game]="common imaging game"
    [maker]="common imaging maker"
    [ui]="common imaging text game maker ui"
    [cli]="common imaging text game maker cli"
    [app]="common imaging text game maker ui app"
)

status=0
for layer in "${!allowed[@]}"; do
    folder="$root/src/$layer"
    [[ -d $folder ]] || continue
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        included=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"/]+)\/.*/\1/' <<<"$rest")
        [[ -d $root/src/$included ]] || continue # a header of a library, not one of ours
        if [[ " ${allowed[$layer]} " != *" $included "* ]]; then
            echo "${file#"$root"/}:$line: $layer may not include $included"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$folder" \
                 --include='*.h' --include='*.cpp' || true)
done
if ((status == 0)); then echo "every include looks down"; fi
exit $status
