#!/usr/bin/env bash
# Builds the firmware for each Cortex-M toolchain, runs its plan check under
# QEMU with semihosting, and compares the rows byte for byte with the host's
# own rows of the same inputs, the boards' included; runs the calibrated
# board's image too. Prints the flash of each image.
# Usage: firmware/check.sh HOST_BUILD_DIR [WORK_DIR]
#   HOST_BUILD_DIR: a host build that has made firmware/plan_check_host
#   needs: gcc-arm-none-eabi, libnewlib-arm-none-eabi, qemu-system-arm
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
host_build=$1
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd) # absolute: some steps run from the builds

host_check=$host_build/firmware/plan_check_host
if [ ! -x "$host_check" ]; then
  echo "firmware/check.sh: no $host_check; build it first:" >&2
  echo "  cmake -S $source_dir -B $host_build && cmake --build $host_build --target plan_check_host" >&2
  exit 2
fi
"$host_check" >"$work/host.csv"
failed=0
for cpu in cortex-m0plus cortex-m4f; do
  build=$work/build-$cpu
  cmake -S "$source_dir" -B "$build" --toolchain "$source_dir/cmake/toolchains/$cpu.cmake" \
    -DSYNTHPLAN_WERROR=ON >"$work/$cpu.configure.log"
  cmake --build "$build" --parallel >"$work/$cpu.build.log"
  machine=$(sed -n 's/^SYNTHPLAN_QEMU_MACHINE:STRING=//p' "$build/CMakeCache.txt")
  status=0
  timeout 600 qemu-system-arm -M "$machine" -nographic -monitor none -serial none \
    -semihosting-config enable=on,target=native -kernel "$build/firmware/plan_check.elf" \
    >"$work/$cpu.csv" || status=$?
  rows=$(wc -l <"$work/$cpu.csv")
  if [ "$status" -ne 0 ]; then
    echo "$cpu ($machine): the check ended with status $status after $rows rows"
    failed=1
  elif ! cmp -s "$work/host.csv" "$work/$cpu.csv"; then
    echo "$cpu ($machine): rows differ from the host's"
    diff "$work/host.csv" "$work/$cpu.csv" | head -10 || true
    failed=1
  else
    echo "$cpu ($machine): $rows rows, the same as the host's"
  fi
  # plan_board plans 55000002 Hz for the board 2 ppm fast, and plan_nearest
  # 2147483000 Hz by the nearest rule: each pllout is that row's, as the host
  # wrote it; spur_nearest writes that plan's spur, as the host's; and
  # load_nearest the example board's registers for it, their bytes as the
  # host packed them.
  for image in plan_board plan_nearest spur_nearest load_nearest; do
    if [ "$image" == plan_board ]; then
      expected=$(awk -F, '$1 == "board" { board = $2 } board == "80000000160" && $1 == "55000002" { print $5; exit }' \
        "$work/host.csv")
    elif [ "$image" == plan_nearest ]; then
      expected=$(awk -F, '$1 == "board" { board = $2 } board == "80000000160" && $1 == "nearest" && $2 == "2147483000" { print $6; exit }' \
        "$work/host.csv")
    elif [ "$image" == spur_nearest ]; then
      expected=$(awk -F, '$1 == "spur_nearest" { print $2 "," $3 }' "$work/host.csv")
    else
      expected=$(awk -F, '$1 == "load" { print; exit }' "$work/host.csv")
    fi
    actual=$(timeout 60 qemu-system-arm -M "$machine" -nographic -monitor none -serial none \
      -semihosting-config enable=on,target=native -kernel "$build/firmware/$image.elf") || true
    if [ -z "$expected" ] || [ "$actual" != "$expected" ]; then
      echo "$cpu ($machine): $image wrote \"$actual\", the host \"$expected\""
      failed=1
    else
      echo "$cpu ($machine): $image wrote $actual, as the host"
    fi
  done
  for image in plan_one plan_alone plan_board plan_nearest spur_nearest load_nearest; do
    read -r text data _ < <(arm-none-eabi-size "$build/firmware/$image.elf" | sed -n 2p)
    echo "  $image: $((text + data)) bytes of flash (text $text + data $data)"
    # The packer's own code stays well under a kibibyte on a Cortex-M0+.
    if [ "$cpu" == cortex-m0plus ] && [ "$image" == load_nearest ]; then
      packer=$("$here/packer-size.sh" "$build/firmware/load_nearest.elf")
      echo "  the packer's code: $packer bytes"
      if [ "$packer" -gt 1024 ]; then
        echo "  the packer is $packer bytes on $cpu, above 1,024"
        failed=1
      fi
    fi
    # The nearest rule fits a small part's flash beside its firmware.
    if [ "$cpu" == cortex-m0plus ] && [ "$image" == plan_nearest ] && [ $((text + data)) -gt 6144 ]; then
      echo "  plan_nearest is over its 6,144 bytes on $cpu"
      failed=1
    fi
  done
