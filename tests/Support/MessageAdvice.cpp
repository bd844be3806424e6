/*
 * Maps message numbers to the advice a user gets for each: what the message means and what to
 * change. The data is one table inside one function, built on the first call and handed out by
 * const reference afterwards, so callers share a single copy and cannot alter it. Callers look a
 * number up or walk the whole table, which runs in rising number order whatever the order of the
 * entries here. Some texts send the reader on to another number, so entries depend on one another
 * as well as on the messages they explain.
 */
#include "Support/MessageAdvice.h"

// Written from the code that raises each message: what it tells the user and
// what to change. A text that says both already says "As the text says"; a
// text that is a name or header of a file, not a message, says so; one that
// no job can show says "internal".
const std::map<std::uint32_t, std::string>& MessageAdvice()
{
    // Built once, on the first call; the language makes that initialisation thread-safe. Entries
    // need no order here: 4223 stands between 1238 and 1245, yet the map yields it between 4220
    // and 4224. Keys must be unique, since a repeated number compiles and one of its texts is
    // silently dropped. Adjacent literals join with nothing between them, so each piece but the
    // last carries its own trailing space. Escapes are undone once: the four backslashes in 4043
    // reach the reader as two. When renumbering, follow the cross-references too: 987 points to
    // 5936 and 5937, and 4213 leaves its remedy to 4212.
    static const std::map<std::uint32_t, std::string> advice = {
        {1, "The loader knows no reader for the file's kind. Check the extension; save the model "
            "as IGES, VDA-FS or STL (STEP files have no reader)."},
        {7, "An archive holds an entity of a kind this program does not know; it is left empty. "
            "Nothing, unless something is missing."},
        {9, "Internal."},
        {38, "As the text says: give a finer triangulation tolerance, or a larger "
             "`RestMinMaterialDepth`."},
        {43, "An archive of an old version; entities it does not know are left out. Check what is "
             "missing."},
        {44, "The surface is too large for the triangulation's grid and is approximate. Give a "
             "larger cell size or grid line count."},
        {45, "The surface has a boundary of zero size. Nothing, unless the surface looks wrong."},
        {46, "The plan ran out of memory. Give a coarser tolerance, a larger stepover or a smaller "
             "model."},
        {61, "Asked before a window closes (internal)."},
        {64, "A message number has no text (internal)."},
        {68, "A value is not above the limit named. Give a larger one."},
        {69, "A value is not below the limit named. Give a smaller one."},
        {70, "A value is below the limit named. Give at least that."},
        {71, "A value is above the limit named. Give at most that."},
        {93, "Internal."},
        {97, "The archive is of an early version this program does not read. Save it again with a "
             "newer version."},
        {99, "The archive is of an early version this program does not read. Save it again with a "
             "newer version."},
        {100,
         "The file is larger than the loader can map. Split the model, or save it as binary STL."},
        {101, "The file `FileName` names is not there. Check the path, relative to the folder "
              "kavrel runs in."},
        {107, "Internal."},
        {109, "A shaft profile must start at height 0. Make its first point (d, 0)."},
        {110, "A shaft profile has a diameter of 0 or less. Give every diameter above 0."},
        {111, "A negative stock is larger than the corner radius; the toolpath may gouge. Give a "
              "stock of at least minus the corner radius."},
        {112, "A shaft profile's heights go down. Give the (d, z) pairs in rising z."},
        {113, "A shaft profile has more than two diameters at one height. Keep at most two."},
        {114, "A shaft profile is empty or odd in length. Give pairs of diameter and height."},
        {131, "A text parameter is empty. Give it a text."},
        {171, "The run ran out of memory. Give a coarser tolerance, a larger stepover or a smaller "
              "model."},
        {199, "APT output takes passes at one height; this pass is not. Post it with a macro post "
              "instead."},
        {200, "The point of the pass named in the line before, not an error of its own."},
        {201, "The arc of the pass named in the line before, not an error of its own."},
        {202, "The APT file uses a toolpath before it defines one. Fix the APT file."},
        {203, "The pair of passes named in the line before, not an error of its own."},
        {307, "An entity of a kind that is not triangulated was given. Give surfaces or curves."},
        {311, "The triangulation could not be redone for the surfaces asked. Triangulate the model "
              "again whole."},
        {410, "A colour name of IGES files, not an error."},
        {426, "A work plane step's label, not an error."},
        {430, "A work plane step's label, not an error."},
        {432, "A work plane step's label, not an error."},
        {438, "The header text of STL files, not an error."},
        {847, "The plan has no surfaces to work on or to trim to. Give its Surfaces input, and "
              "ProtectedSurfaces when EnableTrimToSurfaces is on; check that they hold triangles."},
        {917, "The toolpath file holds no toolpath with a valid cutter. Check the file's tool "
              "definitions."},
        {927, "The inspection ini file's header line is wrong. Fix the line named."},
        {928, "A parameter line of the inspection ini file cannot be read. Fix the line named."},
        {929, "A probe name of the inspection ini file is wrong. Fix the line named."},
        {930, "A probe definition header of the inspection ini file is wrong. Fix the line named."},
        {931, "A point definition of the inspection ini file cannot be read. Fix the line named."},
        {932, "The inspection ini file ends inside a definition. Complete or remove its last "
              "definition."},
        {933, "The inspection results file named is not there. Check the results file name."},
        {937, "A circle is measured from at least 3 inspection vectors. Give the circle task 3 or "
              "more."},
        {977, "The inspection ini file the probes are read from is not there. Install it beside "
              "the program."},
        {978, "The inspection NC file cannot be written. Check that its folder exists and may be "
              "written."},
        {986, "The holder would hit the model at the hole named. Where the hole is left out, "
              "the message after it (5939) says what to change: a longer drill, a holder that "
              "clears the part, a shallower hole or drilling to depth."},
        {987, "The tool would cut the model at the hole named. Check the hole's depth and the "
              "tool's size; where the hole is left out, the message after it (5936 or 5937) "
              "says what to change."},
        {988, "The drilling cycle has no holes to drill. Give it a drilling data plan with holes."},
        {991, "A drilling cycle's name, not an error."},
        {993, "A drilling cycle's name, not an error."},
        {994, "A drilling cycle's name, not an error."},
        {996, "A drilling cycle's name, not an error."},
        {1011, "A folder label of drilling data, not an error."},
        {1028, "A folder label of drilling data, not an error."},
        {1037, "The drilling cycles made no toolpath. Check the holes and the cycle's depths."},
        {1044, "As the text says; the surfaces are in the Unoffset Surfaces output. Give a help "
               "direction (`NewTessellationOffsetHelpX` to `Z`)."},
        {1059, "As the text says. Give a help direction (`NewTessellationOffsetHelpX` to `Z`)."},
        {1060, "A hole is left out: drilling to depth, the holder (with `DrillingGougeProtection` "
               "2, the drill's side) meets the part before the drill gets below the hole's start, "
               "so no depth is left to drill. Give a drill of a longer body (`ToolBodyLength`) or "
               "a holder that clears the part; switching the protection off would drill into "
               "the collision."},
        {1071, "The project's user variables refer to each other in a loop, or to names that are "
               "not there. Break the loop."},
        {1073,
         "A hole is left out: it is shallower than the peck depth. Give a smaller peck depth."},
        {1078, "The surface lies outside `NewTessellationMaximumValidCoordinate`; it is left out. "
               "Check the model's units."},
        {1079, "Some surfaces lie outside `NewTessellationMaximumValidCoordinate` and are left "
               "out. Check the model's units and position."},
        {1080, "An extents function that only a dialog can answer was called in a plan. Give the "
               "value itself."},
        {1085, "Two holes at one position have different depths. Check the drilling data."},
        {1086, "A surface has no geometry and is left out. Nothing, unless a face is missing."},
        {1087, "The surface has no area; it is left out. Nothing."},
        {1091,
         "A triangulation setting has an invalid value. Give the setting named a valid value."},
        {1092, "The surface gives an invalid point; it is not triangulated. Export it again."},
        {1093, "A curve of zero length is left out. Nothing."},
        {1094, "`Workplane` must hold five finite numbers for each step. Fix its list."},
        {1095, "`Tolerance` and `CurveTolerance` must be above 0. Give them positive values."},
        {1096,
         "A count of the entities left out; the lines before name them. Check those entities."},
        {1099, "The toolpath may cross itself. Check the toolpath where the log says."},
        {1100, "The toolpath may cross itself or gouge at the point given. Check it there."},
        {1101, "Closing a curve leaves a cusp above the tolerance. Check the curve's ends."},
        {1124,
         "A cutter row of the tool list has fewer than nine fields. Complete the line named."},
        {1125, "The holder's segments do not stack into one holder, for the reason given. Fix the "
               "segments."},
        {1130,
         "A B-spline's decreasing knots are set equal. Nothing, unless the shape looks wrong."},
        {1201, "As the text says: heal the model in its CAD system and export it again."},
        {1204, "Undercut removal failed at the level named; that level undercuts the ones above. "
               "Check the toolpath there; a finer tolerance may help."},
        {1205, "The language asked for is not known. Leave the language option out."},
        {1206, "Drilling to a depth needs gouge protection: give `DrillingGougeProtection` 1 (the "
               "holder) or 2 (the drill as well), or set `DrillingToDepth` to false to drill to "
               "the hole's own depth."},
        {1207, "As the text says: give the tool a holder, or another gouge protection."},
        {1208, "No post-processor of that name is registered. Check the name; run scripts/setup "
               "for the example posts, or register the post as docs/POST-PROCESSORS.md shows (A "
               "post of your own)."},
        {1210, "The external post plan 5239 finds no post of that name in KPOST/ beside the "
               "program. Check the name, or install the post there."},
        {1209, "Some surfaces could not be read and are left out of the model. The lines before "
               "name them; check the toolpath there."},
        {1217, "The stock model was made with another tool axis than this plan's. Make the stock "
               "model with the same tool rotation."},
        {1219, "The profiles of the level named could not be made; that level is missing. Change "
               "the stepdown or the tolerance a little."},
        {1220, "A piece of toolpath with a large arc was removed. Check the toolpath there."},
        {1221, "No safe path up to the safe Z; the link goes to the clearance plane. Check that "
               "link, or raise `LinkSafeZ`."},
        {1222, "No safe path to the home point; the toolpath goes to the point named instead. Move "
               "the home point above the part."},
        {1230, "The horizontal leads do not fit; the link uses vertical leads. Nothing, or give "
               "smaller lead radii."},
        {1235, "Every pass the linking is given is shorter than `LinkRFMinPassLength` or a profile "
               "narrower than `LinkRFMinProfileDiameter`, and the toolpath is empty; a trim that "
               "keeps only slivers leaves such passes. Give a boundary or Z range that keeps more "
               "of the passes, or smaller values of those two."},
        {1236, "The clearance plane and the safe Z given both lie below the model's top cleared by "
               "the links' clearance; the linking raises its approaches and its last retract to "
               "the height named. Give `LinkZClearance` or `LinkSafeZ` of that height or more."},
        {1238, "The passes are so many that linking them takes minutes or more. Cancel the run "
               "and give a larger tool or stepover, or a smaller boundary."},
        {4223, "A drilling cycle linking plan was given `LinkRetractStyle` 0, which its dialog "
               "does not offer: the holes are linked by minimal vertical retracts instead, as the "
               "posts' cycles go. Give `LinkRetractStyle` 1 or 2."},
        {1245, "The plan has fewer input surfaces than it needs. Give it the number named."},
        {1246, "The plan has fewer input curves than it needs. Give it the number named."},
        {1247, "A tilting gouge avoidance cannot be used with tilt through or away from a point or "
               "curve. Switch the primary strategy off, or tilt relative to the cut direction."},
        {1251, "Tilt cannot be used with 3 axis output. Choose no tilt, or 4 or 5 axis output."},
        {1252, "A tilting gouge avoidance cannot be used with 3 axis output. Switch it off, or "
               "choose 4 or 5 axis output."},
        {1263, "The stock model takes linked toolpaths. Give it the linking plan, not the passes."},
        {1264,
         "The toolpath's tool axis differs from the boundary's. Give both the same tool rotation."},
        {1265, "The reference cutter is smaller than the plan's. Swap them: the reference is the "
               "larger tool that cut before."},
        {1267, "Some of the passes did not reach the lowest level; the lines before name the "
               "levels that failed. Check the toolpath there."},
        {4003, "An include line's file name cannot be read. Write it in double quotes: `include "
               "\"file.mco\"`."},
        {4004, "An integer is larger than 2147483647. Write it as a real (with a point)."},
        {4005, "As the text says: a comment runs from the line named to the end of the file. "
               "Close it with `*/`; the macro does not run until it is closed."},
        {4006, "The macro file cannot be opened, for the reason given. Check its path and rights."},
        {4007, "A file includes itself, directly or through another; its definitions are read "
               "once and the run goes on. Remove the include."},
        {4008, "An included file is found but is empty or cannot be read; the macro does not "
               "run. Give the file its text and read rights, or remove the include."},
        {4019, "A function's body has errors; the lines before name them. Fix them."},
        {4020, "A name is defined twice. Rename one."},
        {4028, "A real is given where an int is asked; its fraction is lost. Use `int(...)` or an "
               "int value."},
        {4032, "A built-in's prototype does not load (internal). From a post program it names "
               "an event the post program does not define; the line after it says what to "
               "change."},
        {4033,
         "A function is defined with other parameter types than its prototype. Make them agree."},
        {4035, "A value of one type is given where another is asked. Convert it, or give the asked "
               "type."},
        {4036, "The right side of a condition is a list. Use one value."},
        {4037, "The left side of an expression is a list. Use one value."},
        {4038, "An expression's type cannot be used here. Check the operands."},
        {4039, "The operator does not take these operand types. Check the operands."},
        {4040, "A name is used that is not defined. Check its spelling, or include the file that "
               "defines it."},
        {4162, "As the text says: a mesh file (STL, TTR, TRI, HMT) read whole whose header counts "
               "no triangle, or whose meshes are all empty, fails its loader rather than load an "
               "empty model. Export the mesh again with the surfaces in it, or give the file "
               "that holds them."},
        {4178, "As the text says: an IGES file that gives no surface, curve or point. With no "
               "entity, or none that could be read, it fails its loader; notes and views alone "
               "load, with this as a warning, since no plan machines them. Export the model "
               "again with its surfaces selected."},
        {4185, "As the text says: a VDA-FS file, native database or database archive read whole "
               "that holds no entity fails its loader rather than load an empty model. Save or "
               "export the model into it again, or give the file that holds it."},
        {4164, "Follows 4040 for a name never declared, with the declared name nearest it: a "
               "built-in, a function of the macro, a global or a variable of the block. As the "
               "text says: write that name, or declare the one meant."},
        {4165, "Follows 4040 for a name never declared that is near no declared one. Declare the "
               "variable before its use, or define the function (or its prototype) above the "
               "first call; a function of another file needs its include."},
        {4042, "A runtime error at the macro line named. Fix the expression there; the lines after "
               "name its callers."},
        {4043, "A string holds a backslash before a letter it takes no escape of, as a Windows "
               "path does; the macro does not run. Write `\\\\` for a backslash, or `/` between "
               "folders."},
        {4044, "A built-in that this program does not carry out (internal)."},
        {4045, "A caller of the line before: the call chain of a runtime error."},
        {4046, "Calls left out of a long call chain, not an error of its own."},
        {4047, "As the text says: the host runs the macro by calling its `main`; define it, "
               "spelt so, with the two parameters shown."},
        {4048, "`main` is declared with other parameters or another return type than the host "
               "calls it with. Declare it as the text shows; `kavrel` passes no plan in either "
               "parameter."},
        {4049, "A function is called with more or fewer arguments than it takes; the text gives "
               "its declaration. Give one argument for each parameter, in order."},
        {4050, "The macro calls a built-in that this program does not carry out. Use another "
               "built-in, or leave the call out."},
        {4051, "A parameter text or code text holds more than one expression. Give one expression, "
               "e.g. \"0.5\", not \"0.5 0.6\"."},
        {4052,
         "The first argument of `CreatePlan` is no entity type. Take a kind from docs/PLANS.md."},
        {4053, "The kind is not a plan a macro may make. Take a plan kind from docs/PLANS.md."},
        {4054, "The lists of input names and input entities differ in length. Give one entity for "
               "each name."},
        {4055,
         "The lists of parameter names and texts differ in length. Give one text for each name."},
        {4056, "As the text says: no dialog of this program makes plans of the kind (every kind "
               "docs/PLANS.md lists has one: internal). Take another kind from docs/PLANS.md."},
        {4057, "As the text says: the kind's dialog made no plan and said nothing of why "
               "(internal). Check the call's inputs and parameters, or report the job."},
        {4058, "`CreatePlan` was called with no database open. Run the job through kavrel, which "
               "opens one."},
        {4059, "The plan could not be made, for the reason given. Change what the reason names."},
        {4060, "The kind has no parameter of that name and the text is not used. Take the name "
               "suggested, or one of docs/PLANS.md."},
        {4061,
         "A post built-in was given an arc tolerance of 0 or below. Give it a value above 0."},
        {4062, "A field of the CL data file is not a number. Fix or write the file again."},
        {4063, "The spline feed needs at least one iteration. Give 1 or more."},
        {4064, "The temporary folder must be an absolute path. Give one that starts with \"/\"."},
        {4065, "The temporary folder is not there. Create it, or give another."},
        {4066, "A post setting could not be saved. Check that the settings file may be written."},
        {4067, "The log level must be 0 to 3. Give one of those."},
        {4068, "A CL data record holds too many fields. Fix or write the file again."},
        {4069, "As the text says: name a file in one of the folders it lists. The path refused "
               "comes last: a long one may be cut off the failure's line."},
        {4070,
         "The output file is a symbolic link, which is not written through. Give the real path."},
        {4071, "The program holds characters the file's code page lacks, written as \"?\". "
               "Nothing, unless a comment needs them."},
        {4072, "The post-processor failed in the step named, for the reason given. Change what the "
               "reason names."},
        {4073, "A post macro's event handler takes more parameters than the event passes. Give it "
               "the event's parameters."},
        {4074,
         "The post program's arc tolerance is 0 or below; 0.01 is used. Give it a value above 0."},
        {4075, "Bore milling needs a tool narrower than the hole. Take a smaller tool."},
        {4076, "Bore milling needs the drilling tool's body. Give the tool a body definition."},
        {4077, "The external post program ran too long and was stopped. Check the program, or give "
               "it a smaller toolpath."},
        {4078, "The post-processor's name holds other characters than letters, digits, \"_\", "
               "\"-\" and \".\". Rename it."},
        {4079, "The APT file holds a statement this program does not read. Remove it."},
        {4080, "A line of the APT file cannot be read. Fix it."},
        {4081, "The tape file's extension is the one the post-processor gives its own files. Give "
               "another extension."},
        {4082, "A level whose passes run both ways cannot be written as APT. Link it one way."},
        {4083, "The kind has no parameter of that name and the text is not used. Take a name of "
               "docs/PLANS.md."},
        {4084,
         "The parameter's text is not one expression, so it is not used and the parameter "
         "keeps its default. Give one expression, e.g. \"0.5\", with no statements or braces; "
         "a whole number past 2147483647 needs a decimal point."},
        {4085, "The kind has no input of that name and its entity is not used. Take the name "
               "suggested, or one of docs/PLANS.md."},
        {4086, "The kind has no input of that name and its entity is not used. Take an input of "
               "docs/PLANS.md."},
        {4087, "As the text says: give `FileName` the path of the file to write, not of a folder."},
        {4088, "As the text says: read the drilling plan's warnings (holes that end above their "
               "start, a `DrillingDepth` below 0), and change what they name."},
        {4089, "As the text says: define the handler named (docs/POST-PROCESSORS.md gives its "
               "arguments), or choose a cycle type whose handler the post program has."},
        {4224, "The drilling cycle linking plan's `MachiningPasses` names a plan of another "
               "strategy (a raster's passes, say): give it the drilling cycle plan, or link those "
               "passes with their strategy's linking plan (docs/PLANS.md)."},
        {4225, "As the text says: define `ppSetFeedrate` (docs/POST-PROCESSORS.md gives its "
               "argument) and let it choose the feed of the moves after it, as the example posts "
               "do."},
        {4095, "As the text says: create the folder named, or give the plan's `FileName` a file "
               "in a folder that exists. The folder comes last: a long one may be cut off the "
               "failure's line."},
        {4096, "An included file is in none of the folders named, which are the folder kavrel "
               "runs in and `Macros/` beside the program, not the including file's folder; the "
               "macro does not run. Check the name, or move the file there."},
        {4097, "As the text says: a division's divisor is 0 at the line named. Give it another "
               "value, or test it before dividing."},
        {4098, "As the text says: the divisor of a remainder (`%`) is 0 at the line named. Give "
               "it another value, or test it first."},
        {4100, "The imported passes plan's file has a line the reader cannot read; the error line "
               "before names its number. Correct that line, or write the file anew with the APT "
               "writer plan."},
        {4101, "As the text says: the plan's `FileName` names a folder (or a pipe or device). Give "
               "the path of an APT file in it."},
        {4102, "As the text says: the file exists but cannot be opened, for the system's reason "
               "given. Give the user the program runs as leave to read it, or name another "
               "file."},
        {4103,
         "A warning, not an error: the APT file is empty or holds only lines with no move, so "
         "the plan has no passes. Name the file that holds the passes."},
        {4104, "The plan takes its tool from a catalogue, and the project's catalogue file "
               "(ProjectToolDatabase) is damaged, empty, of another kind or a folder, as the "
               "reason says; the tool cannot be checked against it. Restore the file, write it "
               "anew, or name a catalogue that reads."},
        {4105, "The VDA-FS reader stopped at a statement it cannot read, at the line named: a "
               "keyword it does not know, a name or numbers in the wrong columns. Correct that "
               "line, or write the file again from the system it came from."},
        {4106, "The VDA-FS file has no end statement: it was cut short in copying or saving. Get "
               "the whole file again."},
        {4121, "The `--database` file is there but empty: no session was saved in it. Remove it "
               "and the session starts a new database under that name, or name another file."},
        {4122, "The model file is an archive of this program that was cut short or changed after "
               "it was saved, as the reader's reason says; nothing of it is loaded. Restore it "
               "from a copy, or save the database it came from again."},
        {4123, "One element of a VDA-FS file has a value its reader cannot read (the error before "
               "says which kind); the element is left out and the rest is read. Correct the value "
               "on the line named, or remove the element."},
        {4124, "Every element of the VDA-FS file was refused, so nothing was loaded and the plan "
               "fails. Correct the lines the errors before name, or write the file again from the "
               "system it came from."},
        {4125, "A RAW block's numbers do not come out at whole triangles of nine: some line has a "
               "number too many or too few, and every corner after it is read out of step. "
               "Correct the line named; the numbers left over are not read."},
        {4126, "A file of RAW name is no RAW file its reader takes: its first line is no name, or "
               "the line named holds no triangle of nine numbers. Correct that line, or give the "
               "file a name line first."},
        {4127, "A plan parameter's value fails its check, which the lines before state; the plan "
               "does not run. Give a value the check accepts, or leave out a value given in the "
               "plan's parameters so that the plan uses its own."},
        {4128, "The plan that picks one toolpath of its input by number was given a number the "
               "input does not hold. Give a number from 0 to the last, as the text says."},
        {4129, "The plan that picks one toolpath of its input was given an input that holds none: "
               "a CL data file whose moves come before any tool record, or with no moves. Write "
               "the file again with its tools, or give the plan another input."},
        {4130, "The plan names a tool of a catalogue whose diameter or corner radius differ from "
               "the plan's own Tool sizes, with which it would cut. Give the plan the catalogue "
               "tool's sizes, or link the tool that has the plan's (-1 for none)."},
        {4131, "The macro's `main` returned an entity that is no plan (a boundary collection, a "
               "toolpath); the host shows only what plans make, and runs nothing. Return the plan "
               "over it: a Boundaries plan for boundaries, the linking plan for toolpaths."},
        {4171, "A machining plan made nothing inside ConstraintBoundaries of which some are "
               "open: an open boundary holds no inside. As the text says: end each loop with its "
               "first point again."},
        {4172, "Follows 5026: the line after the directory that should start the parameter "
               "section, to be corrected there; or export the model again."},
        {4179, "A Z-level roughing left regions beside the passes it cut at their levels, whose "
               "passes span less than its linking's MinProfileDiameter: slivers a boundary's "
               "corner cuts off, or pockets narrower than the tool ramps into. Move the "
               "boundary's side off such a sliver, or as the text says: a smaller tool, or "
               "ToolBottomCutting true for a tool that may plunge."},
        {4180, "A macro's string has no closing quote on the line it opens on; the rest of the "
               "line is read as macro text, so the lines that follow it name its words as "
               "undeclared. As the text says: close the string on its line."},
        {4181, "Follows the syntax error at the end of a macro where a block is still open: a } "
               "is missing, in the block named or one inside it. Close each block with }."},
        {4182, "An ASCII STL vertex line whose numbers are no finite floats (nan, inf, a word, "
               "or past 3.4e38): the exporter wrote a broken mesh. Correct the vertex, or export "
               "the mesh again."},
        {4183, "A Z-level plan's levels go deeper than its flutes, and the flute length, most "
               "often left at its default (the corner radius, 0 for a flat end mill), leaves no "
               "room for any step. Give the tool's `ToolFluteLength`, then a `Stepdown` within "
               "it."},
        {4186, "A plan machining the part reads a stock model whose block (PosZLo to PosZHi, "
               "inside its ConstraintBoundaries) is lower than the part, or narrower than where "
               "the plan machines: the stock model holds air where the part's material stands, "
               "and the plan may rapid or link into it. Give the stock model plan a PosZHi at or "
               "above the part's top and boundaries round the part."},
        {4184, "Follows 5502: the binary STL triangle, counted from 1, and the vertex whose "
               "coordinates hold a nan or an inf, and the file. The exporter wrote a broken "
               "mesh: correct that triangle, or export the mesh again."},
        {4169, "Follows 5027: the line of the IGES file where the entity's parameters start, "
               "which are to be corrected there; or export the model again."},
        {4170, "Follows 5712 where the archive's header gives a version past this program's: a "
               "newer version saved it. Open it in that version."},
        {4168, "Follows 1208 where a post set up in the settings has a name near the one given: "
               "most likely the name was misspelt. Give `PostProcessorName` the name offered."},
        {4132, "The post named has an entry in the settings that makes no post: its `Type` is not "
               "a kind of post, or its `Description` or `Filename` is missing. Correct the entry, "
               "or run `scripts/register-posts` for the example posts."},
        {4141, "A Boundaries plan was given another plan as `BoundariesIn`, where it takes a "
               "boundary collection, and is not run. Give it the boundaries, as "
               "`Create2DBoundaryCollectionEx`; where a plan makes them already, read that plan "
               "instead."},
        {4142, "A Boundaries plan was given an entity that holds no boundaries as `BoundariesIn`, "
               "and is not run. Give it a collection of boundaries, as "
               "`Create2DBoundaryCollectionEx`."},
        {4143, "A CL data file was read whole and made no toolpath, so its loader fails: the "
               "error before it names the record at fault, such as moves before any tool "
               "definition. Correct that record, or load a file that holds toolpaths."},
        {4144, "The loader's `FileName` names no file: a relative path is read from the folder "
               "the job runs in, which the text names. Check the path, or give the file's whole "
               "path."},
        {4145, "A warning: a pencil plan with a holder, or a body wider than its cutter, made "
               "no passes: the corners are rounder than the tool, or the holder or body keeps it "
               "from them. Give a longer body or a slimmer holder, or a larger corner radius."},
        {4146, "A warning: a boundary was made of points that all coincide, as a circle of "
               "radius 0; it encloses nothing, so a plan bounded by it makes nothing. Give "
               "points apart."},
        {4147, "The warning of 5286 for a tool turned off upright (3+2): the place is given "
               "in the part's frame, where the posted program has it, and in the turned tool's "
               "frame, where the plan's boundaries and Z range are taken. Give a tool with "
               "flutes at least as long as the depth the text names, or trim the passes from "
               "there with a boundary or a Z range."},
        {4148, "A plan trimmed to a stock model drives the tool's shank through stock that the "
               "stock model holds above the flutes and that none of the plan's own passes took "
               "before: thin stock the negative `OverThickness` left on the levels above, or a "
               "corner the roughing's tool could not reach. Give a tool with flutes at least as "
               "long as the depth the text names, an `OverThickness` nearer 0 so that the levels "
               "above take that stock, or keep the passes from there with a boundary or a Z "
               "range."},
        {4149, "The warning of 4148 for a tool turned off upright (3+2): the place is given in "
               "the part's frame, where the posted program has it, and in the turned tool's "
               "frame, where the plan's boundaries and Z range are taken. Change what 4148 "
               "says."},
        {4154, "As the text says: the flag or choice is fixed in the plan's kind. Leave it out, or "
               "give it a value the text names; a plan of another kind may offer the others."},
        {4202, "As the text says: the flag or choice takes only the values named while the other "
               "values its check reads (a value of the plan an input names, as the passes' "
               "levels) are as they are. Give it one of those, or change what the check reads."},
        {4173,
         "The plan links its tool to a catalogue by a name that neither a registered "
         "catalogue nor the project's catalogue file has, most often a misspelling. Give "
         "`DatabaseForTool` the catalogue's name as the text gives it, or `DatabaseIDForTool` "
         "-1 to cut with the plan's own Tool parameters."},
        {4212, "A warning: a waterline or a roughing (area clearance, core, zig-zag or rest "
               "roughing) keeps the tool's holder, or a body wider than its "
               "cutter, clear of the part by holding its levels further off the walls where it "
               "meets them, so the flutes do not reach the walls below there: the program is "
               "safe, but leaves more stock on those walls than the plan gives. The text names "
               "the most a level is held off, the place and level, where the flutes alone would "
               "come in to, and the length and box of the passes so held. Give a tool that "
               "stands further out of its holder, a slimmer holder or body, or machine what is "
               "left with a rest machining whose tool reaches it."},
        {4213, "The warning of 4212 for a tool turned off upright (3+2): the place is given in "
               "the part's frame, where the posted program has it, and in the turned tool's "
               "frame, where the plan's levels, boundaries and Z range are taken, as are the "
               "flutes' reach and the box. Change what 4212 says."},
        {4214, "A warning: a waterline kept to the contacts of its flutes (PosContactOnly) "
               "leaves out the pieces of its levels where only the tool's holder, or a body "
               "wider than its cutter, meets the part, so the walls below there are not "
               "machined at those levels: the program is safe, but leaves them uncut. The text "
               "names how much nearer the flutes alone would stand, the place and level, where "
               "they would come in to, and the length and box of the levels so left out. Give a "
               "tool that stands further out of its holder, a slimmer holder or body, or "
               "machine what is left with a rest machining whose tool reaches it."},
        {4215, "The warning of 4214 for a tool turned off upright (3+2): the place is given in "
               "the part's frame, where the posted program has it, and in the turned tool's "
               "frame, where the plan's levels, boundaries and Z range are taken, as are the "
               "flutes' reach and the box. Change what 4214 says."},
        {4217, "The plan takes its tool from a catalogue, and the project's catalogue file "
               "(ProjectToolDatabase) names no file from the folder the job runs in, as the text "
               "says. Correct the path, or give the file's whole path."},
        {4218, "As the text says: a real parameter's text computes no number or one too large "
               "(the log of a negative number, 1e400). Give it a number."},
        {4219, "A warning: a raster, radial, spiral, morphed, boundary, constant stepover, pencil "
               "or rest finishing keeps the tool's holder, or a body wider than its cutter, clear "
               "of the part by riding its passes up where they meet it, so the flutes do not "
               "reach what lies below there: the program is safe, but leaves it uncut. The text "
               "names the most the passes are held up, the place and where the flutes alone "
               "would reach, and the length and box of the passes so held. Give a tool that "
               "stands further out of its holder, a slimmer holder or body, or machine what is "
               "left with a rest finishing whose tool reaches it."},
        {4220, "The warning of 4219 for a tool turned off upright (3+2): the place is given in "
               "the part's frame, where the posted program has it, and in the turned tool's "
               "frame, where the plan's boundaries and Z range are taken, as is the box. Change "
               "what 4219 says."},
        {4229, "A warning: a pencil plan made no passes inside a Z range narrower than the "
               "surfaces' heights. The corners to clean may lie outside the range, which the "
               "plan does not follow, or those inside it are rounder than the tool. Give PosZLo "
               "and PosZHi a range that holds the corners, or leave both to their defaults."},
        {4230, "A warning: a pencil plan whose tool's holder, or a body wider than its cutter, "
               "meets the part keeps its passes out of corners the flutes alone would follow, "
               "so those corners are left uncut: the program is safe, but stops short of them. "
               "The text names how high the holder holds the tool above such a corner, the "
               "corner the flutes alone would reach, and the length and box of the corners so "
               "left. Give a tool that stands further out of its holder, a slimmer holder or "
               "body, or machine what is left with a rest machining whose tool reaches it."},
        {4231, "The warning of 4230 for a tool turned off upright (3+2): the place is given in "
               "the part's frame, where the posted program has it, and in the turned tool's "
               "frame, where the plan's boundaries and Z range are taken, as is the box. Change "
               "what 4230 says."},
        {4233, "A warning: a pencil plan made no passes inside a Z range narrower than the "
               "surfaces' heights, and inside the range the tool's holder or body keeps it from "
               "corners its flutes alone would follow (4230 says where). Give PosZLo and PosZHi "
               "a range that holds the corners to clean, and a longer body or a slimmer holder "
               "where they keep the tool from them."},
        {4234, "A warning: a roughing (area clearance, core or zig-zag) whose tool's holder, "
               "or a body wider than its cutter, meets the part leaves places of its levels "
               "that the flutes alone would clear, where the whole tool fits nowhere near: a "
               "gap between walls narrower than the holder, below its gauge. The program is "
               "safe, but leaves them unmachined. The text names their area, the place farthest "
               "from where the whole tool fits and its level, and their box. Give a tool that "
               "stands further out of its holder, a slimmer holder or body, or machine what is "
               "left with a rest machining whose tool reaches it."},
        {4235, "The warning of 4234 for a tool turned off upright (3+2): the place is given in "
               "the part's frame, where the posted program has it, and in the turned tool's "
               "frame, where the plan's levels, boundaries and Z range are taken, as is the box. "
               "Change what 4234 says."},
        {4236, "As the text says: the plan cuts only with a ball nose. Give ToolCornerRadius half "
               "the diameter, or leave it out."},
        {4237, "As the text says: the plan returned made nothing the host can show; the warning "
               "before it, where there is one, says why. Change what the text names."},
        {4238, "A part of message 4237, not an error."},
        {4239, "A part of message 4237, not an error."},
        {4240, "A part of message 4237, not an error."},
        {4241, "A part of message 4237: what no passes mean for a plan of passes."},
        {4242, "A part of message 4237: what no passes mean for a pencil plan."},
        {4243, "A part of message 4237: what no passes mean for a rest finishing plan."},
        {4244, "A part of message 4237: what no boundaries mean for a Boundaries plan."},
        {4245, "A part of message 4237: what no boundaries mean for a detection plan."},
        {4246, "A part of message 4237: what no passes mean for a plan that edits passes."},
        {4247, "A part of message 4237: what an empty output means for another plan."},
        {4248, "As the text says: the parameter's text does not compile to a value of its type. "
               "Give a number without quotes, a string quoted once more."},
        {4249, "As the text says: a parameter far out of scale took the plan's arithmetic out of "
               "range. Give its tolerances, stepovers and sizes values of the part's scale."},
        {4250, "As the text says: the raster's passes fall on the boundaries' edges. Give a "
               "smaller stepover."},
        {4107, "A warning: a line of the user's or the machine's settings file is not a key, a "
               "value or a comment. Correct or remove it (the line is quoted); until then the "
               "program saves no setting into that file, so that nothing in it is lost."},
        {4099, "As the text says: the variable named is read at the line named before anything "
               "gave it a value (a declaration without one, or a branch that left it unset). "
               "Give it a value in its declaration or assign one before the line."},
        {4094, "A function is given an argument of another type than its parameter, and no "
               "conversion makes one the other; the line before tells the conversion refused. "
               "Give the argument the parameter's type: a number unquoted, a list as `[r: ...]`."},
        {4090, "A function calls itself, directly or through others, a thousand calls deep: it "
               "recurses without end. Give it a case that returns without calling itself; the "
               "runtime error after it names the calls."},
        {4091, "A parameter name appears twice in the names given to `CreatePlan`, as when a "
               "helper's list such as `ToolParameters()` is extended with a name it already "
               "holds; the first text counts. Change the text in the list instead of adding the "
               "name again."},
        {4092, "The post was given a plan of plans that lists no plan, so there was nothing to "
               "post. List the linking plans in the `Folder` given to "
               "`PostProcessorToolpathsIn`."},
        {4093, "A boundaries or passes plan was listed for posting; a post writes the moves of "
               "linked toolpaths. List the linking plan of those passes (the README's table "
               "gives each strategy's linking kind)."},
        {4261, "As the text says: a parameter that picks one of a few ways of working takes the "
               "number of its choice, and was given a word or a text. Give one of the numbers the "
               "text lists."},
        {4262, "As the text says: the IGES file ends before its entities' parameters, so "
               "nothing of it can be loaded. Export the model again, or copy the whole file."},
        {4286, "As the text says: a parameter that picks one of a few ways of working was "
               "given a value that is none of them. Give one of the values the text lists."},
        {4287, "As the text says: an input the plan reads was left empty. Give it what the text "
               "names."},
        {4288, "The words that end 4287 for an input without words of its own, not an error."},
        {4289, "As the text says: a list was given where one value of its type is wanted. Take "
               "one element of it, or declare what receives it as a list."},
        {4308, "A field name of database properties, not an error."},
        {4314, "A field name of database properties, not an error."},
        {4316, "A field name of database properties, not an error."},
        {4335, "A surface's trim is missing; it loads untrimmed. Save the database again from its "
               "source."},
        {4336, "A trim's surface is missing. Save the database again from its source."},
        {4337, "A boundary's curve is missing. Save the database again from its source."},
        {4340,
         "The file is not an archive this program wrote. Give a `.hba` file that kavrel saved."},
        {4341, "The archive is damaged at the record named; the rest is not loaded. Save it again "
               "from its source."},
        {4342, "Archives are saved only into the project's folders. Give a path inside the project "
               "folder."},
        {4343, "The font file cannot be read, for the reason given. Give a readable font file."},
        {4344, "The model path is a folder, a pipe or a device. Give the path of a model file."},
        {4345,
         "As the text says: raise the side stock, or take a cutter with a larger corner radius."},
        {4346,
         "As the text says: raise the floor stock, or take a cutter with a larger corner radius."},
        {4347, "As the text says: raise the side stock, lower the floor stock, or take a cutter "
               "with a larger corner radius."},
        {4348, "The parameter that failed is a formula over others. Give it a value, or change the "
               "parameters named."},
        {4349, "As the text says: give the parameter a value within the range named."},
        {4350, "As the text says: split the boundary, or give its curves with fewer points."},
        {4358, "As the text says: give the corners as x, y pairs."},
        {4359, "As the text says: give the corners' indices in turn."},
        {4360, "As the text says: give codes from 0 to the number of points less one."},
        {4361, "As the text says: give finite coordinates."},
        {4362, "As the text says: the check reads the values named (the parameter's own first, "
               "where the check compares it with another), some computed from others; change "
               "those the check needs changed."},
        {4351, "As the text says: cancel, and give a larger `Stepdown`."},
        {4290, "A roughing's `PosZLo` lies a little under a flat of the model, less than the "
               "lowest level may be moved off a flat, so the level stays under the flat and the "
               "flat keeps all the stock of the last step. Set `PosZLo` to the height the text "
               "names; a flat between other levels is told by 4209."},
        {4209, "A roughing's step from one level to the next passes a flat of the model, which "
               "keeps all the stock the level above left on it. Set `PosZLo` to the height the "
               "text names where nothing below the flat is to be roughed, or machine the flat "
               "with Horizontal Area Passes (5178)."},
        {4210, "A machining plan made nothing because every loop of its ConstraintBoundaries has "
               "a twin lying on it, and under the even-odd rule a loop given twice holds no "
               "inside. As the text says: remove one loop of each pair."},
        {4211, "Two loops of the ConstraintBoundaries lie on one another and cancel; the plan "
               "machines inside the other loops alone. As the text says: remove one of the two "
               "to machine inside it."},
        {4352, "No reader's check passed: the file is empty, of another kind, or cut short. Check "
               "that `FileName` names the model itself; export it again if it was cut short."},
        {4353, "A number prompt (68 to 71, 61715) as `%1`, with the parameter whose check refused "
               "and its value. Give the parameter a value within the bound; where it is computed "
               "from others (the line after names them), change those."},
        {4354, "As the text says: give a smaller corner radius, or a larger diameter."},
        {4355, "As the text says: raise the side stock, or lower the floor stock."},
        {4356, "A range check whose low end is computed above its high end, so that no value "
               "passes, as `%1` of 4353. Change what the ends are computed from; the line after "
               "names it."},
        {4357, "As the text says: the parameters named make the range's low end larger than its "
               "high end (a `Tolerance` of 1000 makes `RestMinDepthOfCut` 1000). Give the one "
               "that is out of scale a value that fits, or give the end a value of its own."},
        {5003, "The file's start section cannot be read: it is not an IGES file, or is damaged. "
               "Export it again."},
        {5005, "The global section cannot be read. Export the file again."},
        {5007, "The directory section cannot be read. Export the file again."},
        {5008,
         "A line of the start section is numbered wrongly. The file is damaged: export it again."},
        {5009, "A sequence number holds a character that is not a digit. The file is damaged: "
               "export it again."},
        {5011,
         "A line of the global section is numbered wrongly. The file is damaged: export it again."},
        {5012, "The file has no global section: it is not a whole IGES file. Export it again."},
        {5013, "A field of the global section cannot be read. Export the file again."},
        {5014, "A directory line is numbered wrongly. The file is damaged: export it again."},
        {5015, "A directory record cannot be read; its entity is left out. Export the file again."},
        {5016, "A directory field holds a character that is not a digit. Export the file again."},
        {5017, "A parameter line's number is wrong. Export the file again."},
        {5018,
         "A parameter line has text in column 65, which must be blank. Export the file again."},
        {5019, "A parameter line is numbered wrongly. Export the file again."},
        {5020, "A directory record points to a parameter record that is not there; the entity is "
               "left out. Export the file again."},
        {5021, "A parameter record's entity type differs from its directory record's; the entity "
               "is left out. Export the file again."},
        {5022, "A number holds a character that is not a digit. Export the file again."},
        {5023,
         "A real number holds a character that is not part of a number. Export the file again."},
        {5024, "A string's length holds a character that is not a digit. Export the file again."},
        {5025, "The global section names a delimiter that cannot be one. Export the file again."},
        {5026, "The directory section does not end where the parameter data begins. Export the "
               "file again."},
        {5027,
         "An entity's parameter record cannot be read; it is left out. Export the file again."},
        {5028, "The unit flag is not one of IGES units 1 to 11; the file is read unscaled. Check "
               "the model's size."},
        {5029, "A directory record's blank status is not 0 or 1 and is set as shown. Nothing, "
               "unless the entity is missing."},
        {5030, "A directory record's subordinate switch is invalid and is set as shown. Nothing."},
        {5031, "A directory record's use flag is invalid and is set as shown. Nothing."},
        {5032, "A directory record's hierarchy number is invalid and is set as shown. Nothing."},
        {5033, "The file ends inside a real number. It is cut short: export it again."},
        {5034, "The file ends inside an integer. It is cut short: export it again."},
        {5035, "The file ends inside a string. It is cut short: export it again."},
        {5036, "A ruled surface refers to a curve that cannot be read; the surface is left out. "
               "Export it as a B-spline surface."},
        {5037,
         "The entity's form number is not one of its type; it is left out. Export the file again."},
        {5038, "The entity's form number is invalid and is set as shown. Check the entity."},
        {5040, "A surface of revolution ends before it starts; it is left out. Export it as a "
               "B-spline surface."},
        {5041, "A ruled surface's direction flag is invalid; the surface is left out. Export it as "
               "a B-spline surface."},
        {5042, "A ruled surface's development flag is invalid; the surface is left out. Export it "
               "as a B-spline surface."},
        {5044, "A rational B-spline surface has weights of 0 or less; it is left out. Export the "
               "file again."},
        {5045, "An unbounded plane points to a boundary; the boundary is left out. Nothing, unless "
               "the plane should be bounded."},
        {5046, "A plane whose coefficients are all zero is no plane; it is left out. Export the "
               "file again."},
        {5047, "A spline surface's U nodes do not increase; it is left out. Export it as a "
               "B-spline surface."},
        {5048, "A spline surface's V nodes do not increase; it is left out. Export it as a "
               "B-spline surface."},
        {5049,
         "A spline curve's nodes do not increase; it is left out. Export it as a B-spline curve."},
        {5050,
         "An offset curve's limits are invalid; it is left out. Export it as a B-spline curve."},
        {5051, "A colour lies outside 0 to 100 and is corrected. Nothing."},
        {5052, "A circular arc of radius zero is left out. Nothing, unless a trim needs it."},
        {5053,
         "A circular arc's end lies off its circle; the arc is left out. Export the file again."},
        {5054, "A bounded surface has no boundary; it is left out. Export the file again."},
        {5056, "A rational B-spline curve has weights of 0 or less; it is left out. Export the "
               "file again."},
        {5057, "A curve's start parameter lies outside its knots and is corrected. Nothing."},
        {5058, "A curve's end parameter lies outside its knots and is corrected. Nothing."},
        {5060, "A B-spline's knots decrease; it is left out. Export the file again."},
        {5061, "A parameter line is missing. The file is damaged: export it again."},
        {5062, "A spline surface's U patches are invalid; it is left out. Export it as a B-spline "
               "surface."},
        {5063, "A spline surface's V patches are invalid; it is left out. Export it as a B-spline "
               "surface."},
        {5064, "A count in the record is not valid for it; the entity is left out. Export the file "
               "again."},
        {5065, "A sum of the wrongly numbered lines the lines before name. Export the file again "
               "if entities are missing."},
        {5066, "A parameter line lacks the P of its section. Export the file again."},
        {5067, "The IGES file stops before its last section: it was cut short in copying or "
               "exporting, and what lay past the cut is missing from the model, whose other "
               "entities load. Machine nothing from it: export or copy it again whole."},
        {5068, "A B-spline curve has too few knots; it is left out. Export the file again."},
        {5069, "A surface's U start lies outside its knots and is corrected. Nothing."},
        {5070, "A surface's U end lies outside its knots and is corrected. Nothing."},
        {5071, "A surface's V start lies outside its knots and is corrected. Nothing."},
        {5072, "A surface's V end lies outside its knots and is corrected. Nothing."},
        {5074, "A conic arc's ends lie off its conic; it is read as given. Check the arc."},
        {5075,
         "A copious data entity's form value is invalid; it is left out. Export the file again."},
        {5076, "A field name of the IGES header, not an error."},
        {5080, "A field name of the IGES header, not an error."},
        {5081, "A field name of the IGES header, not an error."},
        {5082, "A field name of the IGES header, not an error."},
        {5083, "A field name of the IGES header, not an error."},
        {5084, "A field name of the IGES header, not an error."},
        {5085, "A field name of the IGES header, not an error."},
        {5089, "A field name of the IGES header, not an error."},
        {5090, "A field name of the IGES header, not an error."},
        {5091, "A field name of the IGES header, not an error."},
        {5092, "A field name of the IGES header, not an error."},
        {5093, "A field name of the IGES header, not an error."},
        {5097, "A field name of the IGES header, not an error."},
        {5098, "A field name of the IGES header, not an error."},
        {5102, "A bounded plane has no boundary and is read as unbounded. Nothing, unless the "
               "plane should be bounded."},
        {5103, "A plane's trim is read from its model-space curve. Nothing."},
        {5104, "A solid refers to itself; it is left out. Export the file again."},
        {5105, "A subfigure instance of a kind not read is left out. Export the model without "
               "subfigures."},
        {5106, "A spline curve has an invalid number of segments; it is left out. Export it as a "
               "B-spline curve."},
        {5108, "A trimmed surface's outer boundary count is invalid; it is left out. Export the "
               "file again."},
        {5109, "A trimmed surface's inner boundary count is invalid; it is left out. Export the "
               "file again."},
        {5110, "A composite curve has an invalid number of curves; it is left out. Export the file "
               "again."},
        {5201, "A solid has no shell; it is left out. Export the file again."},
        {5203, "A trimmed surface points to a boundary that cannot be read; the boundary is left "
               "out. Check the surface's trim."},
        {5254, "A line with coincident ends cannot be an axis; the surface of revolution is left "
               "out. Export it as a B-spline surface."},
        {5255, "A trim's preferred form failed and the other is used. Nothing, unless the trim "
               "looks wrong."},
        {5256, "An offset curve's distance kind is not read; it is left out. Export it as a "
               "B-spline curve."},
        {5257, "A sphere, cylinder or cone of radius zero is no surface; it is left out. Nothing."},
        {5270, "A loop uses an edge its edge list does not have; the face is left out. Export the "
               "file again."},
        {5271,
         "Two faces on different surfaces share a loop; the first loses it. Check that face."},
        {5272, "A subfigure contains itself; it is skipped. Export the model without subfigures."},
        {5273, "Subfigures nest too deeply; the deeper ones are skipped. Export the model without "
               "subfigures."},
        {5274, "A chain of transformation matrices loops; the entity is left out. Export the file "
               "again."},
        {5275, "Subfigure instances would make more entities than the file can hold; the instance "
               "is skipped. Export the model without subfigures."},
        {5276, "A trimmed surface lacks its outer boundary; it is bounded by its plane's curve. "
               "Check the surface."},
        {5277,
         "A surface's parameter range lies outside its knots; the knot range is used. Nothing."},
        {5278, "A directory record's line count is wrong; the lines were found anyway. Nothing."},
        {5279,
         "A trim leaves its surface's range; the part outside is lost. Check the surface's edge."},
        {5280, "A region of the level named is left unmachined at the point given. Check the "
               "toolpath there; a smaller tool may reach it."},
        {5281,
         "An axis of zero length is no axis; the surface is left out. Export the file again."},
        {5282, "A reference direction along the axis is replaced by the default. Nothing."},
        {5283, "A cone's half-angle is not between -90 and 90 degrees; it is left out. Export it "
               "as a B-spline surface."},
        {5284, "A surface of revolution turns more than once; one turn is read. Nothing, unless "
               "the surface looks wrong."},
        {5285, "As the text says: give a `Stepdown` of at most the flute length less the corner "
               "radius, or a tool with longer flutes."},
        {5286, "A raster, radial, spiral, morphed, boundary, constant stepover, pencil or rest "
               "finishing plan takes the tool deeper below the surface beside it than its flutes "
               "are long, and its shank rubs whatever an earlier plan left there. Give a tool "
               "with flutes at least as long as the depth the text names, or trim the passes "
               "from there with a boundary or a Z range."},
        {5287, "A plan's Z range lies above or below every height its passes would have, so "
               "it made no passes. Give `PosZLo` and `PosZHi` a range that reaches into the "
               "heights named, or leave them out."},
        {5288, "Trimming to the boundaries kept only what lies outside them, and the plan had "
               "made all its passes inside. Set `KeepExteriorOfPasses` to false, or machine a "
               "larger region with the one to leave as a hole in it."},
        {5947, "The labelled plan's kind has no parameter of that name and the text is not used. "
               "Take the name suggested, or one of docs/PLANS.md."},
        {5948, "The labelled plan's kind has no parameter of that name and the text is not used. "
               "Take a name of docs/PLANS.md."},
        {5949, "The labelled plan's kind has no input of that name and its entity is not used. "
               "Take the name suggested, or one of docs/PLANS.md."},
        {5952, "The labelled plan's kind has no input of that name and its entity is not used. "
               "Take an input of docs/PLANS.md."},
        {5953, "`main` returned the null key, which is no plan, and it is left out. Return the "
               "plans `CreatePlan` made, and leave out an entity `IsNullKey` finds null."},
        {5954, "A CL data file's moves come before any tool definition, so no toolpath is made "
               "of them. Add a tool definition record with the tool's sizes before the first "
               "move."},
        {5951, "The plan re-exposes one output of its source plan, chosen by `OutputID`, and "
               "the id given names none: the default 0 never does. Set `OutputID` to one of the "
               "ids the text lists, as 6832 for an edit's passes."},
        {5950, "Trimming to the boundaries kept only what lies inside their loops, and the "
               "passes all lay outside them: on an edit of finished passes, boundaries drawn "
               "away from where the passes run. Give boundaries that reach over the passes, or "
               "set `KeepExteriorOfPasses` to true to keep what lies outside them."},
        {4108, "A trim of finished passes to the protected surfaces keeps, at its default, the "
               "stretches where the tool grown by `OverThickness` touches them, and the default "
               "-0.3 shrinks it so that passes that finish the surfaces never do. Give "
               "`OverThickness` a little above the stock the passes leave, or set "
               "`SurfaceTrimKeepExterior` to true to keep the stretches clear of them."},
        {4167, "A Z-level plan trimmed to part faces keeps, at SurfaceTrimKeepExterior false, "
               "the stretches where the tool grown by `OverThickness` touches them, and its "
               "passes stand the wall stock off them. As the text says: give `OverThickness` a "
               "little above `ToolThicknessXY`, or set `SurfaceTrimKeepExterior` to true."},
        {4153, "A rest roughing given a stock model as its protected surfaces keeps, at the "
               "default `OverThickness` of -0.3, only the stretches where more than 0.3 mm of "
               "stock stands in the tool, and the stock left was thinner than that all along its "
               "passes. Set `OverThickness` nearer 0 to take the thinner stock too, or leave it "
               "to the finishing."},
        {4163, "A rest roughing given a stock model as its protected surfaces drops a level "
               "wherever less stock stands over it than a negative `OverThickness` asks, and the "
               "level below then meets that stock as well as its step. Give a `Stepdown` of at "
               "most the flute length less the corner radius and that stock, an `OverThickness` "
               "nearer 0, or a tool with longer flutes."},
        {4109, "Keeping the stretches the tool with its body and holder clears, the trim found "
               "it meeting the surfaces along every pass: the holder or body is too wide or "
               "stands too low for where the passes run. Give a tool that stands further out "
               "of its holder, a slimmer holder or a smaller `OverThickness`, or set "
               "`SurfaceTrimKeepExterior` to false to keep where it meets them."},
        {4110, "The toolholder trim keeps, at its default, the stretches where the tool with "
               "its body and holder meets the model, the holder's collisions, and the holder "
               "met it nowhere: a passes plan given the holder keeps it off the part already. "
               "Set `SurfaceTrimKeepExterior` to true to keep the stretches the holder clears."},
        {4111, "The toolholder trim was given no holder, nor were the passes it trims, and the "
               "body alone met the model nowhere. Give the holder's profile in "
               "`ToolHolderDefinition`, and `SurfaceTrimKeepExterior` true to keep what it "
               "clears."},
        {4112, "A plan trims its passes to the protected surfaces, and the plan given as "
               "`ProtectedSurfaces` makes none: a top surfaces plan whose levels hold no face, "
               "or a plan that makes no tessellation. Give it the faces to trim to, or leave "
               "`ProtectedSurfaces` out."},
        {4113, "A warning: a trim plan was given no `ProtectedSurfaces` and no boundary or Z "
               "range trim, so its passes are those it was given. Give the surfaces to trim "
               "to, the model for a trim to the toolholder."},
        {4114, "An edit to boundaries was given a boundaries plan that holds none, and is "
               "refused. Give `TrimBoundaries` a plan of closed boundaries over the passes, or "
               "set `EnableTrimToBoundaries` to false."},
        {5289, "A pencil plan made no passes: its tool fits every concave corner of the "
               "surfaces inside its boundaries, or there is none. Give a tool of a corner radius "
               "at least the fillets' radius, or finish the fillets with raster or constant "
               "stepover passes."},
        {5291, "As the text says: the boundaries lie beside the part, beyond the tool's reach. "
               "Give `ConstraintBoundaries` over the part."},
        {5292, "Every waterline level fell where no wall stands inside the boundaries (on a top "
               "or a floor), or the tool is too wide to come to the walls, so the plan made no "
               "passes. Give a `Stepdown` smaller than the walls are high, a smaller tool, or "
               "boundaries round the walls."},
        {5293, "An area clearance, core or zig-zag roughing plan whose tool is wider than any "
               "room the boundaries leave round the surfaces at the first level below their top, "
               "so that it clears nothing. Give a tool narrower than the pockets and gaps to "
               "clear, or `ConstraintBoundaries` that reach past the part by more than the "
               "tool's radius: the tool's centre stays inside them."},
        {5294, "The boundaries' box reaches over the part, but their loops do not: an L round a "
               "corner, a ring whose hole holds the part, a loop over a hole through it. Give "
               "`ConstraintBoundaries` whose inside reaches over the part; a loop inside another "
               "is a hole and is kept out."},
        {5295, "The band `TrimBoundaryThickness` makes round the boundaries' edges covers all "
               "they hold, and a raster or spiral pass lying wholly in it is discarded. Give a "
               "`TrimBoundaryThickness` below the distance named, or leave it at 0.01."},
        {5296, "A Z range inside the heights the passes would have but too thin for them: they "
               "cross it (down a wall) and none runs inside it. Give `PosZLo` and `PosZHi` a "
               "deeper range where the passes to keep lie, or leave both out."},
        {5297, "Rest passes machine only where the reference tool, the larger one that cut "
               "before, could not reach; a reference no larger than the plan's tool leaves it "
               "nothing. Give `RestReferenceToolCutterDiameter` and "
               "`RestReferenceToolCornerRadius` of the tool that cut before, or set "
               "`RestPassesEnable` to false."},
        {5298, "A region's passes are too small for the tool to ramp into, and a tool that does "
               "not cut with its bottom (ToolBottomCutting false, the default of flat and bull "
               "nose cutters) cannot plunge: that part of the level is left. Give a smaller "
               "tool, set `ToolBottomCutting` to true if the tool may plunge, or give "
               "`MinProfileDiameter` the least span it ramps into."},
        {5299, "Rest finishing kept nothing: inside its boundaries, Z range and protected surfaces "
               "the reference tool left no material the tool reaches. Give boundaries, a Z range "
               "or protected surfaces that take in the corners the reference tool left, or give "
               "the reference the larger tool that cut before."},
        {5300, "Constant stepover passes limited to `MachConstNumberOfOffsets` offsets from "
               "their drive boundaries ended before the tool came to the part, which the "
               "boundaries hold. Give more offsets, set `MachConstLimitOffsets` to false, or "
               "give `DriveBoundaries` nearer the part."},
        {5301, "Boundary or morphed passes run along their drive boundaries, or between them, "
               "and there the tool meets no surface inside the constraint boundaries, though "
               "those reach over the part: the drives lie outside the boundaries or beside the "
               "part. Give `DriveBoundaries` that run over the part inside the "
               "`ConstraintBoundaries`."},
        {5302, "Rest finishing of a tool with a holder, or a body wider than its cutter, kept "
               "nothing: what stands above the cutter keeps it from every corner the reference "
               "tool left. Give a longer body or a slimmer holder, or boundaries, a Z range or "
               "protected surfaces that take in corners it reaches."},
        {5304, "A VDA-FS name is too long. Shorten it in the file."},
        {5305, "A VDA-FS element cannot be read; it is left out. Export the file again."},
        {5308, "A closed curve's start is corrected as shown. Nothing."},
        {5309, "A VDA-FS line is numbered wrongly. Export the file again."},
        {5310,
         "A VDA-FS surface's patch counts are invalid; it is left out. Export the file again."},
        {5312, "A curve on a surface leaves its parameter range. Check the surface's trim."},
        {5325, "A field name of VDA-FS headers, not an error."},
        {5326, "A field name of VDA-FS headers, not an error."},
        {5347, "Internal."},
        {5500, "As the text says: the ASCII STL file cannot be read at the line named. Fix that "
               "line, or write the mesh again."},
        {5502, "A triangle of the binary STL file holds a coordinate that is not a finite number. "
               "Write the mesh again."},
        {5506, "The mesh to write has no triangles. Check the plan's input."},
        {5507, "The mesh to write has a bad triangle. Triangulate the model again."},
        {5508, "The header text of STL files, not an error."},
        {5509, "An ASCII STL file holds several solids and only the first is read. Join the solids "
               "or save them as separate files."},
        {5510, "The HMT file is damaged at the byte named. Write it again."},
        {5511, "The TTR file is damaged at the byte named. Write it again."},
        {5512, "The TRI file is damaged at the byte named. Write it again."},
        {5513, "The ASCII STL file stops before its solid's end: it was cut short in copying or "
               "writing. Write or copy it again whole."},
        {5514, "The binary STL file holds fewer triangles than its header counts: it was cut short "
               "in copying or writing. Write or copy it again whole."},
        {4166, "The binary STL file ends inside a triangle, before the count its header gives: "
               "it was cut short in copying or writing. Write or copy it again whole."},
        {4151, "The binary STL file's whole triangles are more than its header counts, or more "
               "than a count of its size: the count was written wrong. Write the mesh again, or "
               "correct the count to the triangles the text gives."},
        {4150, "A warning: the binary STL file holds whole triangles past the count its header "
               "gives, which are not read. Where the mesh has holes, write it again or correct "
               "the count."},
        {4156, "As the text says: a parameter's text given outright computes no value, and the "
               "check or value of the parameter named reads it, directly or through others. Give "
               "it an expression of its type: a number without quotes, a string quoted once more "
               "(`Quoted(\"name\")`)."},
        {4157, "As the text says: a pencil or rest finishing plan given a bi-tangent chord "
               "change of 0 would halve its steps for ever. Give "
               "`PencilBiTangentMaxContactPointChordChange` above 0, or leave it out."},
        {4158, "As the text says: a Z-level plan's scan resolution is wider than the region it "
               "scans. Give `MachWeaveResolution` a few tenths of a millimetre, or leave it out."},
        {4159, "As the text says: a linking's horizontal lead radius is more than ten times the "
               "width of the passes and the model. Give `HorizontalLeadInRadius` or "
               "`HorizontalLeadOutRadius` about the tool's radius, or 0 for no lead."},
        {4160, "A file of STL name shorter than a binary STL's 84 bytes of header and count, "
               "and no ASCII STL: it holds no triangle. Write the mesh again, or copy the whole "
               "file."},
        {4161, "As the text says: a pencil net's cell resolution is more than ten times the width "
               "of the model. Give `PencilCellResolution` or `PencilBigCellResolution` a small "
               "part of the tool's size, or leave it out."},
        {4174, "As the text says: a Z-level plan's boundary offset is more than ten times the "
               "width of the model. Give `BoundaryOutwardsOffsetRad` about the tool's radius, or "
               "leave it out."},
        {4175, "As the text says: a scan resolution is more than ten times the width of what the "
               "plan scans. Give `MachWeaveResolution` a few tenths of a millimetre, or leave it "
               "out."},
        {4176, "As the text says: a linking's stepdown or stepover, which its ramps step by, is "
               "more than ten times the width of the passes and the model. Leave `Stepdown` and "
               "`MachStepover` out of the linking, to read them from its passes."},
        {4177, "As the text says: an along-curve plan's side distance, thickness or trim offset "
               "is more than ten times the width of the model. Give it a distance of the part's "
               "scale."},
        {4187, "A warning: a closed boundary given by Create2DBoundary crosses itself, as a "
               "bow-tie, where its corners are out of order. Give them in turn around the area."},
        {4188, "Follows the error a plan logged before it stopped with a text that names no cause "
               "(a generic failure, a post's runtime error): change what that error names."},
        {4152, "The reason 4352 gives for an IGES file whose line named has no section letter "
               "in column 73. Correct that column, or export the model again."},
        {4155, "The reason 4352 gives for an IGES file that starts with another section than "
               "its Start section. Give it a Start line, or export the model again."},
        {5605, "A RAW file's vertices do not make whole triangles; the last ones are dropped. "
               "Check the end of the file."},
        {5606, "Text after a RAW block's triangles is neither a triangle nor a name line followed "
               "by triangles, at the line named. Remove it, or give the triangles of that name."},
        {5700, "An error the engine did not expect. Report the job and its input."},
        {5701, "A crash of the engine (internal). Report the job and its input."},
        {5704, "An algorithm of the engine failed on this input. Try another tolerance, stepover "
               "or tool; report the job."},
        {5706, "A fault of the engine at the source line named. Report the job and its input."},
        {5707, "The database could not make an entity (internal). Report the job."},
        {5708,
         "The offsets failed on this profile. Change the stepover or the tolerance a little."},
        {5709, "The archive is cut short. Save it again."},
        {5710, "The archive is damaged. Save it again."},
        {5711, "The archive was changed after it was saved. Save it again from its source."},
        {5712, "The archive is of a newer version, or damaged. Save it again with this version."},
        {5714, "An archive check failed. Save it again."},
        {5715,
         "A plan's input is of a kind it does not take. Give the input kind docs/PLANS.md names."},
        {5718, "A plan's input holds a record of a kind it does not take. Give the input kind "
               "docs/PLANS.md names. Where the line before names a parameter computed from "
               "inputs that hold something, the record was missing inside them: give that "
               "parameter a value of its own."},
        {5719, "An error the engine did not expect. Report the job and its input."},
        {5726, "A plan's input holds a record of a kind it does not take. Give the input kind "
               "docs/PLANS.md names."},
        {5727, "The profile of the level named could not be made; that level is missing. Change "
               "the stepdown or the tolerance a little."},
        {5729, "An archive holds an entity of a kind that cannot be converted. Save it again with "
               "this version."},
        {5730, "A crash of the engine (internal). Report the job and its input."},
        {5732, "The plan was given no boundaries, or empty ones. Give it boundaries that hold a "
               "closed loop."},
        {5733, "A parameter of the plan failed its check; the lines before name it and why. Change "
               "that parameter."},
        {5750, "Internal."},
        {5751, "The paging file lost an entity. Run the job again with more free disk space."},
        {5752, "An entity of a kind this build cannot save. Leave it out of the saved database."},
        {5753, "The paging file cannot be written (disk full?); the run goes on in memory. Free "
               "disk space."},
        {5754, "One entity could not be paged out and stays in memory. Free disk space."},
        {5760, "The file is not an archive of this program. Give a `.hba` file kavrel saved."},
        {5761, "As the text says: save fewer entities to the archive."},
        {5762,
         "Some entities of the archive are damaged and left out. Save it again from its source."},
        {5763, "The archive is of a version too old to read. Save it again with a newer version."},
        {5770, "A parameter text calls a built-in that plans may not run. Give the value itself."},
        {5772,
         "A user variable holds more than one expression and is left out. Give it one expression."},
        {5773, "A parameter's text does not compile, for the reason given after it. Fix the "
               "expression shown; a string value is quoted once more."},
        {5774, "A saved parameter holds more than one expression and keeps its default. Give it "
               "one expression."},
        {5789, "A folder of plans was given to an input that reads one plan's output. Give that "
               "input the plan itself; to machine two models, give one file that holds both."},
        {5790, "As the text says: return from `main` one of the plans it names."},
        {5791, "As the text says: return fewer plans from `main`, the post-processor plan alone "
               "for a whole job."},
        {5792, "The macro did not compile, or `main` stopped on an error; the lines before name "
               "it. Fix that line."},
        {5793, "Plans that read each other in a loop cannot be written as a macro. Break the loop "
               "of inputs."},
        {5794, "The archive was cut short or changed after it was saved. Restore the file from a "
               "copy, or name another `--database` file."},
        {5795, "The database file is not an archive this program reads. Give a `.hba` file kavrel "
               "saved, or a file that is not there yet to start a new database; the file named is "
               "left as it is."},
        {5796, "The archive holds more or fewer than one session. Give an archive of one session."},
        {5797, "A database cannot be restored into a session that already has entities. Start a "
               "new session."},
        {5798,
         "A plan asked to close the database; it stays open until the session ends. Nothing."},
        {5799, "A plan asked to close the program; it is closed when the session ends. Nothing."},
        {5810, "Plans that read each other in a loop cannot run. Break the loop of inputs."},
        {5811, "The plans' inputs cross too often to be ordered. Split the job."},
        {5860, "A boundary names a pass it does not have (internal)."},
        {5900, "Internal."},
        {5904, "The input passes are of a kind that cannot be copied along the tool axis. Give the "
               "passes of another plan kind."},
        {5912,
         "APT files are written only into the project's output folders. Give a path inside them."},
        {5920, "The drilling points file cannot be opened. Check its path."},
        {5921, "A line of the points file is not X Y Z. Fix the line named."},
        {5923, "The geometry plan's `Workplane` is not whole steps of five numbers. Fix it."},
        {5924, "Surfaces of a kind hole detection cannot read are passed over. Give it "
               "triangulated or trimmed surfaces."},
        {5925, "The surfaces' plans read each other in a loop. Break the loop."},
        {5926, "The surfaces' plans nest too deeply. Give the surfaces more directly."},
        {5927, "As the text says: the hole's depth comes to less than 0, from a DrillingDepth "
               "below 0 or a plane below the hole's top; it is left out. Give a depth above 0, or "
               "a plane above the hole."},
        {5928, "Nothing lies below the hole to drill to; it is left out. Check the hole's position "
               "against the model."},
        {5929, "As the text says: make one cycle for each tool axis."},
        {5930, "Hole detection reads the cylinder and cone walls of surfaces, and a mesh (STL "
               "and the other mesh files) has none: it finds no hole in one. Give the Detect "
               "Holes plan the part's IGES or VDA-FS surfaces, or read the holes' positions "
               "from a points file (`DrillingLoadFromTextFile`, `DrillingFilename`)."},
        {5931, "The work plane's steps times `RepeatCount` are too many. Give fewer steps or "
               "repetitions."},
        {5932, "The patch's trimming curve would have too many points. Give a larger arc "
               "linearisation tolerance."},
        {5933, "As the text says: no gouge check looks at the drill's sides (the default "
               "protection checks only a holder); the hole is drilled, wider than the model's. "
               "Protection 2 checks the drill as wide at its bottom as `ToolCutterDiameter`, so "
               "a drill given as wide there as its flutes is left out of holes it fits too."},
        {5934, "As the text says: without a holder no gouge check looks above the drill's body; "
               "the hole is drilled."},
        {5935, "As the text says: a loop whose corners lie on one point or along one line "
               "encloses nothing. Give the boundary's corners round the region."},
        {5938, "As the text says: the plan links its tool to an id its catalogue does not hold, "
               "and fails rather than cut with other sizes than the tool named. Give an id the "
               "catalogue holds, or -1 with the tool's sizes."},
        {5939, "As the text says: the holder meets the part before the drill reaches the hole's "
               "bottom, and the hole is left out. Give a longer drill or another holder, a "
               "shallower hole, or drill to depth."},
        {5936, "As the text says: protection 2 checks the drill as wide at its bottom as "
               "`ToolCutterDiameter`, and a drill given as wide there as its flutes stands on the "
               "rim of a hole as wide as it. The message after the gouge by the tool (987) that "
               "left the hole out."},
        {5937, "As the text says: the drill's side, above its bottom, meets the part: the drill "
               "is wider than the hole, or something stands in its way. The message after the "
               "gouge by the tool (987) that left the hole out."},
        {5940, "As the text says: give `MachStepover` a number above 0."},
        {5941, "As the text says: give a larger stepover, or a smaller boundary."},
        {5942, "The spiral's points would be too many for its radii. Give a larger "
               "`SpiralLinearisationTolerance`."},
        {5943, "A parameter of the pattern is not a finite number (a division by zero, a huge "
               "value). Check the parameter texts."},
        {5944, "As the text says: give `SpiralLinearisationTolerance` a number above 0."},
        {5945, "Part of a pass is left uncut. As the text says: give a larger "
               "`StepMinHorizontalChange`."},
        {5946, "The morphed passes run from one drive curve to the other, and the two given "
               "lie on one another. Give `DriveBoundaries` two curves apart."},
        {5957, "Five-axis plans keep their parameters but make no toolpath in this program. Use a "
               "three-axis plan."},
        {5961, "Internal."},
        {5962, "As the text says: give `RestReferenceToolShaftRadius` at least the reference "
               "corner radius."},
        {5963, "As the text says: give `ToolTaperAngle` 0, or cut the corners with pencil "
               "passes of the tapered tool."},
        {5965, "As the text says: give `Stepdown` a number above 0."},
        {5966, "As the text says: give `MachStepover` a number above 0."},
        {5967, "A fillet needs more passes than the plan makes; the rest are left out. Give a "
               "larger stepover."},
        {5968, "Some gaps of a projected pass stay as they are. Nothing, unless the pass looks "
               "wrong there."},
        {5970, "As the text says: give a coarser resolution, or a smaller boundary."},
        {5971, "The stock boundary is empty or of no area. Give a closed boundary."},
        {5972, "Tools after the 62nd share one class in the stock model. Nothing, unless you need "
               "to tell them apart."},
        {5973, "A Z limit or the resolution of the stock model is not a number. Check those "
               "parameter texts."},
        {5974, "The stock model was given no linked toolpaths. Give it linking plans."},
        {5975, "As the text says: give the resolution a value above 0."},
        {5976, "The grid of the stock model is too large. Give a coarser resolution, or a smaller "
               "boundary."},
        {5985, "A curve with a point that is not a number is skipped. Check the curves' source."},
        {5990, "The toolpath number is larger than the input's toolpath count. Give one of the "
               "numbers named."},
        {5991, "The input's entry of that number is no toolpath. Give the number of a toolpath."},
        {5992, "The toolpath is cut only where it retracts, plunges or starts another open frag, "
               "and it has fewer such places than `NumberSisterTools` needs, so this "
               "`IndexSisterTool` has no piece. Give fewer sister tools, or an index no larger "
               "than the pieces named (`ToolLife` is not read)."},
        {5993, "The input toolpath is empty. Check the plan it comes from."},
        {4201, "A stock model turns its boundaries' tool axis into the tool frame of its cuts, and "
               "every toolpath it follows must share that axis. Make the boundaries at the "
               "toolpaths' rotations, or a stock model for each tool axis."},
        {5290, "The moves of a sister tool are those of the toolpath it shares, made for that "
               "toolpath's tool axis. Leave the sister tool's rotation at the toolpath's."},
        {5994, "As the text says: take the plan out of its own list."},
        {5995, "As the text says: check the order of the levels."},
        {5996, "A plan's macro text may not define the name given. Leave the definition out."},
        {5997, "A folder of plans lists itself. Take it out of its own list."},
        {5998, "A folder of plans lists itself. Take it out of its own list."},
        {5999, "As the text says: give a profile name without a path."},
        {6300, "The CL data file ends inside a record. Write it again."},
        {6301, "A CL data record's length is wrong. Write the file again."},
        {6302, "A CL data record has an invalid number of fields. Write the file again."},
        {6303, "A CL data record is out of order. Write the file again."},
        {6304, "A CL data record's type is not known. Write the file again."},
        {6305, "A CL data record's lengths disagree. Write the file again."},
        {6306, "A CL data record's header cannot be read. Write the file again."},
        {6307, "A CL data record's data cannot be read. Write the file again."},
        {6308, "The CL data file's tool has an invalid shaft or corner radius. Fix the tool in the "
               "file."},
        {6313, "The CL data file's inch scaling is ignored; its values are read as millimetres. "
               "Nothing, if it is in millimetres."},
        {6879, "The cutter's corner radius is larger than its radius. Give a corner radius of at "
               "most half the diameter."},
        {6883, "The parameter named failed its check; the plan is not run. Give it a value the "
               "check accepts (the check is shown)."},
        {7132, "A stock to leave is negative by more than the cutter's corner radius. Raise it to "
               "at least minus the corner radius."},
        {7265, "A holder profile must start at height 0. Make its first point (d, 0)."},
        {7266, "A holder profile has a diameter of 0 or less. Give every diameter above 0."},
        {7267, "A holder profile's heights go down. Give the (d, z) pairs in rising z."},
        {7268, "A holder profile has more than two diameters at one height. Keep at most two."},
        {7270, "A holder profile is empty or odd in length. Give pairs of diameter and height."},
        {61712, "A value that must be an integer is not. Give a whole number."},
        {61713, "A value that must be a number is not. Give a number."},
        {61715, "A value lies outside the range a built-in or parameter takes. Give one between "
                "the two numbers."},
    };
    // The reference stays valid until static objects are destroyed at program exit, so callers may
    // keep it without copying the map. Because the map is const, `operator[]` does not compile on
    // it; a lookup goes through `find` or `at`. A number without an entry, such as 2, gives
    // `end()` from `find` and throws `std::out_of_range` from `at`. A walk starts at 1, then 7 and
    // 9, and ends at 61715.
    return advice;
}
