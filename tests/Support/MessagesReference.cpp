/*
 * Builds the whole text of the messages page as one Markdown string. A fixed introduction with
 * tables for host errors, engine diagnostics and file errors comes first, then one section for
 * each family in kFamilies. For each family the code calls its table functions, keeps the texts
 * that IsSentence accepts, sorts them by number and joins each with its entry in MessageAdvice by
 * that number alone. Code makes a text fit for a table cell. The order of the sections comes from
 * the array and that of the rows from the numbers, so the same tables and advice give the same
 * page on each run.
 */
#include "Support/MessagesReference.h"

#include <cstdint>
#include <map>
#include <span>
#include <sstream>
#include <string_view>
#include <vector>

#include "Builtins/PlanBuiltinMessages.h"
#include "Builtins/PostBuiltinMessages.h"
#include "Core/Messages.h"
#include "IGES/IGESMessages.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/MacroMessages.h"
#include "Machining/Tools/ToolsMessages.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "Host/HostMessages.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "Database/DatabaseMessages.h"
#include "Evaluator/EvaluatorMessages.h"
#include "Geometry/GeometryMessages.h"
#include "Kavrel/KavrelMessages.h"
#include "Machining/Drilling/DrillingMessages.h"
#include "Machining/FragOrder/FragOrderMessages.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Machining/Toolpath/PipeThinMessages.h"
#include "Tessellation/TessellationMessages.h"
#include "Tessellation/Triangulator/TriangulatorMessages.h"
#include "VDA/VDAMessages.h"
#include "plans/Boundary/AreaDetectionMessages.h"
#include "plans/Drilling/DrillingCycleMessages.h"
#include "plans/FiveAxis/FiveAxisMessages.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/Pattern/PatternMessages.h"
#include "plans/RestFinishing/RestFinishingMessages.h"
#include "plans/Stepover/StepoverMessages.h"
#include "plans/Tessellation/TessellationPlanMessages.h"
#include "plans/Utility/MachiningUtilityMessages.h"
#include "plans/Utility/ToolpathUtilityMessages.h"
#include "plans/ZLevel/ZLevelMessages.h"
#include "plans/Framework/FrameworkMessages.h"
#include "Support/MessageAdvice.h"

