#!/usr/bin/env bash
# Writes the table of the flash each firmware image uses (text +
# data) on each Cortex-M build of firmware/check.sh, and the toolchain that
# built them, so that the table is the build's and cannot go stale: the
# firmware stage of CI compares it with docs/library.md's.
# Usage: firmware/flash-table.sh WORK_DIR   (check.sh's WORK_DIR)
#   needs: arm-none-eabi-size, arm-none-eabi-gcc
set -euo pipefail
work=$1

# n with a comma between each three digits.
grouped() {
  local n=$1 out=""
  while ((n >= 1000)); do
    out=$(printf ',%03d%s' $((n % 1000)) "$out")
    n=$((n / 1000))
  done
  echo "$n$out"
}

# The flash of IMAGE on CPU, in bytes.
flash() {
  local text data
  read -r text data _ < <(arm-none-eabi-size "$work/build-$1/firmware/$2.elf" | sed -n 2p)
  echo $((text + data))
}

echo "| image | Cortex-M0+ (QEMU \`microbit\`) | Cortex-M4F (QEMU \`mps2-an386\`) |"
echo "|---|---|---|"
while IFS='|' read -r image what; do
  m0=$(grouped "$(flash cortex-m0plus "$image")")
  m4=$(grouped "$(flash cortex-m4f "$image")")
  limit=""
  [ "$image" != plan_nearest ] || limit=" (limit 6,144)"
  echo "| \`$image\`: $what | $m0 bytes$limit | $m4 bytes |"
done <<'IMAGES'
plan_alone|start-up and one plan
plan_one|the same, and its `pllout` written as text
plan_board|`plan_one` for a board with a calibrated clock
plan_nearest|`plan_board` by the nearest rule
spur_nearest|`plan_nearest` and the worst spur of its word within 20 kHz (`synthplan_worst_spur`), both numbers as text
load_nearest|`plan_nearest` and the example board's three registers packed for it (`synthplan_pack_register`), their bytes as text
IMAGES
echo
echo "The packer's own code in \`load_nearest\` (\`synthplan_pack_register\` and the field packing it calls):"
echo "$(grouped "$("$(dirname "$0")/packer-size.sh" "$work/build-cortex-m0plus/firmware/load_nearest.elf")") bytes on the Cortex-M0+."
echo
echo "Built by $(arm-none-eabi-gcc --version | head -n 1), as \`firmware/flash-table.sh\` writes it."
