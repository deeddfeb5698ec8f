#!/usr/bin/env bash
# Checks a built Windows executable: PE32 (32-bit) or PE32+ (64-bit), console
# subsystem, and no DLL beyond those that come with Windows.
# Usage: check-windows-exe.sh EXE 32|64 [OBJDUMP]
set -euo pipefail
exe=$1 bits=$2 objdump=${3:-objdump}
case $bits in
  32) magic=010b format=PE32 ;;
  64) magic=020b format=PE32+ ;;
  *) echo "bits must be 32 or 64" >&2; exit 2 ;;
esac
headers=$("$objdump" -p "$exe")
fail=0
field() { awk -v name="$1" '$1 == name { print $2; exit }' <<<"$headers"; }
[ "$(field Magic)" = "$magic" ] || { echo "$exe: not $format"; fail=1; }
[ "$(field Subsystem)" = 00000003 ] || { echo "$exe: not a console program"; fail=1; }
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -u)
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | advapi32.dll) ;;
    *) echo "$exe: needs $dll"; fail=1 ;;
  esac
done
[ "$fail" = 0 ] && echo "$exe: $format console executable; imports: $(echo $dlls)"
exit "$fail"