namespace {
// The mark of a message that MessageAdvice does not describe yet.
constexpr const char* kNoAdvice = "*no advice yet*";

// One family of the table as a user meets it: where its lines come from,
// what they mean and what to change.
struct SFamily
{
    // Written after "## " as the section's heading, so it has to stay on one line.
    const char* title;
    // Functions rather than the spans they return: the tables are asked for when the page is
    // built, not while this file's statics are being set up. Their order matters where two tables
    // of a family share a number, because the first text entered for a number is the one that
    // stays.
    std::vector<std::span<const SMessageText> (*)()> tables;  // one family may span several
    // Goes into the page as it stands, so it is Markdown with its own line breaks and inline code.
    // The last line carries no newline, since the writer adds the blank line that parts it from
    // the table.
    const char* guidance;
};

// The order here is the order of the sections on the page. A table of messages reaches the page
// only by being named in one of these entries, so a new table has to be added to a family as well
// as included above. The tables of one family are merged into a single list: the three
// tessellation tables, for instance, give one run of rows sorted by number, with no sign of which
// table a row came from. The vectors are built at start-up, so the page must not be asked for from
// another file's static initialiser.
const SFamily kFamilies[] = {
    {"Loading a model",
     {DataExchangeMessageTexts},
     "A loader plan (kind 5153) that reads no model fails with one of these. Check that\n"
     "`FileName` names the model file itself (quoted once more: `Quoted(\"part.igs\")`),\n"
     "that the file is there and readable, and that its extension says its kind."},
    {"IGES files",
     {IGESMessageTexts, EvaluatorMessageTexts},
     "The IGES reader names the record of each entity it cannot read (\"Parameter record N\"\n"
     "is the line of the Parameter Data section, \"Directory record N\" that of the\n"
     "Directory Entry section). A failed entity is left out and the rest of the file loads;\n"
     "where the whole model is missing, export the part again from its CAD system, as\n"
     "trimmed surfaces or a B-rep solid. The B-spline checks are told by the surfaces'\n"
     "and curves' own readers, with the same record numbers."},
    {"VDA-FS files",
     {VDAMessageTexts},
     "The VDA-FS reader names the element it cannot read; the rest of the file loads.\n"
     "Export the part again, or as IGES."},
    {"Triangulating the model",
     {TessellationPlanMessageTexts, TessellationMessageTexts, TriangulatorMessageTexts},
     "The tessellation plan (kind 5156) names each surface it leaves out or approximates.\n"
     "A surface left out is not machined and not protected: check the toolpath there, and\n"
     "heal or export that surface again."},
    {"Meshes (STL, RAW, TRI, TTR, HMT)",
     {MeshFilesMessageTexts},
     "The mesh readers stop at the first record they cannot read and name it. Write the mesh\n"
     "again, binary STL where the system offers it."},
    {"Macro files",
     {MacroMessageTexts},
     "Compile and run-time errors of a macro name its file and line (\"file(line): error:\").\n"
     "A run-time error ends the function \"main\"; fix the expression at that line, or the\n"
     "parameter text named with it."},
    {"CreatePlan and the other built-ins",
     {BuiltinMessageTexts},
     "Told at the macro line that called the built-in. A parameter name the kind does not\n"
     "have is not used, and the plan keeps that parameter's default: docs/PLANS.md lists\n"
     "each kind's names."},
    {"Plan built-ins",
     {PlanBuiltinMessageTexts},
     "The built-ins that read and evaluate plans name the plan and the parameter id they\n"
     "were given; check the id against docs/PLANS.md."},
    {"Plans and their parameters",
     {FrameworkMessageTexts},
     "Before a plan runs, every parameter's text is compiled and its validation evaluated.\n"
     "A parameter that fails is named on the console with its text and its check (for\n"
     "example `DDV_MinDistanceEx(Stepdown(), 0)`: a distance of at least 0), and the plan is\n"
     "not run; its parameter does not fall back to the default. Give a text that is one\n"
     "expression of the parameter's type (`\"0.5\"`, not `\"0.5 0.6\"`)."},
    {"Machining passes",
     {PatternMessageTexts, StepoverMessageTexts, ZLevelMessageTexts, RestFinishingMessageTexts,
      MachiningBaseMessageTexts, AreaDetectionMessageTexts, UtilityMessageTexts,
      FiveAxisMessageTexts, GeometryMessageTexts, PipeThinMessageTexts},
     "The passes plans name the parameter or the level that failed. A warning leaves the\n"
     "plan's other passes as they are: check the toolpath where it says."},
    {"Linking",
     {LinkerMessageTexts, FragOrderMessageTexts},
     "The linking plans warn where a link could not be made as asked and say what they did\n"
     "instead; the toolpath is still made."},
    {"Drilling",
     {DrillingCycleMessageTexts, DrillingMessageTexts},
     "The drilling plans name the hole at fault by its position; a hole that cannot be\n"
     "drilled is left out of the cycle and the others are drilled."},
    {"Toolpaths and the stock model",
     {ToolpathUtilityMessageTexts, StockModelMessageTexts},
     "The plans that split, join and check toolpaths, and the stock model, name the\n"
     "toolpath or the size at fault."},
    {"Post-processors",
     {PostProcessingMessageTexts},
     "The post-processor plan (kind 5140) names the post program, the step and the file.\n"
     "A post program is a macro file: its errors read as macro errors."},
    {"Post built-ins",
     {PostBuiltinMessageTexts},
     "The built-ins that post programs call name the value they refused."},
    {"Tools",
     {ToolsMessageTexts},
     "Tool catalogues and the tool of a plan: give the catalogue's path and a tool it holds,\n"
     "or the tool's sizes as parameters (`ToolCutterDiameter`, `ToolCornerRadius`, ...)."},
    {"Databases and archives",
     {DatabaseMessageTexts, KavrelMessageTexts},
     "An archive (`.hba`) that cannot be read whole loads what it can and says what it left\n"
     "out. Save it again from the program that made it."},
    {"The session",
     {HostMessageTexts},
     "The host session's own messages: the macro, the database file and the session's\n"
     "state."},
    {"Core",
     {CoreMessageTexts},
     "The engine's general texts. \"Generic algorithm failure\" and the texts with\n"
     "\"[exception thrown from ..., line N.]\" are faults of the engine on that input: the\n"
     "plan named with it failed; a smaller tolerance, another stepover or another tool\n"
     "often passes, and the input and the line are worth a report."},
};

// A text that tells something: a sentence, not a heading, unit or filter.
bool IsSentence(std::string_view text)
{
    // The length is counted in bytes and must be at least 21. "Tool diameter" (13) is dropped as
    // too short, while "Stepdown too small here" (23, with spaces) is kept. "Mesh files
    // (*.stl)|*.stl" is long enough and has spaces, but its bar rules it out. That last test also
    // protects the page: Code does not escape a bar, and one inside a cell would split the row
    // into too many columns.
    return text.size() > 20 && text.find(' ') != std::string_view::npos &&
           text.find('|') == std::string_view::npos;
}

// Markdown inline code holding text; a backquote in it becomes a quote.
std::string Code(std::string text)
{
    // The parameter is a copy, so the caller's text stays as it was. A backquote left inside would
    // close the code span early and let the rest of the text be read as Markdown.
    for (char& c : text)
        if (c == '`')
            c = '\'';
    // A table row ends at a newline, so each one becomes a space. The replacement has the same
    // length and is no newline itself, so searching again from the same position moves on to the
    // next one, and the loop ends when find returns npos.
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;)
        text.replace(at, 1, " ");
    // With both steps done, the text "Bad `x`", a newline and "in file" comes out as the single
    // span `Bad 'x' in file`.
    return "`" + text + "`";
}
}  // namespace

