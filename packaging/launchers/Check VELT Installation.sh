#!/bin/sh
# Double-click to check the VELT installation: the installer's check opens in a window and says
# why VELT might not show up in the game. It changes nothing; a "Fix" button on its report
# fixes what can be fixed. A file manager may start this from any folder, so the program is
# looked for beside this file.
here=$(dirname "$(readlink -f "$0")")
exec "$here/velt-installer" --mode check "$@"
