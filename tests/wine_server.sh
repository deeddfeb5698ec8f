#!/bin/sh
# Starts or stops the Wine server that the tests of the Windows build share.
# It stays up between the tool's runs: a fresh start costs a second, and
# Wine's own services stopping and starting again can stall a run for
# seconds. It ends by itself 30 s after the last run if "stop" never comes.
# Usage: wine_server.sh start|stop WINE, with WINEPREFIX set.
set -eu
wine=$2
server=$(dirname "$wine")/wineserver
case $1 in
  start)
    mkdir -p "$WINEPREFIX"
    # No output stream is passed on: a server holding it open would keep
    # whoever reads it waiting.
    "$server" -p30 </dev/null >/dev/null 2>&1
    # Fills the prefix on its first use (a few seconds).
    "$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k 2>/dev/null || true  # already ended by itself
    ;;
esac
