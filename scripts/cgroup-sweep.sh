#!/usr/bin/env bash
# cgroup-sweep.sh: runs the editor in memory control groups of rising limits
# over dense files, each opened from the command line and by the menu, with
# View > 3D after each load, and says how each run ended. The kernel ends a
# process whose group runs out with SIGKILL, which nothing in the process
# can catch: a run is "killed" when its group counted an out-of-memory kill
# (of the editor or of a child of it, such as the gzip that decodes a .Z
# file) or the editor ended by a signal. Every other run either refused the
# file (a message naming it) or took it, and then showed the 3-D view or
# refused to show it, or the editor refused to start, saying that the
# group's limit leaves too little memory for it.
#
#   scripts/with-xvfb.sh scripts/cgroup-sweep.sh [--from MB] [--to MB] [--step MB]
#       [--kinds LIST] [--ways LIST] [--editor PATH] [--seconds S]
#
# Defaults: 50 to 700 MB in steps of 25 (any whole number of MB), every
# kind but the sized DOFs, both ways, the release editor
# (build/release/app/varko), 300 s for each step of a run. Kinds: bones,
# strips, lines, polygons, sliders (models), maps (a DOF of 200,000 body
# maps), terms (a DOF of one combination of 500,000 terms), maps<N> (a DOF
# of N body maps: maps2000 ... maps50000), terms<N> (a DOF of one
# combination of N terms: terms100000); any kind with ".gz" after it is
# its file compressed with gzip (maps2000.gz); ways: cmd (the file named on
# the command line), menu (the editor started on the examples, the file
# opened by File > Open Model or Open DOF). The files are generated into a
# temporary folder. Each run has a group of its own. Needs root, a memory
# controller (cgroup version 1 or 2), DISPLAY and xdotool. One line a run:
#   <MB> <kind> <way> <read> <3D> <peak MB> <message>
# read: refused, taken, nostart (the editor refused to start), killed-start
# (killed before its window was up), killed-read (killed once it was, as it
# read the file), stuck; 3D: shown, refused, off, none, killed, stuck or -.
# Then a line of counts ("N runs: ... refused, ... taken, ... not started,
# ... killed (... at start, ... in a read, ... in the 3-D view), ... stuck")
# and a last line "N of M runs killed or stuck". Exits 1 when any run was
# killed or stuck, 2 when it cannot run.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
from=50 to=700 step=25 seconds=300
kinds="bones strips lines polygons sliders maps terms" ways="cmd menu"
editor=$here/build/release/app/varko
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from=$2; shift 2 ;;
    --to) to=$2; shift 2 ;;
    --step) step=$2; shift 2 ;;
    --kinds) kinds=${2//,/ }; shift 2 ;;
    --ways) ways=${2//,/ }; shift 2 ;;
    --editor) editor=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) echo "cgroup-sweep: unknown option $1" >&2; exit 2 ;;
  esac
done
# Standard error stays on descriptor 3: the runs' own goes nowhere (the
# shell says "Killed" there of an editor that the kernel ended).
exec 3>&2
fail() { echo "cgroup-sweep: $*" >&3; exit 2; }
[ -x "$editor" ] || fail "no editor at $editor"
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set (run it under scripts/with-xvfb.sh)"
command -v xdotool >/dev/null || fail "xdotool is not installed"
[ "$(id -u)" = 0 ] || fail "making a memory control group needs root"

# --- The group: a child of this process's own, in the hierarchy that holds
# the memory controller.
own_v1=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ {print $3}' /proc/self/cgroup)
own_v2=$(awk -F: '$1 == "0" && $2 == "" {print $3}' /proc/self/cgroup)
# Each run gets a fresh group: its peak and its kill count are the run's.
if [ -n "$own_v1" ] && [ -d "/sys/fs/cgroup/memory$own_v1" ]; then
  groups=/sys/fs/cgroup/memory${own_v1%/}
  limit_file=memory.limit_in_bytes peak_file=memory.max_usage_in_bytes
  kills() { awk '$1 == "oom_kill" {print $2}' "$group/memory.oom_control"; }
