#!/usr/bin/env bash
# Takes the AppStream screenshots again: the app tests draw each situation on the test X server
# and save it; the ones the metainfo names are copied into data/screenshots. Run after the app's
# looks change, from a release build (make build).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=(dashboard-invitation dashboard-request dashboard-connected walkthrough-welcome)
output=build/release/test-output/app
rm -rf "$output"
bash scripts/with-test-env.sh build/release/tests/app/app_test >/dev/null
mkdir -p data/screenshots
for shot in "${shots[@]}"; do
  cp "$output/$shot.png" "data/screenshots/$shot.png"
  echo "data/screenshots/$shot.png"
done
