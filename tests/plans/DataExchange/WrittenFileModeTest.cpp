/*
 * Puts the program's file writers through one table of cases and checks the permission bits of
 * what they leave. EveryWriter wraps each one in a function that takes a path and writes a small
 * finished file there; the first test runs each function under several umasks, with and without a
 * file already in place. The umask belongs to the whole process, so CUmaskScope sets it around the
 * write and puts it back. Two more tests look at the temporary file, its mode while open and its
 * name beside a very long target.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/CompressedTextFile.h"
#include "Core/LiveWorkUnit.h"
#include "Core/SafeFileReplace.h"
#include "Core/ValueList.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Display/MemoryBitmap.h"
#include "Display/VRMLWriter.h"
#include "Machining/Tools/ToolDatabaseArchive.h"
#include "PostProcessing/APTFile.h"
#include "PostProcessing/CLDFile.h"
#include "PostProcessing/OutputFile.h"
#include "PostProcessing/TapeFile.h"
#include "Support/ScratchFolder.h"

namespace {
// Sets the process's umask for the life of the object.
class CUmaskScope
{
public:
    // umask() returns the mask it replaces, so one call both sets the new one and saves the old.
    explicit CUmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~CUmaskScope() { ::umask(m_previous); }
    // A copy would restore the saved mask a second time, perhaps in the middle of another scope.
    CUmaskScope(const CUmaskScope&) = delete;
    CUmaskScope& operator=(const CUmaskScope&) = delete;

private:
    mode_t m_previous;
};

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A path that
// can't be examined gives 0, which matches none of the modes expected here.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

using Writer = std::function<void(const std::string& path, const std::string& folder)>;

// The folder is for writers that take a list of folders they may write to. The others leave that
// argument unnamed.
struct SWriter
{
    const char* name;
    Writer write;
};

// Each function must have its file complete and in place when it returns, because the caller
// checks the folder straight afterwards.
std::vector<SWriter> EveryWriter()
{
    return {
        {"tape file",
         [](const std::string& path, const std::string& folder) {
             CTapeFile tape;
             tape.Open(path, false, {std::filesystem::path(folder)});
             tape.WriteLine("G0 X0 Y0 Z10");
             tape.Close();
         }},
        {"tool sheet and other post program output",
         [](const std::string& path, const std::string& folder) {
             COutputFile sheet;
             sheet.OpenForWriting(path, {std::filesystem::path(folder)});
             // The length is passed apart from the text and must be kept in step with it: 5
             // characters, CR and LF make 7.
             sheet.WriteBytes("T1 D6\r\n", 7);
             sheet.CloseFile();
         }},
        {"CL data",
         [](const std::string& path, const std::string& folder) {
             CCLDFile cld;
             cld.Open(path, {std::filesystem::path(folder)});
             cld.WriteTextRecord("2000 1031");
             cld.Close();
         }},
        {"STL and RAW (through the output file)",
         [](const std::string& path, const std::string& folder) {
             COutputFile mesh;
             mesh.OpenForWriting(path, {std::filesystem::path(folder)});
             mesh.WriteBytes("solid\nendsolid\n", 15);
             mesh.CloseFile();
         }},
        {"APT",
         [](const std::string& path, const std::string&) {
             CEntityDatabase database;
             LiveWorkUnit unit;
             CAPTFile(database).ReplaceAPTFile(path, EntityList(false), unit);
         }},
        {"VRML",
         [](const std::string& path, const std::string&) {
             CEntityDatabase database;
             FloatBox box;
             // No call follows the constructor: the file has to be in place once the writer is
             // destroyed at the end of this function.
             CVRMLWriter writer(box, database, path, false, -1);
         }},
        {"VRML compressed",
         [](const std::string& path, const std::string&) {
             CCompressedTextFile file;
             file.Open(path, true, -1);
             file.WriteText("#VRML V2.0 utf8\n");
             file.Close();
         }},
        {"PNG picture",
         [](const std::string& path, const std::string&) {
             CMemoryBitmap picture;
             // A failed ASSERT leaves this function alone, not the test that called it, which goes
             // on to its own checks.
             ASSERT_TRUE(picture.Create(4, 4, 32));
             CSafeFileReplace replace(path);
             // The image is saved under the temporary name, so it is that file's mode the target
             // ends up depending on. Commit and Finish come after the save.
             ASSERT_TRUE(picture.SaveImage(std::filesystem::path(replace.TempPath())));
             replace.Commit();
             replace.Finish();
         }},
        {"database archive",
         [](const std::string& path, const std::string&) {
             CEntityDatabase database;
             SaveEntityArchive(database, path, {}, 0);
         }},
        {"tool database",
         [](const std::string& path, const std::string&) {
             CToolDatabaseArchive archive(path);
             archive.WriteInt(0);
             archive.Close();
         }},
    };
}
}  // namespace

TEST(WrittenFileMode, EveryWriterGivesTheUmasksModeAndKeepsAnExistingTargets)
{
    struct Case
    {
        const char* name;
        mode_t umask;
        mode_t existing;  // 0: no target before the write
        mode_t expected;
    };
    // A new file gets 0666 less the umask's bits: with 0022 that is 0644, with 0077 it is 0600. A
    // file already there keeps its mode even where the umask would take bits away, as with 0604
    // under 0077.
    const Case cases[] = {
        {"new file, umask 0022", 0022, 0, 0644},
        {"new file, umask 0077", 0077, 0, 0600},
        {"new file, umask 0002", 0002, 0, 0664},
        {"existing 0640 target, umask 0022", 0022, 0640, 0640},
        {"existing 0604 target, umask 0077", 0077, 0604, 0604},
    };
    for (const SWriter& writer : EveryWriter()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            // A new folder for each writer and case, so the count of files below speaks of this
            // write alone.
            CScratchFolder folder;
            const std::string path = folder / "output.file";
            if (c.existing) {
                WriteWholeFile(path, "the previous content");
                // Set with chmod after the file is made, since the mode given at creation would be
                // cut by the umask in force.
                ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
            }
            {
                // Covers the write and nothing else: the checks below run under the old mask
                // again.
                const CUmaskScope mask(c.umask);
                writer.write(path, folder.Path());
            }
            EXPECT_NE(ReadWholeFile(path), "the previous content");
            EXPECT_EQ(ModeOf(path), c.expected) << std::oct << ModeOf(path);
            // One file means that the temporary one has gone.
            EXPECT_EQ(FilesIn(folder.Path()), 1u);
        }
    }
}

TEST(WrittenFileMode, TheTemporaryFileIsPrivateWhileItIsWritten)
{
    CScratchFolder folder;
    // A mask of 0 takes nothing away, so the 0600 found below is the temporary file's own mode and
    // not the umask's doing.
    const CUmaskScope mask(0);
    COutputFile output;
    output.OpenForWriting(folder / "part.ngc", {std::filesystem::path(folder.Path())});
    EXPECT_EQ(ModeOf(output.TemporaryName()), 0600u);
    CSafeFileReplace replace(folder / "part.png");
    EXPECT_EQ(ModeOf(replace.TempPath()), 0600u);
    output.CloseFile();
    // On closing, the target gets the full 0666 that this umask allows, not the temporary file's
    // 0600.
    EXPECT_EQ(ModeOf(folder / "part.ngc"), 0666u);
}

// A target's name may be as long as the folder takes: its temporary file
// beside it, which adds to the name, still fits, and the target is written.
TEST(WrittenFileMode, ATargetOfTheLongestNameIsWritten)
{
    // 255 bytes is the longest name usual Linux file systems take, so a temporary name can't be
    // that name with something added. ".ngc" takes 4 of the length: 251 + 4 = 255.
    for (const std::size_t length : {244u, 255u}) {
        SCOPED_TRACE(length);
        CScratchFolder folder;
        const std::string name = std::string(length - 4, 'x') + ".ngc";
        COutputFile output;
        ASSERT_TRUE(output.OpenForWriting(folder / name, {std::filesystem::path(folder.Path())}));
        output.WriteBytes("M30\n", 4);
        ASSERT_TRUE(output.CloseFile());
        EXPECT_EQ(ReadWholeFile(folder / name), "M30\n");
        EXPECT_EQ(FilesIn(folder.Path()), 1u);
    }
}
