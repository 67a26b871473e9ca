#!/usr/bin/env bash
# view-memory.sh: measures what the 3-D view takes to draw a model, as a
# container's memory limit counts it. Each run starts the editor on one
# model in a memory control group of its own (roomy: nothing is refused),
# waits until the model is loaded and the editor idle, and then reads the
# group's charge at each step:
#   loaded   the model read and shown in the tree (the base of the growths)
#   shown    View > 3D on and the first frames drawn
#   redrawn  "Reset Motion" pressed: one more frame of the same view
#   resized  the window made 1590 x 1190 (--resize), the view drawn at its
#            new size
# and the group's peak over each step. It prints one line a run:
#   <kind> <count> <view px> <shown> <redrawn> <peak> <resized px> <resized> <peak'>
# in MB above the loaded charge: "peak" is the highest charge from loaded
# to redrawn (what showing the model took), "peak'" the highest once the
# window was resized (under cgroup version 2, whose peak cannot be reset,
# the highest of the whole run). drawing/ZagModel.cpp keeps the figures
# the estimate of ZagModel::memoryToDraw is held to; llvmpipe's threads
# take more or less of it as the machine's load lets them, so repeat a run
# before reading much into one figure.
#
#   scripts/with-xvfb.sh bench/view-memory.sh [--editor PATH] [--kinds LIST]
#       [--sizes LIST] [--resize WxH] [--seconds S]
#
# Kinds: bones (prisms of 4 sides, 12 triangles each), lines (2 segments
# each), strips (1 triangle each), polygons (1 triangle each), examples
# (examples/example.mdl with example.dof). Sizes: the counts of each dense
# kind (default 10000,100000,350000,700000). The editor defaults to the
# release build (build/release/app/varko); give build/asan/app/varko for
# the sanitizers' figures. Needs root, a memory controller (cgroup version
# 1 or 2), DISPLAY and xdotool.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
kinds="examples bones lines strips polygons" sizes="10000,100000,350000,700000" seconds=300
resize=1590x1190
editor=$here/build/release/app/varko
while [ $# -gt 0 ]; do
  case "$1" in
    --editor) editor=$2; shift 2 ;;
    --kinds) kinds=${2//,/ }; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --resize) resize=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) echo "view-memory: unknown option $1" >&2; exit 2 ;;
  esac
done
exec 3>&2
fail() { echo "view-memory: $*" >&3; exit 2; }
[ -x "$editor" ] || fail "no editor at $editor"
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set (run it under scripts/with-xvfb.sh)"
command -v xdotool >/dev/null || fail "xdotool is not installed"
[ "$(id -u)" = 0 ] || fail "making a memory control group needs root"

# --- The group: a child of this process's own in the memory hierarchy.
own_v1=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ {print $3}' /proc/self/cgroup)
own_v2=$(awk -F: '$1 == "0" && $2 == "" {print $3}' /proc/self/cgroup)
if [ -n "$own_v1" ] && [ -d "/sys/fs/cgroup/memory$own_v1" ]; then
  groups=/sys/fs/cgroup/memory${own_v1%/}
  limit_file=memory.limit_in_bytes usage_file=memory.usage_in_bytes
  peak_file=memory.max_usage_in_bytes
elif [ -n "$own_v2" ] && [ -f /sys/fs/cgroup/cgroup.controllers ]; then
  groups=/sys/fs/cgroup${own_v2%/}
  limit_file=memory.max usage_file=memory.current peak_file=memory.peak
else
  fail "no memory controller is mounted"
fi
group=$groups/view-memory-$$
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -d "$group" ] && rmdir "$group"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# --- The files: one body, one list of count primitives.
head='Zelk Graphic Model File\nv2.00\nMATERIAL {\n NAME: m\n}\nBODY {\n NAME: pelvis\n ID: 1\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n PARENT_NAME: GLOBAL\n}\n'
geometry='VERTICES {\n NAME: v\n COORDINATES {\n  0 0 0\n  1 0 0\n  0 1 0\n }\n}\nGEOMETRY {\n BODY: pelvis\n VERTICES: v\n MATERIAL_GROUP {\n  MATERIAL: m\n  %s {\n'
dense() {  # file section line count
  { printf "$head$geometry" "$2"; yes "$3" | head -n "$4"; printf '  }\n }\n}\n'; } >"$1"
}

