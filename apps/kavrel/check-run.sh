#!/usr/bin/env bash
# check-run.sh STATUS PATTERN PROGRAM ARGUMENTS...: runs the program and passes
# when it exits with STATUS and its combined output matches the extended
# PATTERN. It runs as a copy in a fresh folder that also takes its settings,
# temporary files, log and home: a crash report, which kavrel writes beside
# itself, stays there too.
set -u
expected=$1
pattern=$2
program=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/temp" "$work/state" "$work/settings" "$work/home"
cp "$program" "$work/bin/"
export TMPDIR=$work/temp XDG_STATE_HOME=$work/state KAVREL_SETTINGS_DIR=$work/settings HOME=$work/home
output=$("$work/bin/$(basename "$program")" "$@" 2>&1)
status=$?
if [[ $status -ne $expected ]]; then
    printf 'exit status %d, expected %d; output:\n%s\n' "$status" "$expected" "$output"
    exit 1
fi
if ! tr '\n' ' ' <<<"$output" | grep -Eq -- "$pattern"; then
    printf 'output does not match %s:\n%s\n' "$pattern" "$output"
    exit 1
fi
