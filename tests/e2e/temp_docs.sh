#!/usr/bin/env bash
# A headless run without --docs keeps its files in a folder of its own in the system's temporary
# folder and removes that folder, and only it, when it ends: by quit, by the end of its input, or
# with a script it cannot read. A run with --docs leaves its documents where they are.
#   temp_docs.sh MIVORIA_BINARY BUILD_DIR
set -euo pipefail
bin=$1
build=$2
tmp=$(mktemp -d "$build/temp-docs-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export TMPDIR=$tmp/system
mkdir -p "$TMPDIR/someone-else"
echo keep >"$TMPDIR/someone-else/file"

left() { find "$TMPDIR" -mindepth 1 -maxdepth 1 ! -name someone-else | wc -l; }

# While it runs, the session is written into its own folder there.
answers=$(printf 'wait 1000\nlog\nquit\n' | "$bin" --headless --seed 3)
echo "$answers" | head -c 300
echo
[ "$(left)" -eq 0 ] || { echo "left behind after quit:"; ls -la "$TMPDIR"; exit 1; }
printf 'wait 1000\n' | "$bin" --headless --seed 3 >/dev/null
[ "$(left)" -eq 0 ] || { echo "left behind at the end of the input:"; ls -la "$TMPDIR"; exit 1; }
"$bin" --headless --script "$tmp/no-such-script" >/dev/null && { echo "a missing script is an error"; exit 1; }
[ "$(left)" -eq 0 ] || { echo "left behind after a bad script:"; ls -la "$TMPDIR"; exit 1; }
[ "$(cat "$TMPDIR/someone-else/file")" = keep ] || { echo "another program's files were touched"; exit 1; }

# The documents folder a run is given stays, with the session in it.
printf 'wait 1000\nquit\n' | "$bin" --headless --docs "$tmp/docs" >/dev/null
[ -s "$tmp/docs/session.dat" ] || { echo "the given documents folder lost its session"; exit 1; }
echo "temp docs: ok"