elif [ -n "$own_v2" ] && [ -f /sys/fs/cgroup/cgroup.controllers ]; then
  groups=/sys/fs/cgroup${own_v2%/}
  limit_file=memory.max peak_file=memory.peak
  kills() { awk '$1 == "oom_kill" {print $2}' "$group/memory.events"; }
else
  fail "no memory controller is mounted"
fi
group=$groups/cgroup-sweep-$$
mkdir "$group" 2>/dev/null || fail "cannot make a group under $groups"
if [ ! -f "$group/$limit_file" ]; then
  rmdir "$group"
  fail "a group under $groups has no $limit_file (the memory controller is not enabled for it)"
fi
rmdir "$group"

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -d "$group" ] && rmdir "$group"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# --- The files
head='Zelk Graphic Model File\nv2.00\nMATERIAL {\n NAME: m\n}\nBODY {\n NAME: pelvis\n ID: 1\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n PARENT_NAME: GLOBAL\n}\n'
geometry='VERTICES {\n NAME: v\n COORDINATES {\n  0 0 0\n  1 0 0\n  0 1 0\n }\n}\nGEOMETRY {\n BODY: pelvis\n VERTICES: v\n MATERIAL_GROUP {\n  MATERIAL: m\n  %s {\n'
dense() {  # file section line count: a model of one list of count lines
  { printf "$head$geometry" "$2"; yes "$3" | head -n "$4"; printf '  }\n }\n}\n'; } >"$work/$1"
}
# A DOF of $2 body maps, each of six transforms driven by sysvars.
maps_dof() {
  awk -v n="$2" 'BEGIN { printf "Zelk Graphic Mapping File\nv1.0\n999990\n%d\n", n; id = 1
    for (b = 1; b <= n; b++) { printf "%d\n1 2 3 6 5 4\n", b
      for (k = 0; k < 6; k++) { printf "%d\n", id; id = id % 999990 + 1 } } }' >"$work/$1"
}
# A DOF of one body map whose first transform is a combination of $2 terms.
terms_dof() {
  awk -v n="$2" 'BEGIN { printf "Zelk Graphic Mapping File\nv1.0\n%d\n1\n1\n1 2 3 6 5 4\n%d 0", n, -(n + 1)
    for (t = 1; t <= n; t++) printf " %d 1", t
    printf " \n0\n0\n0\n0\n0\n" }' >"$work/$1"
}
# The file of a kind, without a .gz; a .gz kind compresses it.
plain_file_of() {
  case ${1%.gz} in maps*|terms*) echo "${1%.gz}.dof" ;; *) echo "${1%.gz}.mdl" ;; esac
}
file_of() {
  case $1 in *.gz) echo "$work/$(plain_file_of "$1").gz" ;; *) echo "$work/$(plain_file_of "$1")" ;; esac
}
number='^[1-9][0-9]*$'
for kind in $kinds; do
  plain=$(plain_file_of "$kind")
  if [ ! -f "$work/$plain" ]; then
    case ${kind%.gz} in
      bones) dense "$plain" BONES '0 0 0 0 0 1' 250000 ;;
      strips) dense "$plain" TRIANGLE_STRIPS '1 2 3' 700000 ;;
      lines) dense "$plain" LINES '1 2 3' 700000 ;;
      polygons) dense "$plain" POLYGONS '1 2 3' 2000000 ;;
      sliders)
        { printf "$head"; printf 'SLIDER_GROUP {\n NAME: face\n SLIDERS {\n'
          seq -f 'slider%07g' 1 500000; printf ' }\n}\n'; } >"$work/$plain" ;;
      maps) maps_dof "$plain" 200000 ;;
      terms) terms_dof "$plain" 500000 ;;
      maps*) n=${kind%.gz}; n=${n#maps}; [[ $n =~ $number ]] || fail "unknown kind $kind"
             maps_dof "$plain" "$n" ;;
      terms*) n=${kind%.gz}; n=${n#terms}; [[ $n =~ $number ]] || fail "unknown kind $kind"
              terms_dof "$plain" "$n" ;;
      *) fail "unknown kind $kind" ;;
    esac
  fi
  case $kind in
    *.gz) [ -f "$work/$plain.gz" ] || gzip -9 -c "$work/$plain" >"$work/$plain.gz" ||
            fail "cannot compress $plain" ;;
  esac