done

# As a firmware project takes it: the installed library of each CPU (with its
# CMake package, pkg-config file and tarball), found with find_package; and
# the sources by add_subdirectory, which build nothing but the library.
expected_plans=$'55000001.942010\n55000001.956448'
for cpu in cortex-m0plus cortex-m4f; do
  build=$work/build-$cpu
  prefix=$work/install-$cpu
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >"$work/$cpu.install.log"
  installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
  want="./include/synthplan/alias.hpp ./include/synthplan/board.hpp ./include/synthplan/calibration.hpp ./include/synthplan/detail/elementary.hpp ./include/synthplan/detail/exact_double.hpp ./include/synthplan/detail/wide_integer.hpp ./include/synthplan/export.h ./include/synthplan/hop.hpp ./include/synthplan/load.hpp ./include/synthplan/nearest.hpp ./include/synthplan/ordinary.hpp ./include/synthplan/plan.h ./include/synthplan/plan.hpp ./include/synthplan/search.hpp ./include/synthplan/settle.hpp ./include/synthplan/spur.hpp ./include/synthplan/text.hpp ./include/synthplan/version.h ./lib/cmake/synthplan/synthplanConfig.cmake ./lib/cmake/synthplan/synthplanConfigVersion.cmake ./lib/cmake/synthplan/synthplanTargets-minsizerel.cmake ./lib/cmake/synthplan/synthplanTargets.cmake ./lib/libsynthplan.a ./lib/pkgconfig/synthplan.pc ./share/doc/synthplan/copyright "
  if [ "$installed" != "$want" ]; then
    echo "$cpu: cmake --install installed: $installed"
    failed=1
  fi
  (cd "$build" && cpack -G TGZ >"$work/$cpu.cpack.log")
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  if [ ! -f "$build/synthplan-$version-$cpu.tar.gz" ]; then
    echo "$cpu: cpack made $(cd "$build" && ls ./*.tar.gz)"
    failed=1
  fi
  machine=$(sed -n 's/^SYNTHPLAN_QEMU_MACHINE:STRING=//p' "$build/CMakeCache.txt")
  for how in package subdirectory; do
    app=$work/consumer-$cpu-$how
    rm -rf "$app"
    if ! cmake -S "$source_dir/tests/packaging/firmware_consumer" -B "$app" \
      --toolchain "$source_dir/cmake/toolchains/$cpu.cmake" -DHOW=$how -DSYNTHPLAN_SOURCE_DIR="$source_dir" \
      -DCMAKE_PREFIX_PATH="$prefix" >"$app.configure.log" 2>&1 ||
      ! cmake --build "$app" >"$app.build.log" 2>&1; then
      echo "$cpu: the firmware project taking synthplan by $how did not build:"
      tail -n 20 "$app.configure.log" "$app.build.log"
      failed=1
      continue
    fi
    plans=$(timeout 60 qemu-system-arm -M "$machine" -nographic -monitor none -serial none \
      -semihosting-config enable=on,target=native -kernel "$app/app.elf") || true
    if [ "$plans" != "$expected_plans" ]; then
      echo "$cpu: the firmware project taking synthplan by $how wrote \"$plans\""
      failed=1
    else
      echo "$cpu: a firmware project taking synthplan by $how plans as the host"
    fi
  done
done
exit $failed
