#!/usr/bin/env bash
# Copies the icons the screens use from the Material Design icon set (npm package
# @material-design-icons/svg, Apache-2.0, "round" style) into assets/icons/.
# Usage: tools/icons/update-icons.sh [extra icon names...]   (adds them to icons.txt)
set -euo pipefail
cd "$(dirname "$0")"
version=0.14.15
list=icons.txt
for extra in "$@"; do grep -qx "$extra" "$list" || echo "$extra" >>"$list"; done
sort -u -o "$list" "$list"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@material-design-icons/svg@$version" >/dev/null && tar xzf ./*.tgz)
out=../../assets/icons
mkdir -p "$out"
while read -r name; do
    [ -n "$name" ] || continue
    cp "$work/package/round/$name.svg" "$out/$name.svg"
done <"$list"
cp "$work/package/LICENSE" "$out/LICENSE"
echo "icons: $(wc -l <"$list") from @material-design-icons/svg@$version"
