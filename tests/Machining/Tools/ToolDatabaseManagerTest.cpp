/*
 * Drives the catalogue manager against real files and settings, both redirected to scratch places
 * so that a run leaves the user's own alone. A test builds its sandbox before the manager, because
 * the sandbox has to be in force when the manager reads the settings and has to outlive it.
 * Catalogue files are then registered, written or added for the manager to find. Results are
 * checked from two sides: through the manager, and by reading the settings or files again, which
 * separates what was saved from what is held in memory. The last test runs additions and look-ups
 * on two threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Machining/Tools/ToolDatabaseArchive.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Support/MaterialFileSetting.h"
#include "Support/ScratchFolder.h"
#include "Support/TestControlSinks.h"

namespace {
RealList Reals(std::initializer_list<double> values)
{
    RealList list;
    for (const double value : values)
        list.Add(value);
    return list;
}

// Empty settings with the temporary files and the material file in scratch
// folders of their own.
struct SManagerSandbox
{
    SManagerSandbox()
    {
        // The recent catalogue is expected directly in this folder, as its name followed by
        // ".tdb".
        CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path() + "/");
        // Names a material file before a manager exists. With none stored, the manager would use
        // System.materials in the program's folder and create it there.
        StoreMaterialFile(files / "shop.materials");
    }
    // A catalogue file of the name, registered in the user's or the machine's hive.
    CString Register(const CString& name, bool userHive = true)
    {
        const CString path = files / (name + ".tdb");
        // Registering a name a second time, for the other hive, reuses the file, so both entries
        // hold the same path and the file's present contents are kept.
        if (!std::filesystem::exists(path.c_str())) {
            SToolCatalogueFile file;
            file.name = name;
            WriteToolCatalogueFile(path, file);
        }
        CProgramSettings::Instance().WriteString(RegistryKeys().catalogues, name, path, userHive);
        return path;
    }
    // Stands for an account look-up that finds no entry, which makes the recent catalogue's name
    // end in digits. Tests that don't depend on that name pass it to the manager.
    static std::optional<CString> Nobody() { return std::nullopt; }

    // Declared first, so the settings are sandboxed before the constructor's body writes to them,
    // and stay so until both folders have been destroyed.
    CSettingsSandbox settings;
    CScratchFolder temp;
    CScratchFolder files;
};

// The program's folder pointed at a scratch folder for the life of the object.
struct SProgramFolderSandbox
{
    SProgramFolderSandbox() { SetExecutableFolderForTests(folder.Path() + "/"); }
    ~SProgramFolderSandbox() { SetExecutableFolderForTests(""); }

    CScratchFolder folder;
};

// Asks the settings themselves rather than a manager, so a test sees what was stored and not what
// a manager holds in memory.
CString RegisteredPath(const CString& name)
{
    return CProgramSettings::Instance().ReadString(RegistryKeys().catalogues, name);
}
}  // namespace

TEST(CToolDatabaseManager, AnEmptyStoreGetsARecentCatalogue)
{
    struct Case
    {
        const char* name;
        std::optional<CString> fullName;
        const char* expected;  // '9' stands for any digit
    };
    // The hostile row shows the filter at work: "../../etc/x;rm *" loses its slashes, semicolon
    // and star but keeps dots and blanks, which leaves no separator in the file name. The row of
    // 100 letters shows that long names are cut.
    const Case cases[] = {
        {"full name", CString("Ada Lovelace"), "MRU-Ada Lovelace"},
        {"empty full name", CString(""), "MRU-"},
        {"no account entry", std::nullopt, "MRU-999999_999999"},
        {"hostile full name", CString("../../etc/x;rm *"), "MRU-....etcxrm "},
        {"long full name", CString(std::string(100, 'n')),
         "MRU-nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SManagerSandbox sandbox;
        // The lambda refers to the case instead of copying it, which works because the case
        // outlives the manager of the same pass.
        const CToolDatabaseManager manager([&] { return c.fullName; });
        // Asking for the name is enough to create the catalogue's file and register it, even on a
        // const manager; the checks after the loop look for both.
        const CString name = manager.GetRecentCatalogueName();
        const std::string expected = c.expected;
        // The lengths must agree before the loop uses positions of the expected text to index the
        // name. An EXPECT would go on and could read past its end.
        ASSERT_EQ(name.size(), expected.size()) << name;
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can hold.
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(expected[i] == '9' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0
                                           : name[i] == expected[i])
                << name;
        const CString path = sandbox.temp / (name + ".tdb");
        EXPECT_TRUE(std::filesystem::exists(path.c_str()));
        EXPECT_EQ(RegisteredPath(name), path);
        ASSERT_EQ(manager.RegisteredCatalogues().size(), 1u);
        EXPECT_EQ(manager.RegisteredCatalogues()[0].first, name);
    }
}

TEST(CToolDatabaseManager, CatalogueListsLeaveTheRecentCatalogueOut)
{
    SManagerSandbox sandbox;
    // The same name goes into the machine's hive and then the user's. It must still count once, so
    // the three catalogues below are Alpha, Beta and the recent one.
    const CString alpha = sandbox.Register("Alpha", false);
    sandbox.Register("Alpha", true);
    sandbox.Register("Beta");
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    const CString recent = manager.GetRecentCatalogueName();
    ASSERT_EQ(manager.RegisteredCatalogues().size(), 3u) << "one name and path in both hives";

    struct Case
    {
        const char* name;
        const char* given;
        const char* defaultName;
        int selected;
    };
    // A given name is matched as a beginning without regard to case, so "be" finds Beta at index
    // 1. A name that matches nothing gives -1; it does not fall back to the first entry.
    const Case cases[] = {
        {"first without a name or default", "", "", 0},
        {"a name's beginning, any case", "be", "", 1},
        {"the default's beginning", "", "BETA", 1},
        {"no match", "Gamma", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One manager serves the whole table, so the default is set in each pass; otherwise "BETA"
        // would still be in force for the row after it.
        manager.SetDefaultCatalogue(c.defaultName);
        CTestCombo combo;
        manager.FillCatalogueCombo(combo, c.given);
        EXPECT_EQ(combo.Texts(), (std::vector<CString>{"Alpha", "Beta"}));
        EXPECT_EQ(combo.selected, c.selected);
    }

    manager.SetDefaultCatalogue("Alpha");
    CTestList list;
    list.mark = 1;
    // A row left from an earlier filling. Two rows are expected afterwards, so filling has to
    // clear the list first, while the mark set above must survive.
    list.InsertItem(0, "old row", IListSink::kNoImage);
    // Alpha, the default, is reported at 0 although it ends up in row 1, because Beta's row goes
    // in front of it later. A caller can't take the result for the final row.
    EXPECT_EQ(manager.FillCatalogueList(list), 0) << "the index given at insertion";
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].texts[0], "Beta");
    EXPECT_EQ(list.rows[1].texts[0], "Alpha");
    EXPECT_EQ(list.rows[1].texts[1], alpha);
    // Image 3 singles out the default catalogue; the other row has no image.
    EXPECT_EQ(list.rows[1].image, 3);
    EXPECT_EQ(list.rows[0].image, IListSink::kNoImage);
    EXPECT_EQ(list.mark, 1);
    // Both files lie in the same folder, so Alpha's path is one character longer than Beta's and
    // decides the column. The test list counts 10 per character, so a path of 40 characters would
    // give 400.
    EXPECT_EQ(list.widths[1], static_cast<int>(alpha.size()) * 10) << "the longest path";
    EXPECT_EQ(list.widths[0], 50) << "half the client width";
}

TEST(CToolDatabaseManager, AMissingCatalogueFileKeepsItsRegistration)
{
    SManagerSandbox sandbox;
    const CString gone = sandbox.Register("Gone");
    // The file goes before the manager is made, so the manager can't have loaded it earlier.
    std::filesystem::remove(gone.c_str());
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    EXPECT_EQ(manager.FindCatalogue("Gone"), nullptr);
    EXPECT_EQ(RegisteredPath("Gone"), gone);
    // A registered catalogue without a file and a name that was not registered give the same
    // answer: a tool of type none, not an exception. Callers have to test the type.
    EXPECT_EQ(manager.FindCatalogueTool("Gone", 0).Cutter.ToolToolType, kToolTypeNone);
    EXPECT_EQ(manager.FindCatalogueTool("Nowhere", 0).Cutter.ToolToolType, kToolTypeNone);
    // Unregistering works on the settings entry and does not need the file to be there.
    EXPECT_TRUE(manager.UnregisterCatalogue("Gone"));
    EXPECT_EQ(RegisteredPath("Gone"), "");
}

TEST(CToolDatabaseManager, AddingACatalogueOverAFileLoadsIt)
{
    SManagerSandbox sandbox;
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    const CString path = sandbox.files / "kept.tdb";
    SToolCatalogueFile file;
    file.name = "Kept";
    // This number has to come back from the manager below, which shows that AddCatalogue read the
    // existing file instead of writing a new one over it.
    file.nextId = 12;
    WriteToolCatalogueFile(path, file);
    EXPECT_TRUE(manager.AddCatalogue("Kept", path));
    EXPECT_EQ(manager.FindCatalogue("Kept")->GetNextId(), 12);
    EXPECT_FALSE(manager.AddCatalogue("Kept", path)) << "the name is taken";
    // Neither "new" nor "folder" exists yet, so adding has to create the missing directories along
    // with the file.
    const CString fresh = sandbox.files / "new/folder/fresh.tdb";
    EXPECT_TRUE(manager.AddCatalogue("Fresh", fresh));
    EXPECT_TRUE(std::filesystem::exists(fresh.c_str()));
}

TEST(CToolDatabaseManager, AFileOfAnotherNameIsRenamedInMemoryUntilAnEdit)
{
    SManagerSandbox sandbox;
    const CString path = sandbox.files / "old.tdb";
    SToolCatalogueFile file;
    file.name = "Old";
    // Lies above 4, 5 and 6, the keys used below.
    file.nextId = 10;
    file.cutters[4].ToolLibraryCatalogue = "Old";
    // Disagrees with its key on purpose. After loading the id must be 4, since the key in the map
    // decides and not the number stored in the item.
    file.cutters[4].ToolLibraryToolTipID = 99;
    file.holderSegments[5].Catalogue = "Old";
    file.holderSegments[5].Name = "Base";
    file.holderSegments[5].Definition = Reals({20, 0, 20, 35});
    CToolDefinition& tool = file.tools[6];
    tool.DatabaseForTool = "Old";
    tool.Cutter.ToolLibraryCatalogue = "Old";
    tool.Holder.Segments.resize(1);
    tool.Holder.Segments[0].Catalogue = "Old";
    // Points at the segment with key 5 above, which carries the name "Base". The tool itself
    // stores no holder name, so finding "Base" later proves a look-up under the new catalogue
    // name.
    tool.Holder.Segments[0].CatalogueID = 5;
    WriteToolCatalogueFile(path, file);
    // The settings say "Shop" while the file says "Old". The registered name wins, and references
    // to "Old" inside the file have to follow it.
    CProgramSettings::Instance().WriteString(RegistryKeys().catalogues, "Shop", path);

    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    CToolDatabaseInterface* shop = manager.FindCatalogue("Shop");
    ASSERT_NE(shop, nullptr);
    const SToolCatalogueFile renamed = shop->Contents();
    EXPECT_EQ(renamed.cutters.at(4).ToolLibraryCatalogue, "Shop");
    EXPECT_EQ(renamed.cutters.at(4).ToolLibraryToolTipID, 4);
    EXPECT_EQ(renamed.holderSegments.at(5).Catalogue, "Shop");
    EXPECT_EQ(renamed.holderSegments.at(5).CatalogueID, 5);
    const CToolDefinition& renamedTool = renamed.tools.at(6);
    EXPECT_EQ(renamedTool.DatabaseForTool, "Shop");
    EXPECT_EQ(renamedTool.Cutter.ToolLibraryCatalogue, "Shop");
    EXPECT_EQ(renamedTool.Holder.DatabasesForHolder.Elements(), (std::vector<CString>{"Shop"}));
    EXPECT_EQ(renamedTool.Holder.ToolHolderName, "Base") << "looked up again";

    SToolCatalogueFile stored;
    ASSERT_TRUE(ReadToolCatalogueFile(path, false, stored));
    EXPECT_EQ(stored.name, "Old") << "not written at load";
    CToolDefinition added;
    added.Cutter.ToolToolType = kToolTypeEndMill;
    // Adding one tool writes the complete catalogue, so the file now also has the new name in
    // cutter 4, which the edit did not touch.
    shop->AddTool(added);
    ASSERT_TRUE(ReadToolCatalogueFile(path, false, stored));
    EXPECT_EQ(stored.name, "Shop");
    EXPECT_EQ(stored.cutters.at(4).ToolLibraryCatalogue, "Shop");
}

TEST(CToolDatabaseManager, HoldersAndToolsAreLookedUpInTheLoadedCatalogues)
{
    SManagerSandbox sandbox;
    for (const char* name : {"A", "B", "C"})
        sandbox.Register(name);
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    // FindCatalogue hands out pointers to catalogues the manager keeps. The references stay usable
    // as long as the manager lives and the catalogues remain in it.
    CToolDatabaseInterface& a = *manager.FindCatalogue("A");
    CToolDatabaseInterface& b = *manager.FindCatalogue("B");
    CToolDatabaseInterface& c = *manager.FindCatalogue("C");
    const auto segment = [](const char* name, RealList outline) {
        CHolderSegment made;
        made.Name = name;
        made.Definition = std::move(outline);
        return made;
    };
    const std::int32_t base = a.AddHolderSegment(segment("Base", Reals({20, 0, 20, 35})));
    // Top goes into B before "B base" so that it gets the id Base has in A. The renaming check
    // further down depends on this order.
    const std::int32_t top = b.AddHolderSegment(segment("Top", Reals({30, 0, 30, 50})));
    c.AddHolderSegment(segment("Middle", Reals({25, 0, 25, 10})));
    b.AddHolderSegment(segment("B base", Reals({20, 0, 20, 35})));

    StringList names;
    IntList numbers;
    names.Add("A");
    names.Add("B");
    numbers.Add(base);
    // An id of -1 means that no item is taken from the catalogue at that position, so B adds
    // nothing and the holder has one segment.
    numbers.Add(-1);
    // No manager is passed: the names are resolved through the catalogues that the living manager
    // has loaded.
    const CHolderDefinition one = CHolderDefinition::FromCatalogueItems(names, numbers);
    ASSERT_EQ(one.Segments.size(), 1u);
    EXPECT_EQ(one.ToolHolderName, "Base");
    numbers.Clear();
    numbers.Add(base);
    numbers.Add(top);
    const CHolderDefinition two = CHolderDefinition::FromCatalogueItems(names, numbers);
    EXPECT_EQ(two.ToolHolderName, "Base + Top");
    // Top is raised by Base's height of 35, so its heights 0 and 50 become 35 and 85; diameters
    // stay as they are.
    EXPECT_EQ(two.ToolHolderDefinition.ToText(), "[r: 20, 0, 20, 35, 30, 35, 30, 85]");

    // Segments from A, C, A renamed to B: looked up in B and C.
    CToolDefinition tool;
    tool.Holder.Segments.resize(3);
    const char* from[] = {"A", "C", "A"};
    // The 0 in the middle is the id of C's first item, "Middle".
    const std::int32_t ids[] = {base, 0, base};
    for (int i = 0; i < 3; ++i) {
        tool.Holder.Segments[i].Catalogue = from[i];
        tool.Holder.Segments[i].CatalogueID = ids[i];
    }
    tool.RenameCatalogue("A", "B");
    EXPECT_EQ(tool.Holder.DatabasesForHolder.Elements(), (std::vector<CString>{"B", "C", "B"}));
    EXPECT_EQ(tool.Holder.ToolHolderName, "Top + Middle + Top") << "B's item of A's base id";

    CCutterDefinition cutter;
    cutter.ToolToolType = kToolTypeEndMill;
    cutter.ToolCutterDiameter = 8;
    const std::int32_t cutterId = a.AddCutter(cutter);
    CToolDefinition fromCatalogue;
    a.FindCutter(cutterId, fromCatalogue.Cutter);
    fromCatalogue.Holder = two;
    // Cutter and holder both still match their catalogues, so nothing is replaced and the result
    // is false. The next call finds a changed flute length and reports true.
    EXPECT_FALSE(fromCatalogue.UpdateFromCatalogues());
    fromCatalogue.Cutter.ToolFluteLength = 12;
    EXPECT_TRUE(fromCatalogue.UpdateFromCatalogues());
    EXPECT_EQ(fromCatalogue.Cutter.ToolFluteLength, 0.0) << "back to the catalogue's cutter";
}

TEST(CToolDatabaseManager, ToolsFromAnotherCatalogueAreAnsweredFromThere)
{
    SManagerSandbox sandbox;
    sandbox.Register("Shop");
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    CToolDatabaseInterface& shop = *manager.FindCatalogue("Shop");
    CToolDefinition original;
    original.DatabaseForTool = "Shop";
    original.ToolName = "in the shop";
    original.Cutter.ToolToolType = kToolTypeEndMill;
    const CToolDefinition stored = shop.AddTool(original);
    CToolDefinition reference = stored;
    // Together with the catalogue name "Shop" this makes the tool a reference to the shop's first
    // tool. The different name set next tells the remembered copy from the original.
    reference.DatabaseIDForTool = 0;
    reference.ToolName = "remembered";
    const CToolDefinition recent = manager.AddRecentTool(reference);
    EXPECT_EQ(recent.ToolName, "remembered");
    const CString recentName = manager.GetRecentCatalogueName();
    // The recent catalogue's entry names Shop as its origin, so the answer is fetched there. Its
    // own copy serves once the shop's tool has been removed.
    EXPECT_EQ(manager.FindCatalogueTool(recentName, 0).ToolName, "in the shop");
    shop.RemoveTool(0);
    EXPECT_EQ(manager.FindCatalogueTool(recentName, 0).ToolName, "remembered")
        << "gone from the shop";
}

TEST(CToolDatabaseManager, MaterialFilesAreMadeWhenMissing)
{
    {
        // A plain settings sandbox, because SManagerSandbox would store a material file and the
        // default path would not be used.
        CSettingsSandbox settings;
        CScratchFolder temp;
        CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path() + "/");
        // Nothing stored names the file beside the program: that folder is
        // a scratch one here, so the file made is the test's own.
        const SProgramFolderSandbox program;
        const CString path = GetExecutableFolder() + "System.materials";
        // An ASSERT, so that the test stops before a manager could create the file in some other
        // folder.
        ASSERT_EQ(path, program.folder / "System.materials");
        {
            // The manager lives in a block of its own and is gone when the file is read, so the
            // checks see what reached the disk.
            CToolDatabaseManager manager(&SManagerSandbox::Nobody);
            EXPECT_EQ(manager.Materials().GetPath(), path);
        }
        SMaterialFile stored;
        EXPECT_TRUE(ReadMaterialFile(path, false, stored));
        EXPECT_EQ(stored.path, path);
        EXPECT_EQ(stored.nextId, 0);
        EXPECT_TRUE(stored.materials.empty());
    }
    SManagerSandbox sandbox;
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    const CString other = sandbox.files / "other.materials";
    manager.SetMaterialFile(other);
    EXPECT_TRUE(std::filesystem::exists(other.c_str()));
    EXPECT_EQ(manager.Materials().GetPath(), other);
}

TEST(CToolDatabaseManager, InitialCataloguesAreMadeOnce)
{
    SManagerSandbox sandbox;
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    // Ends in a slash because the paths below, and the folder given to the manager, are joined by
    // plain concatenation.
    const CString folder = sandbox.files.Path() + "/";
    std::filesystem::create_directories((folder + "ToolDatabase").c_str());
    {
        std::ofstream out((folder + "ToolDatabase/katalog.txt").c_str());
        // The first five lines yield no items. The row starting with W becomes a cutter and the
        // one starting with A a holder segment; they share one id counter, so two items leave the
        // next id at 2.
        out << "1\n2\n3\n4\n5\nW;;;Mill;;;10;;2;30;;75\nA;;;Holder;;;32;;40;0;60;;HSK63\n";
    }
    manager.CreateInitialCatalogues(folder);
    EXPECT_EQ(manager.RegisteredCatalogues().size(), 3u);
    EXPECT_EQ(RegisteredPath("Custom"), folder + "ToolDatabase/Custom.tdb");
    EXPECT_EQ(RegisteredPath("HARB"), folder + "ToolDatabase/HARB.tdb");
    EXPECT_EQ(manager.GetDefaultCatalogue(), "Custom");
    SToolCatalogueFile harb;
    ASSERT_TRUE(ReadToolCatalogueFile(folder + "ToolDatabase/HARB.tdb", false, harb));
    EXPECT_EQ(harb.cutters.size(), 1u);
    EXPECT_EQ(harb.holderSegments.size(), 1u);
    EXPECT_EQ(harb.nextId, 2);

    // Moving the default away from Custom makes a repeated creation visible, since that would set
    // Custom again. The next id still being 2 shows that the rows were not imported twice.
    manager.SetDefaultCatalogue("HARB");
    manager.CreateInitialCatalogues(folder);
    EXPECT_EQ(manager.GetDefaultCatalogue(), "HARB") << "three are registered: nothing happens";
    EXPECT_EQ(manager.FindCatalogue("HARB")->GetNextId(), 2);
}

TEST(CToolDatabaseManager, LookUpsMayRunBesideAdditions)
{
    SManagerSandbox sandbox;
    CToolDatabaseManager manager(&SManagerSandbox::Nobody);
    // Taken before the thread starts, so both threads use one finished name and the creation of
    // the catalogue is not part of the race.
    const CString recent = manager.GetRecentCatalogueName();
    constexpr std::int32_t kTools = 12;
    std::atomic<bool> added{false};
    std::thread adder([&] {
        for (std::int32_t number = 1; number <= kTools; ++number) {
            CToolDefinition tool;
            // Names the recent catalogue itself as the origin, so look-ups end there and don't go
            // on to another catalogue.
            tool.DatabaseForTool = recent;
            tool.ToolToolNumber = number;
            tool.Cutter.ToolToolType = kToolTypeEndMill;
            manager.AddRecentTool(tool);
        }
        added = true;
    });
    while (!added) {
        // The results are ignored, because a tool may not have been added yet when its id is asked
        // for. The loop exercises concurrent access; values are compared after the join.
        for (std::int32_t id = 0; id < kTools; ++id)
            manager.FindCatalogueTool(recent, id);
        CTestCombo combo;
        manager.FindCatalogue(recent)->FillRecentToolsCombo(combo, 1, false);
    }
    adder.join();
    // Ids are given out from 0 in the order of adding and the tool numbers start at 1, so id 0
    // holds number 1 and id 11 holds number 12. A lost or doubled addition would break the
    // pairing.
    for (std::int32_t id = 0; id < kTools; ++id)
        EXPECT_EQ(manager.FindCatalogueTool(recent, id).ToolToolNumber, id + 1);
}
