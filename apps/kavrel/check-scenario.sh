#!/usr/bin/env bash
# check-scenario.sh SCENARIO KAVREL EXAMPLES: runs kavrel through one
# scenario in a fresh folder that also holds its temporary files and its log,
# and passes when everything the scenario expects holds.
set -u
scenario=$1
kavrel=$2
examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/temp" "$work/state" "$work/settings"
export TMPDIR=$work/temp XDG_STATE_HOME=$work/state KAVREL_SETTINGS_DIR=$work/settings
unset KAVREL_LOG KAVREL_LOG_STDERR
failures=0

fail() {
    printf '%s: %s\n' "$scenario" "$*"
    failures=$((failures + 1))
}

# expect STATUS: the last run's exit status.
expect_status() {
    [[ $status -eq $1 ]] || fail "exit status $status, expected $1; output: $(cat "$work/out" "$work/err")"
}
expect_in() {  # FILE PATTERN
    grep -Eq -- "$2" "$1" || fail "$(basename "$1") lacks $2: $(cat "$1")"
}
expect_not_in() {  # FILE PATTERN
    ! grep -Eq -- "$2" "$1" || fail "$(basename "$1") holds $2: $(cat "$1")"
}
expect_no_temporary_files() {  # FOLDER
    local left
    left=$(ls -A "$1")
    [[ -z $left ]] || fail "left in $1: $left"
}
run() {
    "$@" >"$work/out" 2>"$work/err"
    status=$?
}

# Sends the signal to a kavrel running an endless macro once it has run for a
# second, and records how it ended.
run_interrupted() {  # SIGNAL KAVREL-ARGUMENTS...
    local signal=$1
    shift
    "$kavrel" "$@" >"$work/out" 2>"$work/err" &
    local pid=$!
    sleep 1
    kill "-$signal" "$pid"
    # A second signal ends at once, before the cancel has been answered.
    [[ -n ${twice:-} ]] && kill "-$signal" "$pid"
    wait "$pid"
    status=$?
}

endless='entityList main(const entity& t, const entityList& inputs)
{
    int i = 0;
    while (i >= 0)
    {
        i += 1;
        if (i > 1000)
            i = 0;
    }
    entityList out;
    return out;
}'

case $scenario in
include)
    # An include is found beside the macro in the current folder.
    mkdir "$work/macros"
    cd "$work/macros" || exit 1
    printf '%s\n' 'include "helper.mco"' \
        'entityList main(const entity& t, const entityList& inputs) { return Plans(); }' >main.mco
    printf '%s\n' 'entityList Plans() { entityList none; return none; }' >helper.mco
    run "$kavrel" main.mco
    expect_status 0
    expect_in "$work/out" '^results: 0$'
    rm helper.mco
    run "$kavrel" main.mco
    expect_status 1
    expect_in "$work/err" '^main\.mco\(1\): error: Failed to open include file helper\.mco\.$'
    expect_in "$work/err" '^main\.mco\(2\): error: Plans - identifier not defined'
    expect_not_in "$work/out" 'results:'
    ;;
failures)
    # A compile error reads as an error, and a failed run gives no count.
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' '    int i = ;' '}' >"$work/bad.mco"
    run "$kavrel" "$work/bad.mco"
    expect_status 1
    expect_in "$work/err" '^[^ ]*bad\.mco\(3\): error: '
    expect_not_in "$work/err" 'warning:'
    expect_not_in "$work/out" 'results:'
    # A macro that cannot be read is named with the system's reason.
    run "$kavrel" "$work/missing.mco"
    expect_status 2
    [[ $(cat "$work/out" "$work/err") == "kavrel: cannot read $work/missing.mco: No such file or directory" ]] ||
        fail "missing macro: $(cat "$work/out" "$work/err")"
    run "$kavrel" "$work"
    expect_status 2
    expect_in "$work/err" "^kavrel: cannot read $work: Is a directory$"
    ;;
log)
    # Runs leave no temporary file and log into one rotated file.
    export KAVREL_LOG_ROTATE_SIZE=300
    for _ in 1 2 3 4 5 6; do
        run "$kavrel" "$examples/outlines.mco"
        expect_status 0
        run "$kavrel" "$examples/first.mco"
        expect_status 0
    done
    expect_no_temporary_files "$work/temp"
    log=$work/state/kavrel/kavrel.log
    [[ -s $log && -s $log.1 && -s $log.3 && ! -e $log.4 ]] || fail "log files: $(ls "$work/state/kavrel")"
    [[ $(stat -c %a "$log") == 600 ]] || fail "log mode $(stat -c %a "$log")"
    expect_in "$log" 'submitted\.'
    expect_not_in "$work/err" 'submitted\.'
    # Another file, or standard error alone.
    unset KAVREL_LOG_ROTATE_SIZE
    run "$kavrel" --log "$work/other.log" "$examples/outlines.mco"
    expect_in "$work/other.log" 'submitted\.'
    rm -rf "$work/state/kavrel"
    run "$kavrel" --log - "$examples/outlines.mco"
    expect_status 0
    expect_in "$work/err" 'submitted\.'
    [[ ! -e $work/state/kavrel ]] || fail "--log - made $(ls -R "$work/state")"
    expect_no_temporary_files "$work/temp"
    ;;
cancel)
    printf '%s\n' "$endless" >"$work/endless.mco"
    run_interrupted INT "$work/endless.mco"
    expect_status 130
    expect_in "$work/err" '^kavrel: cancelled$'
    expect_not_in "$work/err" 'error'
    expect_not_in "$work/out" 'results:'
    expect_no_temporary_files "$work/temp"
    run_interrupted TERM "$work/endless.mco"
    expect_status 143
    expect_no_temporary_files "$work/temp"
    twice=1 run_interrupted INT "$work/endless.mco"
    expect_status 130
    expect_no_temporary_files "$work/temp"
    # A cancelled run over a database leaves its archive as it was.
    mkdir "$work/project"
    run "$kavrel" --database "$work/project/f.hba" "$examples/outlines.mco"
    expect_status 0
    before=$(cksum <"$work/project/f.hba")
    run_interrupted INT --database "$work/project/f.hba" "$work/endless.mco"
    expect_status 130
    [[ $(cksum <"$work/project/f.hba") == "$before" ]] || fail "the archive changed"
    [[ $(ls -A "$work/project") == f.hba ]] || fail "left beside the archive: $(ls -A "$work/project")"
    expect_no_temporary_files "$work/temp"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
exit $((failures > 0))
