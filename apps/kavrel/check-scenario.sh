#!/usr/bin/env bash
# check-scenario.sh SCENARIO KAVREL EXAMPLES HOSTILE-WRITER: runs kavrel
# through one scenario in a fresh folder that also holds its temporary files,
# its log, its home and the copy of kavrel that runs (a crash report goes
# beside the program), and passes when everything the scenario expects holds.
# The writer writes the hostile IGES files that the tests load into a folder.
set -u
scenario=$1
examples=$3
hostile_writer=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/temp" "$work/state" "$work/settings" "$work/home"
cp "$2" "$work/bin/"
kavrel=$work/bin/$(basename "$2")
export TMPDIR=$work/temp XDG_STATE_HOME=$work/state KAVREL_SETTINGS_DIR=$work/settings HOME=$work/home
unset KAVREL_LOG KAVREL_LOG_STDERR
failures=0
skipped=  # why a part of the scenario could not be run here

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
    # A background job of a script starts with SIGINT ignored, so a signal
    # sent before kavrel has set its handler would be lost: wait until the
    # process catches it, however slowly a loaded machine starts it.
    local number bit=0 tries=0
    number=$(kill -l "$signal")
    while ((tries++ < 600)); do
        local caught
        caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || break
        bit=$(( (16#${caught:-0} >> (number - 1)) & 1 ))
        ((bit)) && break
        sleep 0.05
    done
    ((bit)) || fail "kavrel never caught SIG$signal"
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
    expect_in "$work/err" "^main\\.mco\\(1\\): error: Failed to open include file helper\\.mco\\. No file of that name is in the folders includes are looked for in, $work/macros, "
    expect_in "$work/err" ': check its name, or move the file into one of those folders\.$'
    expect_in "$work/err" '^main\.mco\(2\): error: Plans - identifier not defined'
    expect_not_in "$work/out" 'results:'
    ;;
failures)
    # A result the host cannot show is named with its label and kind.
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' \
        '    return [e: CreatePlan(5190, [s: ], [e: ], [s: ], [s: ], false)];' '}' >"$work/curves.mco"
    run "$kavrel" --progress=none "$work/curves.mco"
    expect_status 1
    expect_in "$work/err" '^error: The function "main" returned the plan "Triangulated Curves 1 \[0\.02\]" \(5190, Curve Tessellation Plan\), whose results the host cannot show'
    expect_in "$work/err" '^kavrel: error 103 '
    # Geometry returned in place of a plan is told as no plan, with the
    # plan to return instead; nothing runs.
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' \
        '    entityList el = Create2DBoundary([r: 0, 0, 20, 0, 20, 20], [i: 0, 1, 2, 0], true);' \
        '    return [e: Create2DBoundaryCollectionEx(0, 0, 0, el)];' '}' >"$work/geometry.mco"
    run "$kavrel" --progress=none "$work/geometry.mco"
    expect_status 1
    expect_in "$work/err" '^error: The function "main" returned "Boundary Collection" \(5103, Boundary Collection\), which is no plan but geometry, and no plan was run: .* a Boundaries plan \(5159\) over a boundary collection'
    expect_in "$work/err" '^kavrel: error 103 '
    expect_not_in "$work/out" 'results:'
    # A compile error reads as an error, and a failed run gives no count.
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' '    int i = ;' '}' >"$work/bad.mco"
    run "$kavrel" "$work/bad.mco"
    expect_status 1
    expect_in "$work/err" '^[^ ]*bad\.mco\(3\): error: '
    expect_not_in "$work/err" 'warning:'
    expect_not_in "$work/out" 'results:'
    # A macro that cannot be read is named with what to give instead.
    run "$kavrel" "$work/missing.mco"
    expect_status 2
    [[ $(cat "$work/out" "$work/err") == "kavrel: cannot read $work/missing.mco: no file has that path. Check the path." ]] ||
        fail "missing macro: $(cat "$work/out" "$work/err")"
    run "$kavrel" "$work"
    expect_status 2
    expect_in "$work/err" "^kavrel: $work is a folder, not a file: give the path of a macro file \\(\\.mco\\) to run\\.$"
    # Results and errors sent to one file keep their order: the boundary
    # printed first, then the error of the empty one.
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' \
        '    entityList elOutline = Create2DBoundary([r: -60, -40, 60, -40, 60, 40, -60, 40], [i: 0, 1, 2, 3, 0], true);' \
        '    entityList elNone;' \
        '    entity ekStock = CreatePlan(5159, [s: "BoundariesIn"], [e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: ], false);' \
        '    entity ekNone = CreatePlan(5159, [s: "BoundariesIn"], [e: Create2DBoundaryCollectionEx(0, 0, 0, elNone)], [s: ], [s: ], false);' \
        '    return [e: ekStock, ekNone];' '}' >"$work/empty.mco"
    "$kavrel" --progress=none "$work/empty.mco" >"$work/both" 2>&1
    status=$?
    expect_status 1
    [[ $(grep -v '^  point' "$work/both") == "boundary
end of boundary
error: The plan \"Boundaries 2\" (5159, Boundaries Plan) made no boundaries, so there is no result of it to show: a Boundaries plan hands on the boundary collection given to BoundariesIn, and the one given holds no boundary. Give it boundaries, as Create2DBoundaryCollectionEx(0, 0, 0, Create2DBoundary(...)).
kavrel: error 106 (empty result)" ]] || fail "results and errors in one file: $(cat "$work/both")"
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
pipe)
    # A model or an include that is a named pipe is refused without opening
    # it: the run ends at once with the path and what it is. timeout stands
    # for the user who would otherwise wait for ever.
    mkfifo "$work/model.stl" "$work/part.mco"
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' \
        "    entity ekLoader = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], [s: \"\\\"$work/model.stl\\\"\", \"true\"], false);" \
        '    return [e: ekLoader];' '}' >"$work/load.mco"
    run timeout 60 "$kavrel" --progress=none "$work/load.mco"
    expect_status 1
    expect_in "$work/err" "\"$work/model.stl\" is a named pipe, not a file, and cannot be loaded"
    printf '%s\n' "include \"$work/part.mco\"" >"$work/include.mco"
    run timeout 60 "$kavrel" --progress=none "$work/include.mco"
    expect_status 1
    expect_not_in "$work/err" 'kavrel: cancelled'
    ;;