// Takes no input and writes no file: the caller gets the finished page and decides whether to
// store or compare it. Any change to a heading, a guidance text, a message or an advice therefore
// changes the string returned here.
std::string MessagesReferenceText()
{
    std::ostringstream out;
    // The pieces up to the semicolon join into one literal, and only a written \n ends a line of
    // the page. A table row may be split over several pieces, but it must hold a single \n, at its
    // end, and a piece that breaks between words has to keep the space. The percent signs are
    // plain characters here, as the stream does no formatting on them. The rows of these tables
    // are kept by hand; they are not drawn from the message tables used below.
    out << "# Messages\n\n"
           "The warnings and errors a job can show, with what they mean and what to change.\n"
           "The engine's lines reach the console as `error: TEXT` and `warning: TEXT` (a\n"
           "macro's with its file and line in front), a failed plan as\n"
           "`kavrel: plan \"LABEL\" (KIND) failed: TEXT`, and the run's end as\n"
           "`kavrel: error N (WHAT)`. `%d`, `%s`, `%f`, `%g` and their kin (`%u`, `%llu`,\n"
           "`%.15lf`, `%5.3f`, `%08x`) in a text stand for the number, name or value the\n"
           "line gives.\n\n"
           "`scripts/messages-reference` writes this page from the engine's message table;\n"
           "a test fails when it is out of date. Each text has its number in the table.\n"
           "Not listed: the dialogs' own messages (kavrel shows no dialog) and those of the\n"
           "readers that need an outside kernel (CATIA, Veldra and Parasolid part files),\n"
           "which no Linux build has.\n\n"
           "## Host errors\n\n"
           "| error | what it means | what to do |\n"
           "|---|---|---|\n"
           "| 100 (bad header) | the host's call was not one the library knows | use this "
           "program's own `kavrel` |\n"
           "| 101 (plan failed) | a plan ended without its output; the line before names it "
           "and why | change the input or parameter the line names |\n"
           "| 102 (macro failed) | the macro did not compile, or `main` did not run to its end "
           "| fix the line the error before names |\n"
           "| 103 (bad argument) | `main` returned an entity that is no result the host can "
           "show | return the linking, boundary, post-processor, writer, loader or "
           "tessellation plans, not their inputs |\n"
           "| 105 (internal) | an exception the engine did not expect | report the job and "
           "its input |\n"
           "| 106 (empty result) | a returned plan made nothing | read the warning its plan "
           "gave, which names the cause where it is a value given (a boundary that misses "
           "the part, a tool too wide for the room, a trim thickness wider than the "
           "boundaries, a Z range or a stepdown past it); else check its inputs |\n"
           "| 107 (wrong state) | a database was given that cannot be opened here | name a "
           "`.hba` archive this program wrote, or none |\n"
           "| 108 (not open) | the session had no database open | open one first |\n\n"
           "## Engine diagnostics\n\n"
           "Lines the machining engine writes while it works; none of them stops a plan.\n\n"
           "| line | what it means | what to do |\n"
           "|---|---|---|\n"
           "| `Surface kink or fold encountered:  should not smooth this.` | a surface folds "
           "back on itself where the cutter positions are smoothed; the fold is left "
           "unsmoothed | nothing, unless the finish there is wrong: then check the surface "
           "in its CAD system |\n"
           "| `Bad shove quadric at X, Y` | the smoothed surface could not be placed under the "
           "cutter at (X, Y): the cutter there rests on the facets themselves, never lower | "
           "nothing; a finer tessellation tolerance makes it rarer |\n"
           "| `Using XYZ representation of pcurve on unparametrized plane.` | a trimming curve "
           "of a plane is read from its model-space form | nothing |\n"
           "| `Output forbidden frag!!` | the linker met a toolpath piece it had ruled out and "
           "wrote it anyway | check the linked toolpath there; report the job |\n\n"
           "## Files\n\n"
           "Lines of the system's file calls, with the file's path for `%1`: a loader's "
           "`FileName`, an archive, a file a writer or a post writes.\n\n"
           "| line | what it means | what to do |\n"
           "|---|---|---|\n"
           "| `%1 was not found.` | no file has that path | check the path, relative to the "
           "folder kavrel runs in |\n"
           "| `%1 contains an invalid path.` | a folder of the path is missing or is a file, or "
           "the path is too long | check each folder of the path |\n"
           "| `Access to %1 was denied.` | the file or its folder may not be read or written, or "
           "the path names a folder | give a path of a file that you may read or write |\n"
           "| `Disk full while accessing %1.` | the disk filled up as the file was written | free "
           "disk space and run the job again |\n"
           "| `%1 could not be opened because there are too many open files.` | the process "
           "holds as many files open as the system allows | raise the limit (`ulimit -n`) or "
           "run fewer jobs at once |\n"
           "| `A hardware I/O error was reported while accessing %1.` | the disk failed to "
           "read or write | check the disk, then run the job again |\n";
    // Each section starts with its own newline, which gives the blank line after the last row of
    // the table before it, whether that row belongs to the fixed text or to the previous family.
    for (const SFamily& family : kFamilies) {
        // A new map for each family, keyed by number: it sorts the rows and keeps one row per
        // number within the family. It does not look across families, so a number found in two of
        // them is listed in both sections.
        std::map<std::uint32_t, std::string> texts;
        // Each table is called once and its texts are copied into the map. emplace leaves an entry
        // that is already there alone, so if the first table gives number 7 one text and the
        // second gives it another, the row shows the first.
        for (const auto table : family.tables)
            for (const SMessageText& entry : table())
                if (IsSentence(entry.text))
                    texts.emplace(entry.id, entry.text);
        // A family whose tables are empty, or hold nothing but short labels and filters, gets
        // neither heading nor guidance, instead of a table with no rows.
        if (texts.empty())
            continue;
        // The blank line after the guidance is needed: without it Markdown would take the table's
        // header as a further line of the paragraph.
        out << "\n## " << family.title << "\n\n" << family.guidance << "\n\n";
        // Three columns, which the row written in the loop below has to match cell for cell.
        out << "| number | text | what it means, what to do |\n|---|---|---|\n";
        for (const auto& [id, text] : texts) {
            // The number is the only key, so advice follows a message even when its text is
            // reworded, and is lost when its number changes. Advice for a number that no listed
            // row carries does not show on the page. The test against end() in the row below needs
            // both calls to return the same map, which is why the function hands out a reference.
            const auto advice = MessageAdvice().find(id);
            // The text goes through Code but the advice is written raw, so it may use Markdown,
            // yet must hold no newline and no bare bar or the row breaks. A number without advice
            // still gets its row, ending in the kNoAdvice mark, so the gap can be seen and
            // searched for on the page.
            out << "| " << id << " | " << Code(text) << " | "
                << (advice != MessageAdvice().end() ? advice->second : kNoAdvice) << " |\n";
        }
    }
    return out.str();
}
