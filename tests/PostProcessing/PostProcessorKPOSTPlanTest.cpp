#include "PostProcessing/PostProcessorKPOSTPlan.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "Core/LiveWorkUnit.h"
#include "Core/Paths.h"
#include "Database/EntityArchive.h"
#include "PostProcessing/KPOSTInterface.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "PostRegistryFixture.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanQueueFixture.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
// The CL file: one line per posted key.
const std::string kAPTPost =
    "bool ppWriteToolpath(const entity& ek, const string& strFile, const int& nUnits) {\n"
    "  entity ekTape; ppOpenTapeFile(strFile, ekTape, false);\n"
    "  int i = 0;\n"
    "  while (i < size(ek)) { i += 1; ppWriteTapeBlock(ekTape, \"GOTO/ \" + IntToString(i)); }\n"
    "  ppCloseTapeFile(ekTape);\n"
    "  return true; }\n";

// The list tool names two post-processors, one of them KPOST's own.
const char* const kListTool =
    "for a; do case $a in -l:*) list=${a#-l:};; esac; done\n"
    "printf 'KPMC01_MILL tap Mill Post\\nOTHER nc Lathe\\n' > \"$list\"\n";
const char* const kWritingKPOST =
    "for a; do case $a in -tap:*) echo N1 > \"${a#-tap:}\";; esac; done\n";

// A KPOST installation of shell scripts that record their arguments, one
// per line in brackets, "KAVREL_SETTINGS_DIR" being absent from what they get.
class PostProcessorKPOSTPlanTest : public CPlanQueueFixture
{
protected:
    PostProcessorKPOSTPlanTest()
    {
        RegisterTestPlanKinds();
        post.Register(kKPOSTAPTPostProcessor, 0, kAPTPost);
        post.registry.WriteString(RegistryKeys().settings, "TemporaryFilesFolder",
                                  temporary.Path());
        CKPOSTInterface::SetInstallationFolder(kpostFolder);
        std::filesystem::create_directories(CKPOSTInterface().GetBinFolder());
        Install("kpenum.exe", kListTool);
    }
    ~PostProcessorKPOSTPlanTest() override { CKPOSTInterface::SetInstallationFolder(CString()); }

    void Install(const std::string& program, const std::string& body)
    {
        const std::string path = CKPOSTInterface().GetBinFolder() + program;
        WriteWholeFile(path, "#!/bin/sh\n{ for a; do printf '[%s]' \"$a\"; done; echo; } >> \"" +
                                 seen + "\"\n" + body);
        ::chmod(path.c_str(), 0700);
    }

    CEntityKey Create(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        if (!Database().CreateEntity(static_cast<std::uint32_t>(type), key))
            throw std::runtime_error("the entity could not be made");
        return key;
    }

    // A KPOST plan over a plan whose first output collection holds two keys.
    CEntityKey KPOSTPlan(const std::string& fileName, const std::string& name)
    {
        const CEntityKey input = Create(kTypeBareTestPlan);
        const CEntityKey collection = Create(kTypeEntityCollection);
        EntityList members(false);
        members.Add(Create(kTypeBareTestPlan));
        members.Add(Create(kTypeBareTestPlan));
        {
            CEntityHolderW<CEntityCollection> c;
            c.Attach(&Database(), collection);
            c->AddKeys(members);
        }
        {
            CEntityHolderW<CPlanBase> p;
            p.Attach(&Database(), input);
            p->BindOutput(6960, collection, false, "");
        }
        const CEntityKey plan = Create(kTypePostProcessorKPOSTPlan);
        CEntityHolderW<CPlanBase> p;
        p.Attach(&Database(), plan);
        p->Inputs().front().key = input;
        p->FindParameter(kParamTapeFileName)->defaultText = QuoteText(fileName);
        p->FindParameter(kParamPostProcessorName)->defaultText = QuoteText(name);
        return plan;
    }

    static std::string QuoteText(const std::string& text)
    {
        std::string quoted = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted + "\"";
    }

    bool Evaluate(CEntityKey plan)
    {
        LiveWorkUnit unit;
        return EvaPostProcessorKPOSTPlan(Database(), plan).Evaluate(&unit);
    }

    SPostRegistry post;
    CScratchFolder temporary;
    std::string kpostFolder = post.folder / "KPOST/";
    std::string seen = post.folder / "seen.txt";
};
}  // namespace

