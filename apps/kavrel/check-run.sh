#!/usr/bin/env bash
# check-run.sh STATUS PATTERN COMMAND...: runs the command and passes when it
# exits with STATUS and its combined output matches the extended PATTERN.
set -u
expected=$1
pattern=$2
shift 2
output=$("$@" 2>&1)
status=$?
if [[ $status -ne $expected ]]; then
    printf 'exit status %d, expected %d; output:\n%s\n' "$status" "$expected" "$output"
    exit 1
fi
if ! tr '\n' ' ' <<<"$output" | grep -Eq -- "$pattern"; then
    printf 'output does not match %s:\n%s\n' "$pattern" "$output"
    exit 1
fi