progress)
    # On a terminal: one bar line that names each plan by its label, drawn
    # again only when its percent or plan changes and taken off before any
    # other line. script gives kavrel a pseudo-terminal for all its output.
    cd "$work" || exit 1
    script -qec "$(printf '%q ' "$kavrel" "$examples/outlines.mco")" "$work/typescript" \
        >/dev/null 2>&1
    tty=$(tr -d '\n' <"$work/typescript")
    [[ $tty == *$'\r\e[K'* ]] || fail "no bar drawn and erased on the terminal: $(cat -v "$work/typescript")"
    [[ $tty =~ \]\ +[0-9]+%\ (Stock|Pocket) ]] ||
        fail "the bar does not name the plan by its label: $(cat -v "$work/typescript")"
    [[ $tty != *'% plan '* ]] || fail "the bar names a plan by its number: $(cat -v "$work/typescript")"
    # The erase comes before every line of the results: no bar is left
    # at the start of one.
    grep -a '^\[' "$work/typescript" | grep -aqv $'\e\[K\r*$' &&
        fail "a bar is left in front of a line: $(cat -v "$work/typescript")"
    # Each drawing differs from the one before it.
    drawings=$(grep -ao $'\r\[[^\e]*\e\[K' "$work/typescript" | uniq -d | wc -l)
    [[ $drawings -eq 0 ]] || fail "the bar was drawn twice the same: $(cat -v "$work/typescript")"
    # Off a terminal: no bar, a line per plan as it ends.
    run "$kavrel" "$examples/outlines.mco"
    expect_status 0
    expect_in "$work/err" '^plan (Stock|Pocket): done in [0-9]+\.[0-9]{2} s$'
    expect_not_in "$work/err" $'\r'
    [[ $(grep -c '^plan ' "$work/err") -eq 2 ]] || fail "not one line per plan: $(cat "$work/err")"
    run "$kavrel" --progress=none "$examples/outlines.mco"
    expect_status 0
    [[ ! -s $work/err ]] || fail "--progress=none wrote $(cat "$work/err")"
    run "$kavrel" --progress=bar "$examples/outlines.mco"
    expect_in "$work/err" $'\r'
    expect_in "$work/out" '^results: 2$'
    run "$kavrel" --progress=fast "$examples/outlines.mco"
    expect_status 2
    expect_in "$work/err" 'progress takes bar, lines or none'
    ;;