done
model=$here/examples/example.mdl dof=$here/examples/example.dof
home=$work/home
mkdir -p "$home/Documents" "$home/halvern/workspace/default/dof"

# --- Driving the editor through its test dump (app/TestDump.h) and XTest.
dump=$work/dump.txt
alive() { kill -0 "$pid" 2>/dev/null; }
# The editor waits for input with nothing left to do: its main thread
# sleeps in poll with a time-out, or in ppoll (tests/app/EditorProgram.h).
idle() {
  local call
  read -r call <"/proc/$pid/task/$pid/syscall" 2>/dev/null || return 1
  set -- $call
  { [ "$1" = 7 ] && [ "$4" != 0x0 ]; } || [ "$1" = 271 ]
}
deadline() { end=$((SECONDS + seconds)); }
# Idle for half a second on end, alive; false when the editor ended or the
# time ran out.
settle() {
  local n=0
  while alive && [ $SECONDS -lt $end ]; do
    if idle; then n=$((n + 1)); [ $n -ge 5 ] && return 0; else n=0; fi
    sleep 0.1
  done
  return 1
}
# SIGUSR1 ends the editor until it catches it (and the shell before it
# runs the editor).
catches_dump() {
  local mask
  [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$editor")" ] || return 1
  mask=$(awk '$1 == "SigCgt:" {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((0x$mask >> 9) & 1))
}
# Whether the editor's main thread waits for input (idle above), not for
# a reply of the server, whose poll watches the connection alone.
waits_for_input() {
  local call
  read -r call <"/proc/$pid/task/$pid/syscall" 2>/dev/null || return 1
  set -- $call
  [ $# -ge 4 ] && { { [ "$1" = 7 ] && (($3 >= 2)) && [ "$4" != 0x0 ]; } || [ "$1" = 271 ]; }
}
# The editor reads the files named on its command line once its window is
# first visible, after everything it does at start: a run killed before
# the editor had the file open, or had read it and waited for input, was
# killed at start; one killed afterwards, in the read (or in showing what
# it read, or later).
wait_reading() {
  local file=$1
  while alive && [ $SECONDS -lt $end ]; do
    if waits_for_input || ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -- "-> $file"; then
      started=1
      return 0
    fi
    sleep 0.01
  done
  return 1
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
# The field of the first widget on the screen whose name path ends in path.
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
error_text() { field exceptionDialog.innerForm.childArea.textSW.text 8 | sed 's/\\n/ /g'; }

# One run: the editor in a group of mb, the file opened the way asked,
# then View > 3D. Sets got, view, peak and message.
run() {
  local mb=$1 kind=$2 way=$3 file args dof_kind=
  file=$(file_of "$kind")
  case $(plain_file_of "$kind") in *.dof) dof_kind=1 ;; esac
  got=stuck view=- message= started=
  mkdir "$group" || fail "cannot make $group"
  echo $((mb * 1024 * 1024)) >"$group/$limit_file" || fail "cannot set the limit of $group"
  if [ "$way" = cmd ]; then
    if [ -n "$dof_kind" ]; then args=(-model "$model" "$file"); else args=(-model "$file" "$dof"); fi
  else
    args=(-model "$model" "$dof")
  fi
  env HOME="$home" LANG=C VARKO_TEST_DUMP="$dump" sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' \
    "$group" "$editor" "${args[@]}" >"$work/out" 2>"$work/err" &
  pid=$!
  deadline
  if [ "$way" = cmd ]; then wait_reading "$file"; fi
  if [ "$way" = menu ] && wait_shown hList.rowWindow && settle; then
    started=1
    snapshot
    point_at hList.rowWindow
    if [ -n "$dof_kind" ]; then
      xdotool key ctrl+o
      # No edit was made: a question comes only if one is asked anyway.
      wait_shown selectionForm.selectionText || shown questionMessageBox
      shown questionMessageBox && click questionMessageBox.OK
    else
      xdotool key ctrl+m
    fi
    click selectionForm.selectionText && xdotool key End shift+Home Delete && xdotool type -- "$file" &&
      xdotool key Return
  fi
  # Read: the file's message, or the model's bodies (View > 3D sensitive).
  if wait_shown hList.rowWindow && settle && snapshot; then
    # The message on the screen, else on standard error, where the printer
    # continues a long message on lines indented by seven blanks.
    message=$(error_text)
    [ -z "$message" ] && message=$(sed -e ':a' -e 'N' -e '$!ba' -e 's/\n       / /g' "$work/err" |
      grep -E '^(ERROR|WARNING)' | tr '\n' ' ')
    case $message in *"$file"*) got=refused ;; *) got=taken ;; esac
    [ -n "$(error_text)" ] && click exceptionDialog.innerForm.btnForm.CloseBtn && settle
    [ "$way" = menu ] && shown selectionForm.selectionText && click btnForm.CancelBtn && settle
    view=stuck
    # The toggle is insensitive without a model of bodies (a DOF that the
    # command line refused leaves the model out).
    settle && snapshot
    if [ "$(awk -F'\t' '$1 == "W" && $2 ~ /glTgl$/ {print $6}' "$work/last")" = 0 ]; then
      view=none
    elif click viewCascade && click showPulldown.glTgl && settle && snapshot; then
      local refusal
      refusal=$(error_text)
      if [ -n "$refusal" ]; then view=refused message=$refusal
      elif [ "$(awk -F'\t' '$1 == "W" && $2 ~ /glTgl$/ {print $8}' "$work/last")" = 1 ]; then view=shown
      else view=off
      fi
    fi
  fi
  local status=0 ended=
  if alive; then
    kill -KILL "$pid"
    { wait "$pid"; } 2>/dev/null
  else
    { wait "$pid"; } 2>/dev/null
    status=$?
    ended=1
  fi
  # A kill in the group counts whether or not the editor went with it: the
  # kernel may have ended a child of it (a decoder) instead.
  local killed_in_group
  killed_in_group=$(kills)
  if [ "$killed_in_group" != 0 ] || { [ -n "$ended" ] && [ $status -gt 128 ]; }; then
    if [ "$got" != stuck ]; then view=killed
    elif [ -n "$started" ]; then got=killed-read
    else got=killed-start
    fi
    message="status $status, $killed_in_group out-of-memory kill(s) in the group"
  elif [ -n "$ended" ] && [ -z "$started" ] && [ $status = 1 ] &&
    grep -q 'too little memory to start' "$work/err"; then
    got=nostart
    message=$(sed -e ':a' -e 'N' -e '$!ba' -e 's/\n       / /g' "$work/err" | grep -v '^$' |
      tr '\n' ' ')
  fi
  pid=
  peak=$(($(cat "$group/$peak_file") / 1024 / 1024))
  # The group empties once the killed editor is reaped.
  local tries=0
  until rmdir "$group" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "cannot remove $group"
    sleep 0.1
  done
}

