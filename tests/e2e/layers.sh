#!/usr/bin/env bash
# Runs the layer check over a tree that breaks each rule once and wants it to
# fail with exactly the refusals of expected.txt (in any order).
set -uo pipefail
check="$1"
tree="$2"
out="$(bash "$check" "$tree" 2>&1)"
rc=$?
if [ "$rc" -ne 1 ]; then
  echo "the check exited $rc over a tree with refused includes, not 1:" >&2
  echo "$out" >&2
  exit 1
fi
if ! diff <(sort <<<"$out") <(sort "$tree/expected.txt"); then
  echo "the refusals above differ from $tree/expected.txt (< what the check said)" >&2
  exit 1
fi
echo "every refusal as expected"