warnings)
    # A warning that comes again is counted, told once more at the end, and
    # kept whole in the log.
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' \
        '    int a = 1.5; int b = 2.5; int c = 3.5; int d = 4.5;' '    entityList none;' \
        '    return none;' '}' >"$work/warn.mco"
    run "$kavrel" "$work/warn.mco"
    expect_status 0
    [[ $(cat "$work/err") == "$work/warn.mco(3): warning: Conversion from real to int. Possible loss of data.
$work/warn.mco(3): warning: (3 more) Conversion from real to int. Possible loss of data." ]] ||
        fail "repeated warnings: $(cat "$work/err")"
    [[ $(grep -c 'warning: Conversion from real to int' "$work/state/kavrel/kavrel.log") -eq 4 ]] ||
        fail "the log lacks warnings: $(cat "$work/state/kavrel/kavrel.log")"
    KAVREL_LOG_STDERR=0 run "$kavrel" "$work/warn.mco"
    expect_not_in "$work/err" 'warning'
    ;;
planfailures)
    # One line per failed plan with its label, its kind and the engine's
    # message without its source location, then the error record.
    model=$examples/parts/insert.stl
    surfaces="entity loader = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], [s: \"\\\"$model\\\"\", \"true\"], false);
    entity surfaces = CreatePlan(5156, [s: \"Geometry\"], [e: loader], [s: \"Tolerance\"], [s: \"0.1\"], false);"
    outline='entity stock = CreatePlan(5159, [s: "BoundariesIn"], [e: Create2DBoundaryCollectionEx(0, 0, 0, Create2DBoundary([r: -60, -40, 60, -40, 60, 40, -60, 40], [i: 0, 1, 2, 3, 0], true))], [s: ], [s: ], false);'
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' "    $surfaces" \
        '    return [e: CreatePlan(5124, [s: "Surfaces"], [e: surfaces], [s: "ToolCutterDiameter", "ToolCornerRadius", "MachStepover"], [s: "6", "3", "5"], false)];' \
        '}' >"$work/missing.mco"
    run "$kavrel" "$work/missing.mco"
    expect_status 1
    expect_in "$work/err" '^kavrel: plan "Raster Passes [0-9]+[^"]*" \(5124\) failed: Give ConstraintBoundaries the boundaries to keep the passes to \(a Boundaries plan, as BoundaryPlan makes\): the input is empty, so the plan found nothing to read in it\.$'
    expect_in "$work/err" '^kavrel: error 101 \(plan failed\)$'
    expect_not_in "$work/err" 'exception thrown from'
    [[ $(grep -c 'failed:' "$work/err") -eq 1 ]] || fail "not one failure line: $(cat "$work/err")"
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' "    $surfaces" \
        "    $outline" \
        '    return [e: CreatePlan(5124, [s: "Surfaces", "ConstraintBoundaries"], [e: surfaces, stock], [s: "ToolCutterDiameter", "ToolCornerRadius", "MachStepover"], [s: "6", "3", "-5"], false)];' \
        '}' >"$work/invalid.mco"
    run "$kavrel" "$work/invalid.mco"
    expect_status 1
    expect_in "$work/err" '^kavrel: plan "Raster Passes [0-9]+[^"]*" \(5124\) failed: Validation of the plan parameters failed\. The plan will not be run\.$'
    expect_in "$work/err" '^kavrel: error 101 \(plan failed\)$'
    # Two models in a folder of plans given where one loader is read: the
    # folder is named as what to change, for no input is empty.
    loaders="entity first = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], [s: \"\\\"$model\\\"\", \"true\"], false);
    entity second = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], [s: \"\\\"$model\\\"\", \"true\"], false);"
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' "    $loaders" \
        '    entity folder = CreatePlan(5175, [s: "CollectionOfPlansIn"], [e: CreateCollectionEx([e: first, second], 5109)], [s: ], [s: ], false);' \
        '    return [e: CreatePlan(5155, [s: "Entities"], [e: folder], [s: ], [s: ], false)];' \
        '}' >"$work/folder.mco"
    run "$kavrel" "$work/folder.mco"
    expect_status 1
    expect_in "$work/err" '^error: The input Entities of the plan "Top Surfaces [0-9]+" is given a folder of plans .*Give that input the plan itself'
    expect_in "$work/err" '^kavrel: plan "Top Surfaces [0-9]+" \(5155\) failed: Record is not of expected type\.$'
    # A plan cancelled while it runs is named as it stops.
    printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' "    $surfaces" \
        "    $outline" \
        '    return [e: CreatePlan(5124, [s: "Surfaces", "ConstraintBoundaries"], [e: surfaces, stock], [s: "ToolCutterDiameter", "ToolCornerRadius", "MachStepover", "Tolerance"], [s: "6", "3", "0.05", "0.01"], false)];' \
        '}' >"$work/long.mco"
    # The signal goes once the raster runs: once its input has ended.
    "$kavrel" "$work/long.mco" >"$work/out" 2>"$work/err" &
    pid=$!
    tries=0
    until grep -q '^plan Triangulated Surfaces.*: done' "$work/err" || ((tries++ > 1200)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    sleep 0.5
    kill -INT "$pid"
    wait "$pid"
    status=$?
    expect_status 130
    expect_in "$work/err" '^kavrel: plan "[^"]+" \([0-9]+\) cancelled$'
    expect_in "$work/err" '^kavrel: cancelled$'
    ;;
fiveaxisconversion)
    # A conversion plan over the finishing chain of the example part takes
    # its stepover, lead-in radius and clearance from the linking plan.
    cd "$examples/.." || exit 1
    body='entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"], [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekRegion = BoundaryPlan(Outline(), "Outline");
    stringList slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolThickness"];
    stringList slValues = BallNoseD6();
    slValues += [s: "0.5", "0.01", "0"];
    entity ekFinishing = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekRegion], slNames, slValues);
    entity ekLinked = Plan(5163, [s: "MachiningPasses"], [e: ekFinishing], [s: "LinkRetractStyle"], [s: "2"]);
    entity ekFive = CreatePlan(5242, [s: "ToolpathIn"], [e: ekLinked], [s: ], [s: ], true);
    LogFile(2, "stepover " + RealToString(EvaluateR(ekFive, 8059), 3, false, ".", true, false));
    LogFile(2, "entry arc radius " + RealToString(EvaluateR(ekFive, 8030), 3, false, ".", true, false));
    LogFile(2, "plane height " + RealToString(EvaluateR(ekFive, 7903), 3, false, ".", true, false));
    LogFile(2, "local link strategy " + IntToString(EvaluateI(ekFive, 8146)));'
    printf '%s\n' 'include "examples/machine-job.mco"' \
        'entityList main(const entity& t, const entityList& inputs)' '{' "    $body" \
        '    entityList elNone;' '    return elNone;' '}' >"$work/conversion.mco"
    run "$kavrel" "$work/conversion.mco"
    expect_status 1
    expect_in "$work/err" 'stepover 0\.5'
    expect_in "$work/err" 'entry arc radius 1'
    expect_in "$work/err" 'plane height 5'
    expect_in "$work/err" 'local link strategy 5'
    expect_in "$work/err" '^kavrel: plan "[^"]*" \(5242\) failed: Five-axis machining is not available in this edition yet; the plan made no toolpath\.$'
    expect_in "$work/err" '^kavrel: error 101 \(plan failed\)$'
    ;;
