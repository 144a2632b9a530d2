#!/bin/sh
# JSON Lines read back by jq: every line an object whose keys are the CSV
# header's, in its order, and whose values, as jq reads them, are the CSV
# row's numbers (jq may write a number shorter, never another one).
# Usage: jsonl_jq_test.sh JQ SYNTHPLAN_SWEEP...   (the sweep's command: an
# emulator and its options may come first)
set -eu
jq=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for args in "462813 462900" "--in-band --ppb 2 2147483000 2147483647 7" "--nearest --in-band 60000000 60000100" \
  "--hop --tones 144489000:1.464844:4" "--hop --phase-bits 14 --harmonics 16 --tones 59826000:20:5"; do
  # shellcheck disable=SC2086 # the arguments are words
  "$@" --format jsonl $args >"$work/rows.jsonl"
  # shellcheck disable=SC2086
  "$@" $args >"$work/rows.csv"
  header=$(head -1 "$work/rows.csv")
  keys=$("$jq" -r 'keys_unsorted | join(",")' "$work/rows.jsonl" | sort -u)
  if [ "$keys" != "$header" ]; then
    echo "keys $keys, not $header" >&2
    exit 1
  fi
  # Each value as jq reads it against the CSV's, as numbers, through awk.
  "$jq" -r '[.[] | if type == "boolean" then (if . then 1 else 0 end) else . end] | map(tostring) | join(",")' \
    "$work/rows.jsonl" >"$work/back.csv"
  if ! tail -n +2 "$work/rows.csv" | paste -d'|' - "$work/back.csv" |
    awk -F'|' '{ n = split($1, a, ","); split($2, b, ","); for (i = 1; i <= n; i++) if (a[i] + 0 != b[i] + 0) { print NR ": " $0; exit 1 } }'; then
    echo "jq read other numbers back: $args" >&2
    exit 1
  fi
  echo "read back: $(wc -l <"$work/rows.jsonl") rows of $args"
done