runs=0 killed=0 refused=0 taken=0 nostart=0 at_start=0 in_read=0 in_view=0 stuck=0
printf '%4s %-16s %-4s %-12s %-7s %5s  %s\n' MB kind way read 3D peak message
for ((mb = from; mb <= to; mb += step)); do
  for kind in $kinds; do
    for way in $ways; do
      run "$mb" "$kind" "$way" 2>/dev/null
      runs=$((runs + 1))
      case $got in
        refused) refused=$((refused + 1)) ;;
        taken) taken=$((taken + 1)) ;;
        nostart) nostart=$((nostart + 1)) ;;
        killed-start) at_start=$((at_start + 1)) ;;
        killed-read) in_read=$((in_read + 1)) ;;
      esac
      case $view in killed) in_view=$((in_view + 1)) ;; esac
      case "$got $view" in *stuck*) stuck=$((stuck + 1)) ;; esac
      case "$got $view" in *killed*|*stuck*) killed=$((killed + 1)) ;; esac
      printf '%4d %-16s %-4s %-12s %-7s %5d  %s\n' "$mb" "$kind" "$way" "$got" "$view" "$peak" \
        "$(echo "$message" | cut -c1-150)"
    done
  done
done
echo "$runs runs: $refused refused, $taken taken, $nostart not started," \
  "$((at_start + in_read + in_view)) killed ($at_start at start, $in_read in a read," \
  "$in_view in the 3-D view), $stuck stuck"
echo "$killed of $runs runs killed or stuck"
[ "$killed" -eq 0 ]