fiveaxis)
    # A five-axis plan over the example part's surfaces validates and runs,
    # and says that the motion engine it needs is missing.
    cd "$examples/.." || exit 1
    body='entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"], [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekFive = CreatePlan(5251, [s: "Surfaces"], [e: ekSurfaces], ToolParameters(), BallNoseD6(), true);'
    printf '%s\n' 'include "examples/machine-job.mco"' \
        'entityList main(const entity& t, const entityList& inputs)' '{' "    $body" \
        '    entityList elNone;' '    return elNone;' '}' >"$work/five.mco"
    run "$kavrel" "$work/five.mco"
    expect_status 1
    expect_in "$work/err" '^kavrel: plan "Five-Axis Parallel Cuts Toolpath [0-9]+[^"]*" \(5251\) failed: Five-axis machining is not available in this edition yet; the plan made no toolpath\.$'
    expect_in "$work/err" '^kavrel: error 101 \(plan failed\)$'
    expect_not_in "$work/err" 'Cannot create an evaluator'
    printf '%s\n' 'include "examples/machine-job.mco"' \
        'entityList main(const entity& t, const entityList& inputs)' '{' "    $body" \
        '    return [e: ekFive];' '}' >"$work/returned.mco"
    run "$kavrel" "$work/returned.mco"
    expect_status 1
    expect_in "$work/err" '^kavrel: error 103 \(bad argument\)$'
    ;;