# --- Driving the editor through its test dump (app/TestDump.h) and XTest.
dump=$work/dump.txt
alive() { kill -0 "$pid" 2>/dev/null; }
idle() {
  local call
  read -r call <"/proc/$pid/task/$pid/syscall" 2>/dev/null || return 1
  set -- $call
  { [ "$1" = 7 ] && [ "$4" != 0x0 ]; } || [ "$1" = 271 ]
}
# Idle for half a second on end.
settle() {
  local n=0
  while alive && [ $SECONDS -lt $end ]; do
    if idle; then n=$((n + 1)); [ $n -ge 5 ] && return 0; else n=0; fi
    sleep 0.1
  done
  return 1
}
catches_dump() {
  local mask
  [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$editor")" ] || return 1
  mask=$(awk '$1 == "SigCgt:" {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((0x$mask >> 9) & 1))
}
snapshot() {
  until catches_dump; do
    alive && [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
  rm -f "$dump"
  kill -USR1 "$pid" 2>/dev/null || return 1
  while [ ! -f "$dump" ]; do
    alive && [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
  cp "$dump" "$work/last"
}
field() {
  awk -F'\t' -v t="$1" -v f="$2" '$1 == "W" && $4 == "1" && $5 == "1" &&
    ($2 == t || substr($2, length($2) - length(t)) == "." t) { print $f; exit }' "$work/last"
}
shown() { snapshot && [ -n "$(field "$1" 2)" ]; }
wait_shown() { while alive && [ $SECONDS -lt $end ]; do shown "$1" && return 0; sleep 0.1; done; return 1; }
point_at() {
  local x y w h
  IFS=, read -r x y w h <<<"$(field "$1" 7)"
  [ -n "$h" ] && xdotool mousemove $((x + w / 2)) $((y + h / 2))
}
click() { wait_shown "$1" && settle && shown "$1" && point_at "$1" && xdotool click 1; }
# The pixels of the view's drawing area in the last dump.
view_pixels() {
  local x y w h
  IFS=, read -r x y w h <<<"$(field SceneManip.glWidget 7)"
  echo $((${w:-0} * ${h:-0}))
}
usage() { cat "$group/$usage_file"; }
peak() { cat "$group/$peak_file"; }
reset_peak() { [ "$peak_file" = memory.max_usage_in_bytes ] && echo 0 >"$group/$peak_file"; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# One run; prints its line.
run() {
  local kind=$1 count=$2 file args base shown_ redrawn top px px2 resized top2 window
  mkdir "$group" || fail "cannot make $group"
  echo $((4096 * 1024 * 1024)) >"$group/$limit_file" || fail "cannot set the limit of $group"
  if [ "$kind" = examples ]; then
    args=(-model "$here/examples/example.mdl" "$here/examples/example.dof")
  else
    file=$work/$kind.mdl
    case $kind in
      bones) dense "$file" BONES '0 0 0 0 0 1' "$count" ;;
      lines) dense "$file" LINES '1 2 3' "$count" ;;
      strips) dense "$file" TRIANGLE_STRIPS '1 2 3' "$count" ;;
      polygons) dense "$file" POLYGONS '1 2 3' "$count" ;;
      *) fail "unknown kind $kind" ;;
    esac
    args=(-model "$file")
  fi
  env HOME="$work/home" LANG=C VARKO_TEST_DUMP="$dump" sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' \
    "$group" "$editor" "${args[@]}" >"$work/out" 2>"$work/err" &
  pid=$!
  end=$((SECONDS + seconds))
  local line="$kind $count"
  if wait_shown hList.rowWindow && settle && snapshot &&
    [ "$(awk -F'\t' '$1 == "W" && $2 ~ /glTgl$/ {print $6}' "$work/last")" = 1 ]; then
    sleep 1 && settle
    base=$(usage)
    reset_peak
    if click viewCascade && click showPulldown.glTgl && wait_shown SceneManip.glWidget && settle &&
      sleep 1 && settle; then
      shown_=$(usage)
      px=$(view_pixels)
      click resetMotionBtn && settle && sleep 1 && settle
      redrawn=$(usage) top=$(peak)
      reset_peak
      window=$(xdotool search --onlyvisible --name '^Varko' | head -1)
      xdotool windowsize "$window" "${resize%x*}" "${resize#*x}" && sleep 1 && settle && snapshot
      sleep 1 && settle && snapshot
      resized=$(usage) top2=$(peak) px2=$(view_pixels)
      line="$line $px $(mb $((shown_ - base))) $(mb $((redrawn - base))) $(mb $((top - base)))"
      line="$line $px2 $(mb $((resized - base))) $(mb $((top2 - base)))"
    else
      line="$line (the view was not shown)"
    fi
  else
    line="$line (the model was not taken) $(head -c 300 "$work/err")"
  fi
  alive && kill -KILL "$pid"
  { wait "$pid"; } 2>/dev/null
  pid=
  local tries=0
  until rmdir "$group" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "cannot remove $group"
    sleep 0.1
  done
  echo "$line"
}

mkdir -p "$work/home/Documents" "$work/home/halvern/workspace/default/dof"
echo "# kind count view-px shown redrawn peak resized-px resized peak' (MB above the loaded charge)"
for kind in $kinds; do
  if [ "$kind" = examples ]; then
    run examples 1
  else
    for count in ${sizes//,/ }; do run "$kind" "$count"; done
  fi
done
