#!/usr/bin/env bash
# Checks one kind of the package's data files with the tools a distribution checks them with.
# Usage: check_data.sh KIND ARGS...; prints what is wrong and exits 1, or exits 0.
set -uo pipefail
kind=$1
shift

problems=0
problem() {
  echo "FAILED: $*"
  problems=$((problems + 1))
}
# quiet COMMAND...: the command must succeed and say nothing.
quiet() {
  local said
  said=$("$@" 2>&1) || { problem "$* exited $?: $said"; return; }
  [ -z "$said" ] || problem "$*: $said"
}

case $kind in
  desktop)  # FILE
    quiet desktop-file-validate "$1"
    ;;
  metainfo)  # FILE VERSION DATE
    appstreamcli validate --no-net --pedantic "$1" >/tmp/metainfo.$$ 2>&1 ||
      problem "appstreamcli validate: $(cat /tmp/metainfo.$$)"
    rm -f /tmp/metainfo.$$
    grep -q "<release version=\"$2\" date=\"$3\">" "$1" || problem "$1 has no release $2 of $3"
    ;;
  unit)  # UNIT BINDIR BUILT_BINDIR MANPATH
    # The unit as installed, except that its program is the one just built.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/run"
    sed "s|$2/|$3/|g" "$1" >"$work/$(basename "$1")"
    XDG_RUNTIME_DIR="$work/run" HOME="$work" MANPATH="$4" quiet systemd-analyze --user verify "$work/$(basename "$1")"
    ;;
  man)  # PAGE...
    for page in "$@"; do
      said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
      [ -z "$said" ] || problem "$page: $said"
      [ -n "$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)" ] || problem "$page renders empty"
    done
    ;;
  icons)  # ICON_DIR SIZE...: DIR/NxN/*.png is N by N pixels
    icon_dir=$1
    shift
    for size in "$@"; do
      for png in "$icon_dir/${size}x${size}"/*.png; do
        [ -f "$png" ] || { problem "no ${size}x${size} icon"; continue; }
        file -b "$png" | grep -q "^PNG image data, $size x $size," || problem "$png: $(file -b "$png")"
      done
    done
    ;;
  documented | commands)  # MAN_PAGE COMPLETION PROGRAM ARGS...: every option (or command word) in the program's help
    page=$1 completion=$2
    shift 2
    help=$("$@" 2>&1)
    if [ "$kind" = documented ]; then
      names=$(grep -oE -- '(^|[[ ,])--[a-z][a-z-]*' <<<"$help" | grep -oE -- '--[a-z-]+' | sort -u)
      in_page='(^|[^a-z-])NAME([^a-z-]|$)'
    else
      names=$(grep -oE '^  [a-z]+' <<<"$help" | tr -d ' ' | sort -u)
      in_page='^ +NAME( |$)'  # a paragraph of its own under COMMANDS
    fi
    [ -n "$names" ] || problem "nothing of kind $kind in the help of $*"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    for name in $names; do
      grep -qE -- "${in_page//NAME/$name}" <<<"$text" || problem "$name is not in $(basename "$page")"
      grep -qE -- "(^|[^a-z-])$name([^a-z-]|$)" "$completion" || problem "$name is not completed by $completion"
    done
    ;;
  *)
    problem "unknown kind $kind"
    ;;
esac
[ "$problems" -eq 0 ]
