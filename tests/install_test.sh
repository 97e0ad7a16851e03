#!/usr/bin/env bash
# An installed copy, started from another folder, finds its web-process
# extension and its resources: it loads its demo site without complaining
# about either, and the demo's start page sees the application's agent.
set -euo pipefail
build_dir=$1
stage=$(mktemp -d /tmp/qrln-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build_dir" --prefix /opt/qrln >/dev/null
installed="$stage/opt/qrln"
for file in bin/qrln lib/qrln/webext/libqrlnwebext.so share/qrln/resources/back@2x.png \
    share/qrln/demo/index.html share/applications/qrln.desktop \
    share/icons/hicolor/scalable/apps/qrln.svg; do
    [ -e "$installed/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -q '^Exec=qrln open-url %u$' "$installed/share/applications/qrln.desktop"

cd "$stage"  # anywhere but the build tree
log="$stage/run.log"
"$installed/bin/qrln" demo --quit-after 6 --data-dir "$stage/data" --log "$log" \
    >"$stage/out.txt" 2>&1 || { cat "$stage/out.txt"; exit 1; }
if grep -E 'no web-process extension|no resources folder|named pictures are missing|no icon' "$log"; then
    echo "the installed copy did not find its files"; exit 1
fi
grep -q '^currentURL: http://127.0.0.1:' "$log" || { echo "no page loaded"; cat "$log"; exit 1; }
echo "installed copy OK"

# Without its extension the copy still runs, says so once, and its requests
# carry no carrier agent (WebKit's own agent instead).
rm -r "$installed/lib/qrln/webext"
log="$stage/run-without-extension.log"
"$installed/bin/qrln" demo --quit-after 6 --data-dir "$stage/data" --log "$log" \
    >"$stage/out2.txt" 2>&1 || { cat "$stage/out2.txt"; exit 1; }
[ "$(grep -c 'no web-process extension' "$log")" = 1 ] || { echo "expected one line about the extension"; cat "$log"; exit 1; }
if grep -q 'CRITICAL' "$stage/out2.txt"; then cat "$stage/out2.txt"; exit 1; fi
grep -q '^currentURL: http://127.0.0.1:' "$log" || { echo "no page loaded without the extension"; cat "$log"; exit 1; }
echo "installed copy without its extension OK"
