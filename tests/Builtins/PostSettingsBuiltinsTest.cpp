/*
 * Checks the script functions that read or write program settings, and the lookup of a tape file
 * extension for a registered post processor. The extension tests write a registry entry and a
 * program file, then call a script that must find the program through that entry, run its document
 * type query and cut the extension out of the first filter. Tests that change settings hold a
 * sandbox object for their whole length, and the files they need lie in a scratch folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "PostTestSupport.h"
#include "Support/ScratchFolder.h"

TEST(PostSettingsBuiltins, VersionAndNumberSettings)
{
    const SValueCase cases[] = {
        {"string", "GetProgramVersion()", "[s: 1,0,0,0]"},
        {"string", "GetHarbeckVersion()", "[s: 1,0,0,0]"},
        {"string", "GetTrellanorPathwrightVersion()", "[s: 1,0,0,0]"},
        {"string", "GetDecimalSymbol()", "[s: .]"},
        {"int", "GetDecimalPlaces()", "[i: 4]"},
        {"int", "GetReducedDecimalPlaces()", "[i: 4]"},
        {"int", "GetAngleDecimalPlaces()", "[i: 3]"},
        {"string", R"(ppGetDefaultTapeFileNameExtensionKPOST("any"))", "[s: .tap]"},
    };
    ExpectValues(cases);
}

TEST(PostSettingsBuiltins, WorkPlaneNumbersAsTexts)
{
    // An empty list gives an empty list, and numbers are written without padding, so 2.5 stays
    // 2.5. Seven values are refused with a run-time error.
    const SValueCase cases[] = {
        {"stringList", "CreateWorkPlanFormulae([r: ])", "[s: ]"},
        {"stringList", "CreateWorkPlanFormulae([r: 0, 0, 0, 1, 2.5])", "[s: 0, 0, 0, 1, 2.5]"},
        {"stringList", "CreateWorkPlanFormulae([r: 1, 2, 3, 4, 5, 6, 7])",
         "A runtime error occured while executing t, line 1."},
    };
    ExpectValues(cases);
}

TEST(PostSettingsBuiltins, TemporaryFolderMustBeAnAbsoluteExistingFolder)
{
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    // This path is absolute but never created, so it passes the first check and fails the one for
    // existence.
    const std::string missing = folder / "missing";
    struct Case
    {
        std::string folder;
        std::string outcome;
    };
    const Case cases[] = {
        {"", "The temporary files folder \"\" is not an absolute path."},
        {"relative/tmp", "The temporary files folder \"relative/tmp\" is not an absolute path."},
        {missing, "The temporary files folder \"" + missing + "\" does not exist."},
        {folder.Path(), "ran"},
    };
    // The folder that is accepted comes last, so the setting read after the loop must hold its
    // path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SPostRun run("void f() { SetTemporaryFilesFolder(" + Quoted(c.folder) + "); }");
        EXPECT_EQ(run.CallVoid("f"),
                  c.outcome == "ran"
                      ? c.outcome
                      : "A runtime error occured while executing t, line 1. " + c.outcome);
    }
    EXPECT_EQ(
        CProgramSettings::Instance().ReadString(RegistryKeys().settings, "TemporaryFilesFolder"),
        folder.Path());
}

TEST(PostSettingsBuiltins, TapeExtensionOfARegisteredPostProcessor)
{
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    struct Case
    {
        const char* name;
        std::string program;  // empty: no program file
        std::int32_t type;
        const char* extension;
    };
    // Builds a program that offers two document types. The second, "*.x", never shows up in an
    // expected result, because the extension comes from the first filter alone. __ppFileName is
    // declared by the program itself and must be there for the text to compile.
    auto docTypes = [](const std::string& filter) {
        return "string __ppFileName;\n"
               "void ppGetDocTypes(stringList& d, stringList& f) {\n"
               "  d += \"NC program \" + __ppFileName; f += \"" +
               filter +
               "\";\n"
               "  d += \"Other\"; f += \"*.x\";\n"
               "}\n";
    };
    // Of "*.nc;*.tap" the part before the semicolon is taken and the star dropped, which leaves
    // ".nc"; "tap" has neither and is returned as it stands. Each case without a usable program
    // gives an empty text, not a failure.
    const Case cases[] = {
        {"first of two patterns", docTypes("*.nc;*.tap"), 0, "[s: .nc]"},
        {"one pattern", docTypes("*.tap"), 3, "[s: .tap]"},
        {"patterns without a star", docTypes(".cnc;.nc"), 5, "[s: .cnc]"},
        {"neither star nor separator", docTypes("tap"), 0, "[s: tap]"},
        {"no document types", "void ppMain() { }\n", 0, "[s: ]"},
        {"program that does not compile", "void ppGetDocTypes(", 0, "[s: ]"},
        {"no program file", "", 0, "[s: ]"},
        {"type not made", docTypes("*.tap"), 9, "[s: ]"},
        {"not registered", "", -2, "[s: ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name serves as registry key, file name and description, so names must differ or
        // one case would find the entry of another.
        const CString key = RegistryKeys().postProcessors + "\\" + c.name;
        const std::string path = folder / (std::string(c.name) + ".mco");
        // The stream is a temporary that closes at the end of the statement, so the whole program
        // is on disk before the script asks for it. With no program text the entry still points to
        // a path where no file exists.
        if (!c.program.empty())
            std::ofstream(path, std::ios::binary) << c.program;
        // The type -2 marks the case that is to stay unregistered.
        if (c.type != -2) {
            ASSERT_TRUE(registry.WriteInt(key, "Type", c.type));
            ASSERT_TRUE(registry.WriteString(key, "Filename", path));
            ASSERT_TRUE(registry.WriteString(key, "Description", c.name));
        }
        SPostRun run("string f() { return ppGetDefaultTapeFileNameExtension(" + Quoted(c.name) +
                     "); }");
        EXPECT_EQ(run.Call("f", "string"), c.extension);
    }
}

// The extension is asked of the program after its stored user parameters
// are applied, so a stored parameter can change it; a program whose
// parameter query fails gives no extension.
TEST(PostSettingsBuiltins, TapeExtensionSeesStoredUserParameters)
{
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    const std::string program = "string strExtension = \"tap\";\n"
                                "void ppGetUserParameters(stringList& l, stringList& n) { l += "
                                "\"Extension\"; n += \"strExtension\"; }\n"
                                "void ppGetDocTypes(stringList& d, stringList& f) { d += \"NC\"; f "
                                "+= \"*.\" + strExtension; }\n";
    const std::string path = folder / "p.mco";
    std::ofstream(path, std::ios::binary) << program;
    const CString key = RegistryKeys().postProcessors + "\\p";
    ASSERT_TRUE(registry.WriteInt(key, "Type", 0));
    ASSERT_TRUE(registry.WriteString(key, "Filename", path));
    ASSERT_TRUE(registry.WriteString(key, "Description", "p"));
    // One run serves all three calls, so each call has to pick up the registry and the program
    // file as they are at that moment.
    SPostRun run("string f() { return ppGetDefaultTapeFileNameExtension(\"p\"); }");
    EXPECT_EQ(run.Call("f", "string"), "[s: .tap]");
    // The value is stored under the name of the script variable, not its label "Extension", and
    // carries its own quotes as a string literal would. Applied before the query, it changes
    // "*.tap" into "*.nc".
    ASSERT_TRUE(registry.WriteString(key + "\\User Parameters", "strExtension", "\"nc\""));
    EXPECT_EQ(run.Call("f", "string"), "[s: .nc]");

    // Opening the stream empties the old file. The new program lists a label without a matching
    // variable name, so its parameter query fails and the result is empty, although its document
    // type would give ".nc".
    std::ofstream(path, std::ios::binary)
        << "void ppGetUserParameters(stringList& l, stringList& n) { l += \"Unpaired\"; }\n"
        << "void ppGetDocTypes(stringList& d, stringList& f) { d += \"NC\"; f += \"*.nc\"; }\n";
    EXPECT_EQ(run.Call("f", "string"), "[s: ]");
}