model)
    # What a model holds, with no macro.
    igs=$examples/parts/insert.igs
    mkdir "$work/model"
    cp "$igs" "$examples/parts/insert.stl" "$work/model/"
    listing() { (cd "$work/model" && ls -A && stat -c '%n %s %a %Y' ./* && cksum ./*); }
    before=$(listing)
    run "$kavrel" --model "$work/model/insert.igs"
    expect_status 0
    expect_in "$work/out" '^model: IGES, unit mm \(flag 2\)$'
    expect_in "$work/out" '^entities: [0-9]+ surfaces \(27 trimmed\), [0-9]+ curves, [0-9]+ points, 0 meshes, 0 refused$'
    expect_in "$work/out" '^top-level surfaces: 27$'
    expect_in "$work/out" '^triangles: [1-9][0-9]*$'
    near_box() {  # FILE SCALE
        awk -v s="$2" '/^box / {
            gsub(/[(),]/, " "); split("-60 -40 0 60 40 39.32", e, " ")
            for (i = 1; i <= 6; ++i) { d = $(i + 1) - e[i] * s; if (d < -0.01 * s || d > 0.01 * s) bad = 1 }
            found = 1 } END { exit !(found && !bad) }' "$1"
    }
    near_box "$work/out" 1 || fail "box of the IGES file: $(cat "$work/out")"
    run "$kavrel" --model "$work/model/insert.stl"
    expect_status 0
    expect_in "$work/out" '^model: mesh, unit none declared$'
    facets=$(od -An -tu4 -j80 -N4 "$work/model/insert.stl" | tr -d ' ')
    expect_in "$work/out" "^triangles: $facets\$"
    near_box "$work/out" 1 || fail "box of the STL file: $(cat "$work/out")"
    after=$(listing)
    [[ $before == "$after" ]] || fail "the model's folder changed: $after"
    # The same part in inches: the Global section's unit flag 1, name IN.
    sed '0,/,2,2HMM,/s//,1,2HIN,/' "$igs" >"$work/inch.igs"
    run "$kavrel" --model "$work/inch.igs" --tolerance 0.5
    expect_status 0
    expect_in "$work/out" '^model: IGES, unit inch \(flag 1\)$'
    near_box "$work/out" 25.4 || fail "box of the file in inches: $(cat "$work/out")"
    # No unit declared (flag 0): read as millimetres, and told so.
    sed '0,/,2,2HMM,/s//,0,2HMM,/' "$igs" >"$work/nounit.igs"
    run "$kavrel" --model "$work/nounit.igs"
    expect_status 0
    expect_in "$work/out" '^model: IGES, unit none declared, read as mm$'
    near_box "$work/out" 1 || fail "box of the file without a unit: $(cat "$work/out")"
    # A unit flag the standard does not know: read at a factor of 1 with a
    # warning, and nothing refused for it.
    sed '0,/,2,2HMM,1,0.1,/s//,12,2HMM,1,.1,/' "$igs" >"$work/badunit.igs"
    run "$kavrel" --model "$work/badunit.igs"
    expect_status 0
    expect_in "$work/out" '^model: IGES, unit flag 12$'
    expect_in "$work/out" ', 0 refused$'
    expect_not_in "$work/out" 'refused by message'
    expect_in "$work/err" '^warning: Invalid global section unit flag \(12\)\.$'
    near_box "$work/out" 1 || fail "box of the file with an unknown unit: $(cat "$work/out")"
    # A flat face whose parameters fold over themselves: no split mends a
    # fold, so its mesh stays a few hundred triangles, not the cap's million.
    run "$kavrel" --model "$examples/../tests/data/vda/folded-surface.vda"
    expect_status 0
    triangles=$(sed -n 's/^triangles: //p' "$work/out")
    ((${triangles:-0} > 0 && triangles < 10000)) || fail "the folded flat face: $(cat "$work/out")"
    # A VDA-FS file is told as one, its elements by family; an element with
    # a number that cannot be read is counted as refused and named with its
    # line, the rest read (status 0); a file none of whose elements reads
    # loaded nothing (status 1).
    vda=$examples/../tests/data/vda/second.vda
    run "$kavrel" --model "$vda"
    expect_status 0
    expect_in "$work/out" '^model: VDA-FS, unit none declared$'
    expect_in "$work/out" '^entities: 2 surfaces \(1 trimmed\), 8 curves, 1 points, 0 meshes, 0 refused$'
    while IFS='|' read -r from to element line refused; do
        sed "s/$from/$to/" "$vda" >"$work/element.vda"
        run "$kavrel" --model "$work/element.vda"
        expect_status 0
        expect_in "$work/err" "^error: The element $element of the VDA-FS file \"$work/element.vda\" cannot be read at line $line and was left out: correct the value there"
        expect_in "$work/out" "^entities: $refused refused\$"
        expect_in "$work/out" '^refused by message: 4123 x 1$'
    done <<'CASES'
POINT \/ 1\., 2\., 3\. |POINT \/ 1., 2.x, 3.|P1|22|2 surfaces \(1 trimmed\), 8 curves, 0 points, 0 meshes, 1
  0\., 0\., 1\.  |  0., 0x, 1.  |K1|25|2 surfaces \(1 trimmed\), 7 curves, 1 points, 0 meshes, 1
CASES
    { head -21 "$vda"; sed -n 's/POINT \/ 1\., 2\., 3\. /POINT \/ 1., 2.x, 3./p' "$vda"; tail -1 "$vda"; } >"$work/point.vda"
    run "$kavrel" --model "$work/point.vda"
    expect_status 1
    expect_in "$work/err" "failed: None of the 1 elements of the VDA-FS file \"$work/point.vda\" could be read, so nothing was loaded"
    # A RAW file whose numbers are read out of step is told with the line
    # to correct; it loads, as its reader reads it.
    printf 'part\n0 0 0 1 0 0 0 1 0 5 5\n0 0 1 1 0 1 0 1 1\n' >"$work/eleven.raw"
    run "$kavrel" --model "$work/eleven.raw"
    expect_status 0
    expect_in "$work/err" "^error: The RAW file \"$work/eleven.raw\" gives the block \"part\" 20 numbers, .* read out of step from line 2 on\."
    # Notes and views only: nothing to machine, nothing refused, status 0,
    # and a warning that says no plan can machine them.
    {
        printf '%-72sS%7d\n' 'notes' 1
        printf '%-72sG%7d\n' '1H,,1H;,5Hnotes,9Hnotes.igs,4Htest,3H1.0,32,38,6,308,15,5Hnotes,1.0,2,' 1
        printf '%-72sG%7d\n' '2HMM,1,0.1,15H20261215.120000,0.001,100.0,4Hnone,4Hnone,11,0,' 2
        printf '%-72sG%7d\n' '15H20261215.120000;' 3
        printf '%8d%8d%8d%8d%8d%8d%8d%8d%8sD%7d\n' 212 1 0 0 0 0 0 0 00000000 1
        printf '%8d%8d%8d%8d%8d%24s%8dD%7d\n' 212 0 0 1 0 '' 0 2
        printf '%8d%8d%8d%8d%8d%8d%8d%8d%8sD%7d\n' 410 2 0 0 0 0 0 0 00000000 3
        printf '%8d%8d%8d%8d%8d%24s%8dD%7d\n' 410 0 0 1 0 '' 0 4
        printf '%-64s%8dP%7d\n' '212,1,4,10.,2.,0,0.,0.,0,0,0.,0.,0.,4HNOTE;' 1 1
        printf '%-64s%8dP%7d\n' '410,1,1.,0,0,0,0,0,0;' 3 2
        printf '%-72sT%7d\n' 'S      1G      3D      4P      2' 1
    } >"$work/notes.igs"
    run "$kavrel" --model "$work/notes.igs"
    expect_status 0
    expect_in "$work/out" '^entities: 0 surfaces \(0 trimmed\), 0 curves, 0 points, 0 meshes, 0 refused$'
    expect_in "$work/out" "^model: IGES, unit mm"
    expect_in "$work/err" "^warning: The IGES file \"$work/notes.igs\" holds nothing to machine: its entities are notes, views or others"
    # A binary STL whose header counts no triangle: status 1, and the file named.
    { head -c 80 /dev/zero | tr '\0' 'x'; head -c 4 /dev/zero; } >"$work/none.stl"
    run "$kavrel" --model "$work/none.stl"
    expect_status 1
    expect_in "$work/err" "failed: The mesh file \"$work/none.stl\" holds no triangle: its header counts none\."
    # A file the loader refuses: status 1 and the engine's message.
    printf 'no model here\n' >"$work/notes.txt"
    run "$kavrel" --model "$work/notes.txt"
    expect_status 1
    expect_in "$work/err" '^kavrel: plan "[^"]+" \(5153\) failed'
    expect_not_in "$work/out" '^box'
    # Files that cannot be read: status 2 and one line, none of them hangs.
    : >"$work/empty.igs"
    mkfifo "$work/fifo.igs"
    for unreadable in "$work/empty.igs:cannot read $work/empty.igs: the file is empty" \
        "$work/model:$work/model is a folder, not a file: give the path of a model file to --model." \
        "$work/fifo.igs:cannot read $work/fifo.igs: not a regular file" \
        "$work/none.igs:cannot read $work/none.igs: no file has that path. Check the path."; do
        file=${unreadable%%:*}
        run timeout 20 "$kavrel" --model "$file"
        expect_status 2
        [[ $(cat "$work/out" "$work/err") == "kavrel: ${unreadable#*:}" ]] ||
            fail "unreadable $file: $(cat "$work/out" "$work/err")"
    done
    # Without read permission; root reads every file, so as root the run
    # is made as nobody.
    cp "$igs" "$work/secret.igs"
    chmod 000 "$work/secret.igs"
    chmod 755 "$work"
    as=()
    unprivileged=$kavrel
    library_path=${LD_LIBRARY_PATH:-}
    if [[ $(id -u) -eq 0 ]]; then
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        # A build under a private folder (a home of mode 0700) is out of
        # nobody's reach: the program and its library are copied into the
        # work folder, which nobody may enter.
        if ! "${as[@]}" env HOME="$work" KAVREL_LOG=- "$kavrel" --help >/dev/null 2>&1; then
            mkdir "$work/bin"
            library=$(ldd "$kavrel" | awk '/libkavrel/ {print $3}')
            cp "$kavrel" "$work/bin/" && [[ -n $library ]] && cp "$library" "$work/bin/"
            chmod -R a+rX "$work/bin"
            unprivileged=$work/bin/$(basename "$kavrel")
            library_path=$work/bin${library_path:+:$library_path}
        fi
    fi
    if [[ ${#as[@]} -gt 0 ]] &&
        ! "${as[@]}" env HOME="$work" KAVREL_LOG=- LD_LIBRARY_PATH="$library_path" "$unprivileged" \
            --help >/dev/null 2>&1; then
        skipped="nobody cannot run kavrel, not even a copy in $work/bin: the unreadable file is not tried"
    else
        run timeout 20 "${as[@]}" env HOME="$work" KAVREL_LOG=- LD_LIBRARY_PATH="$library_path" \
            "$unprivileged" --model "$work/secret.igs"
        expect_status 2
        [[ $(cat "$work/out" "$work/err") == "kavrel: cannot read $work/secret.igs: Permission denied" ]] ||
            fail "unreadable $work/secret.igs: $(cat "$work/out" "$work/err")"
    fi
    run "$kavrel" --model "$igs" "$examples/outlines.mco"
    expect_status 2
    run "$kavrel" --model "$igs" --tolerance -1
    expect_status 2
    expect_in "$work/err" 'tolerance takes a positive number'
    ;;
hostile)
    # A file of one bad and one sound surface is read in part: the failed
    # tessellation is told with the message the plan logged, after it, and
    # the summary of what was read follows with status 0.
    "$hostile_writer" "$work/hostile" || fail "the hostile files were not written"
    for file in curve-cycle far-control-point composite-chain; do
        run "$kavrel" --model "$work/hostile/$file.igs" --progress=lines
        expect_status 0
        expect_in "$work/out" '^entities: [0-9]+ surfaces'
        expect_in "$work/out" '^triangles: 2$'
        expect_in "$work/out" '^box \(.*\) \(.*\)$'
        expect_in "$work/err" '^kavrel: plan "Triangulated Surfaces [^"]*" \(5156\) failed: [^ ].*[^ ]$'
        # The lines the plan logged come before the line that ends it.
        ended=$(grep -n '^plan Triangulated Surfaces.*: failed$' "$work/err" | cut -d: -f1)
        logged=$(grep -n '^warning: ' "$work/err" | tail -n 1 | cut -d: -f1)
        [[ -n $ended && -n $logged && $logged -lt $ended ]] ||
            fail "$file: the warning comes after the plan's end: $(cat "$work/err")"
    done
    # A plan that logged only a warning fails with that warning.
    run "$kavrel" --model "$work/hostile/far-control-point.igs"
    expect_in "$work/err" '\(5156\) failed: Surface +\(1\) is out of bounds\.  It has been removed from the tessellation\.$'
    # The refusals the entities tell themselves are counted with the others.
    run "$kavrel" --model "$work/hostile/matrix-cycle.igs"
    expect_status 0
    expect_in "$work/out" '^refused by message: (.*, )?5274 x 3(,|$)'
    run "$kavrel" --model "$work/hostile/wide-subfigure.igs"
    expect_status 0
    expect_in "$work/out" '^entities: 0 surfaces \(0 trimmed\), 501 curves, .*, 1 refused$'
    expect_in "$work/out" '^refused by message: (.*, )?5275 x 1(,|$)'
    # A surface too large for its grid at the tolerance: told on the console
    # and in the summary, with how far the tessellation strays.
    run "$kavrel" --model "$work/hostile/large-torus.igs" --tolerance 0.001
    expect_status 0
    expect_in "$work/err" '^warning: Surface +\(15\) is too large\.  The tessellation is approximate\.$'
    expect_in "$work/out" '^beyond the tolerance 0\.001: 1 surface, deviation up to 0\.00[0-9]+$'
    ;;
emptyinputs)
    # Every number of the plan kinds' range made by a macro with no inputs
    # and run: a number that is no plan kind is refused at the macro's file
    # and line with the reason; a plan that finds no record says what to
    # give the inputs it found empty, whether it fails being made or running; nothing
    # crashes, and no plan that ran ends in an internal failure.
    one_kind() {  # KIND
        local dir=$work/kind$1
        mkdir -p "$dir/temp" "$dir/state" "$dir/settings"
        printf '%s\n' 'entityList main(const entity& t, const entityList& inputs)' '{' \
            "    return [e: CreatePlan($1, [s: ], [e: ], [s: ], [s: ], false)];" '}' >"$dir/kind.mco"
        (cd "$dir" && TMPDIR=temp XDG_STATE_HOME=$dir/state KAVREL_SETTINGS_DIR=settings \
            timeout 120 "$kavrel" kind.mco >out 2>err)
        echo $? >"$dir/status"
    }
    export -f one_kind
    export work kavrel
    seq 5124 5253 | xargs -P 4 -I{} bash -c 'one_kind {}'
    for kind in $(seq 5124 5253); do
        dir=$work/kind$kind
        status=$(cat "$dir/status")
        [[ $status -le 2 ]] || fail "kind $kind ended with status $status: $(cat "$dir/err")"
        ! grep -q 'Record is not of expected type\.' "$dir/err" ||
            fail "kind $kind names no empty input to give: $(cat "$dir/err")"
        ! grep -q 'A runtime error occured' "$dir/err" ||
            grep -q 'A runtime error occured while executing kind\.mco, line 3\. CreatePlan: ' "$dir/err" ||
            fail "kind $kind is refused without its place and reason: $(cat "$dir/err")"
        expect_not_in "$dir/err" 'line 0\.|exception thrown from|error 105 '
    done
    for kind in 5125 5128 5195 5250; do
        grep -q "CreatePlan: $kind .*is not " "$work/kind$kind/err" ||
            fail "kind $kind is not refused: $(cat "$work/kind$kind/err")"
    done
    grep -Fq 'CreatePlan: the plan of kind 5175 (Plan of Plans Plan) could not be made: Give CollectionOfPlansIn the plan whose output it reads: the input is empty' \
        "$work/kind5175/err" || fail "the plan of plans: $(cat "$work/kind5175/err")"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
if ((failures == 0)) && [[ -n $skipped ]]; then
    printf '%s: skipped: %s\n' "$scenario" "$skipped"
    exit 77
fi
exit $((failures > 0))
