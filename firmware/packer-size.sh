#!/usr/bin/env bash
# The bytes of code the load words' packer takes in IMAGE: the C face
# synthplan_pack_register and the field packing and byte order it calls
# (their symbols' sizes, as arm-none-eabi-nm gives them).
# Usage: firmware/packer-size.sh IMAGE.elf
set -euo pipefail
total=0
while read -r _ size _ _; do
  total=$((total + 16#$size))
done < <(arm-none-eabi-nm -S -C "$1" | grep -E 'synthplan_pack_register|load_field|load_bytes')
echo "$total"
