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
  documented)  # MAN_PAGE COMPLETION PROGRAM ARGS...: every option in the program's help
    page=$1 completion=$2
    shift 2
    help=$("$@" 2>&1)
    options=$(grep -oE -- '(^|[[ ,])--[a-z][a-z-]*' <<<"$help" | grep -oE -- '--[a-z-]+' | sort -u)
    [ -n "$options" ] || problem "no options in the help of $*"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    for option in $options; do
      grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || problem "$option is not in $(basename "$page")"
      grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$completion" || problem "$option is not completed by $completion"
    done
    ;;
  commands)  # MAN_PAGE COMPLETION PROGRAM ARGS...: every command word the program's help lists
    page=$1 completion=$2
    shift 2
    help=$("$@" 2>&1)
    words=$(grep -oE '^  [a-z]+' <<<"$help" | tr -d ' ' | sort -u)
    [ -n "$words" ] || problem "no commands in the help of $*"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    for word in $words; do
      grep -qE -- "^ +$word( |$)" <<<"$text" || problem "command $word is not described in $(basename "$page")"
      grep -qE -- "(^|[' ])$word([' ]|$)" "$completion" || problem "command $word is not completed by $completion"
    done
    ;;
  *)
    problem "unknown kind $kind"
    ;;
esac
[ "$problems" -eq 0 ]