TEST_F(PostProcessorKPOSTPlanTest, CLFileGoesToKPOSTWithEachValueOneArgument)
{
    Install("kpost.exe", kWritingKPOST);
    const std::string base = post.folder / "my part \"1\"";
    const CEntityKey plan = KPOSTPlan(base + ".nc", "mill POST");
    ASSERT_TRUE(Evaluate(plan));
    EXPECT_EQ(ReadWholeFile(base + ".ncl"), "GOTO/ 1\r\nGOTO/ 2\r\n");
    EXPECT_EQ(ReadWholeFile(base + ".nc"), "N1\n");
    const std::string calls = ReadWholeFile(seen);
    EXPECT_NE(calls.find("\n[" + base + ".ncl][-po:KPMC01_MILL][-db:" +
                         CKPOSTInterface().GetDefaultDatabaseFolder() + "][-tap:" + base +
                         ".nc][-l:" + base + ".lst]\n"),
              std::string::npos)
        << calls;
}

TEST_F(PostProcessorKPOSTPlanTest, FailuresStartNoKPOSTProgramOrAnswerFalse)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        const char* postProcessor;
        const char* kpost;
        bool listToolRuns;
    };
    const Case cases[] = {
        {"tape file is the CL file", "part.ncl", "Mill Post", kWritingKPOST, false},
        {"tape file is the listing", "part.lst", "Mill Post", kWritingKPOST, false},
        {"name not listed", "part.nc", "Lathe", kWritingKPOST, true},
        {"kpost writes no tape file", "part.nc", "Mill Post", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(seen);
        Install("kpost.exe", c.kpost);
        const CEntityKey plan = KPOSTPlan(post.folder / c.fileName, c.postProcessor);
        EXPECT_FALSE(Evaluate(plan));
        EXPECT_EQ(FileExists(seen), c.listToolRuns);
        EXPECT_FALSE(FileExists(post.folder / "part.nc"));
    }
}

TEST_F(PostProcessorKPOSTPlanTest, BuildingAPlanStartsNoProgram)
{
    const CEntityKey plan = Create(kTypePostProcessorKPOSTPlan);
    CEntityHolderR<CPlanBase> p;
    p.Attach(&Database(), plan);
    EXPECT_EQ(p->FindParameter(kParamPostProcessorName)->defaultText, "\"\"");
    EXPECT_FALSE(FileExists(seen));
}

TEST(CPostProcessorKPOSTPlan, RunFilesAreDerivedFromTheTapeFile)
{
    struct Case
    {
        const char* tape;
        bool runs;
        const char* cl;
        const char* listing;
    };
    const Case cases[] = {
        {"/a/part.nc", true, "/a/part.ncl", "/a/part.lst"},
        {"/a/part", true, "/a/part.ncl", "/a/part.lst"},
        {"/a/part.tap.ncl", false, "", ""},
        {"/a/part.lst", false, "", ""},
        {"/a/part.NCL", true, "/a/part.ncl", "/a/part.lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tape);
        const auto files = KPOSTRunFiles(c.tape);
        ASSERT_EQ(files.has_value(), c.runs);
        if (!files)
            continue;
        EXPECT_EQ(files->clFile, c.cl);
        EXPECT_EQ(files->listingFile, c.listing);
        EXPECT_EQ(files->tapeFile, c.tape);
    }
}

TEST_F(PostProcessorKPOSTPlanTest, ArchiveHoldsVersionOneBeforeThePlanAndRefusesOthers)
{
    CPostProcessorKPOSTPlan plan;
    CMemoryArchive archive;
    plan.Save(archive);
    CMemoryArchive record;
    WritePlanToArchive(record, plan);
    std::vector<std::uint8_t> bytes = archive.Bytes();
    ASSERT_EQ(bytes.size(), record.Bytes().size() + 4);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(std::equal(record.Bytes().begin(), record.Bytes().end(), bytes.begin() + 4));
    CPostProcessorKPOSTPlan loaded;
    EXPECT_NO_THROW(loaded.Load(archive));

    bytes[0] = 2;
    CMemoryArchive version2;
    version2.Write(bytes.data(), bytes.size());
    CPostProcessorKPOSTPlan refused;
    EXPECT_EQ(FailureText([&] { refused.Load(version2); }),
              "This archive was created with a newer version of the software or is corrupt. Some "
              "or all of the archive has not been read.");
    EXPECT_FALSE(FileExists(seen));
}
