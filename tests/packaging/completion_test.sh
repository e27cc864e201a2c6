#!/usr/bin/env bash
# The bash completions, run as bash runs them while typing: for each line typed so far, what the
# completion must offer and what it must not.
# Usage: completion_test.sh COMPLETIONS_DIR
set -uo pipefail
completions=$1
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "SKIPPED: bash-completion is not installed ($framework)"; exit 0; }
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completions/tidewell-host"
# shellcheck source=/dev/null
source "$completions/tidewell-device"
# shellcheck source=/dev/null
source "$completions/tidewell-host-ctl"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/host.conf" "$work/record.json"
mkdir "$work/frames"
cd "$work" || exit 1

# offered LINE: what completing the last word of LINE offers, one a line.
offered() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  "_${COMP_WORDS[0]//-/_}"
  printf '%s\n' "${COMPREPLY[@]}"
}

passed=0 failed=0
# Each case: the line typed | words that must be offered | words that must not (space separated).
cases=(
  "tidewell-host --|--headless --local-test --version|--allow-input"
  "tidewell-host --headless --allow-|--allow-input --allow-clipboard --allow-files --allow-audio|--headless"
  "tidewell-host --headless --co|--config|"
  "tidewell-host --headless --config |host.conf frames|"
  "tidewell-host --headless --secrets |frames|host.conf"
  "tidewell-host --headless --mic-device ||--allow-input --config"
  "tidewell-device |pair connect --version|--stats"
  "tidewell-device pair --|--name --digits --save --timeout --host|--stats --frames"
  "tidewell-device connect --|--frames --stats --ping --no-frame-seen --host|--save"
  "tidewell-device connect |record.json|--stats"
  "tidewell-device connect --frames |frames|record.json"
  "tidewell-host-ctl |status invite watch approve decline disconnect devices revoke allow|--headless"
  "tidewell-host-ctl re|revoke|status"
  "tidewell-host-ctl revoke |all|revoke"
  "tidewell-host-ctl approve ||status"
  "tidewell-host-ctl allow |input clipboard files audio|on"
  "tidewell-host-ctl allow input |on off|input"
)
for case in "${cases[@]}"; do
  IFS='|' read -r line wanted unwanted <<<"$case"
  got=$(offered "$line")
  for word in $wanted; do
    if grep -qxF -- "$word" <<<"$got"; then passed=$((passed + 1)); else
      echo "FAILED: '$line' does not offer $word (offers: $(tr '\n' ' ' <<<"$got"))"
      failed=$((failed + 1))
    fi
  done
  for word in $unwanted; do
    if grep -qxF -- "$word" <<<"$got"; then
      echo "FAILED: '$line' offers $word"
      failed=$((failed + 1))
    else passed=$((passed + 1)); fi
  done
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
