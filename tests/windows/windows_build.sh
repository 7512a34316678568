#!/usr/bin/env bash
# Cross-compiles every Windows-only source and the program's resource file with mingw-w64, links them into a
# console program of checks and runs it under wine: headless, quiet, in a wine prefix of its own inside the build
# folder (made on the first run, kept for the next). Fails when a source stops compiling or a check fails.
#
# The Qt side of the Windows build (the Q_OS_WIN branches of Qt files) needs Qt for Windows to link; its sources are
# checked for syntax and types against the Qt headers at hand, which declare the same interfaces.
#
#   windows_build.sh <source folder> <work folder> <g++> <windres> <wine64> <wineserver> <Qt include folders, :-separated>
set -euo pipefail

source_dir=$1
work=$2
cxx=$3
windres=$4
wine=$5
wineserver=$6
# The system's own include folder may be among Qt's; its C library headers are not Windows's.
qt_includes=()
IFS=: read -r -a listed <<<"$7"
for folder in "${listed[@]}"; do
  [ -f "$folder/stdio.h" ] || qt_includes+=("$folder")
done

for tool in "$cxx" "$windres" "$wine" "$wineserver"; do
  if [ ! -x "$tool" ]; then
    echo "windows_build: $tool is missing: run scripts/install-deps" >&2
    exit 1
  fi
done

objects=$work/objects
mkdir -p "$objects"
rm -f "$objects"/*.o "$work/windows_checks.exe"

# The Windows folders hold every Windows-only source; the two portable helpers are the ones they build on.
sources=(
  "$source_dir"/host/utf8_text.cpp "$source_dir"/host/window_geometry.cpp
  "$source_dir"/host/windows/*.cpp "$source_dir"/app/platform/windows/*.cpp "$source_dir"/tests/windows/*.cpp
)
# The project's own warnings (designated initialisers leave the other members at their defaults on purpose).
flags=(-std=c++20 -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Werror -DUNICODE -D_UNICODE -DNOMINMAX
  -I"$source_dir/host" -I"$source_dir/app")

start=$SECONDS
printf '%s\n' "${sources[@]}" | xargs -P 4 -I{} sh -c \
  'out="$1/$(echo "$2" | sed "s|^$3/||; s|/|_|g").o"; shift 3; exec timeout 120 "$@" -c "$0" -o "$out"' \
  {} "$objects" {} "$source_dir" "$cxx" "${flags[@]}"
timeout 60 "$windres" -I "$source_dir/host/windows" "$source_dir/host/windows/larkmend.rc" -O coff \
  -o "$objects/larkmend_rc.o"
timeout 120 "$cxx" -static -o "$work/windows_checks.exe" "$objects"/*.o \
  -lshell32 -lole32 -luser32 -ladvapi32 -lwintrust -lcrypt32 -lversion

# The Windows branches of the Qt files: every source of the host and the application that names Q_OS_WIN.
mapfile -t glue < <(grep -rl --include='*.cpp' 'Q_OS_WIN' "$source_dir/host" "$source_dir/app" | grep -v '/sqlite/' || true)
printf '%s\n' "${glue[@]}" | xargs -P 4 -I{} timeout 300 "$cxx" "${flags[@]}" "${qt_includes[@]/#/-isystem}" \
  -DLARKMEND_VERSION='"0"' -fsyntax-only {}
echo "windows_build: compiled ${#sources[@]} sources and checked ${#glue[@]} Qt files in $((SECONDS - start)) s"

# No display: windows are made by wine's null driver. No Mono or Gecko: the prefix needs neither; no debugger
# when a check crashes.
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
trap 'timeout 30 "$wineserver" -k 2>/dev/null || true' EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  start=$SECONDS
  rm -rf "$WINEPREFIX"
  timeout 180 "$wine" wineboot --init >/dev/null 2>&1
  # A monitor at 175 %, where the window's origin shows truncation (17.5 becomes 17).
  cat >"$work/prefix.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:000000a8
REG
  timeout 60 "$wine" regedit /S "$work/prefix.reg" >/dev/null 2>&1
  timeout 30 "$wineserver" -w
  echo "windows_build: wine prefix made in $((SECONDS - start)) s"
fi

start=$SECONDS
status=0
timeout 60 "$wine" "$work/windows_checks.exe" web_view_title_bar "" "₹ café" || status=$?
echo "windows_build: checks ran in $((SECONDS - start)) s"
exit $status
