#!/usr/bin/env bash
# The installed game runs from anywhere: cmake --install into a folder of the build tree, then the
# installed binary, started from another folder, shows the title with the art it was installed
# with (a picture taken out of the installed copy goes missing there, not in the build's).
#   install.sh MIVORIA_BINARY BUILD_DIR
set -euo pipefail
build=$(cd "$2" && pwd)
prefix=$(mktemp -d "$build/install-test-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin/mivoria
res=$prefix/share/mivoria/res
[ -x "$bin" ] || { echo "no installed binary"; exit 1; }
[ -d "$res/images" ] || { echo "no installed resources"; exit 1; }

# The title's art from the installed copy, started from a folder that holds nothing of the game.
title() {
    (cd "$prefix" && printf 'wait 1500\nscene\nfind background\nquit\n' | "$bin" --headless --docs "$prefix/docs" --set debug=true)
}
answers=$(title)
echo "$answers" | head -c 600
echo
echo "$answers" | grep -q '"scene":"menu"' || { echo "the installed game did not reach its title"; exit 1; }
echo "$answers" | sed -n 3p | grep -q '"bounds":\[' || { echo "the title has no background picture"; exit 1; }

# Take the background out of the installed copy only: the installed game must miss it.
ls "$res"/menu/bg*.png >/dev/null || { echo "no background picture installed"; exit 1; }
rm -f "$res"/menu/bg*.png
after=$(title)
echo "$after" | sed -n 3p | grep -q '"bounds":\[' && {
    echo "the installed game still shows the background: it reads another copy of the art"
    exit 1
}
echo "install: ok"
