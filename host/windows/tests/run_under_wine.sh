#!/usr/bin/env bash
# Runs the Windows host program's tests under Wine on a virtual X display: the driver starts the program once
# per case and checks what the stand-in engine recorded. The Wine prefix is made once in the host's build
# folder and kept for later runs.
set -euo pipefail
build=$1
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
# The window manager's stand-in beside the program records the title bar calls; no Mono or Gecko prompts.
export WINEDLLOVERRIDES="dwmapi=n;mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
# The install layout with the window manager's stand-in beside the program, which the driver runs.
rm -rf "$build/test-install"
cp -r "$build/bin" "$build/test-install"
cp "$build/test-bin/dwmapi.dll" "$build/test-install/"
status=0
xvfb-run -a -s "-screen 0 2560x1600x24" wine "$build/host_test_driver.exe" || status=$?
# This prefix's server only: it would otherwise linger a few seconds after the last program.
wineserver -k 2>/dev/null || true
exit $status
