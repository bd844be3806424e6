#include "plans/DataExchange/FileKinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Database/EntityArchiveFile.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

namespace {
// One 80-column IGES record of a section, with its line end.
std::string IGESRecord(char section, int number)
{
    std::string record(72, ' ');
    record += section;
    const std::string digits = std::to_string(number);
    record += std::string(7 - digits.size(), ' ') + digits;
    return record + "\n";
}

std::string IGESFile(int records)
{
    const char sections[] = "SGDDPT";
    std::string bytes;
    for (int i = 0; i < records; ++i)
        bytes += IGESRecord(sections[i % 6], i == 0 ? 1 : i);
    return bytes;
}

std::string BinarySTL(std::uint32_t triangles)
{
    std::string bytes(80, 'x');
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((triangles >> (8 * i)) & 0xFF);
    return bytes + std::string(50 * triangles, '\0');
}

// A TTR file without triangles, one byte longer than its header.
std::string TTR()
{
    std::string bytes(80, 't');
    return bytes + "BRTR" + std::string(4 + 8 + 24 + 1, '\0');
}

std::string OtherProductArchive(std::uint32_t version)
{
    std::string bytes("Trellanor Pathwright Archive", 29);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((version >> (8 * i)) & 0xFF);
    return bytes + std::string(64, '\0');
}

constexpr const char* kNotFound =
    "error: The file was not found. A database has not been created.\n";
constexpr const char* kNotRecognised =
    "error: The format of the file was not recognized. A database has not been created.\n";
}  // namespace

TEST(FileKinds, KindOfEachSmallFile)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::int32_t kind;
        const char* message;  // the error line, or none
    };
    const std::string asciiSTL = "  solid part\nfacet normal 0 0 1\nendsolid part\n";
    std::string cld;
    {
        std::ifstream file(KAVREL_TEST_DATA "/cld/three-records-format1.cld", std::ios::binary);
        cld.assign(std::istreambuf_iterator<char>(file), {});
    }
    const Case cases[] = {
        {"part.igs", IGESFile(6), 1, nullptr},
        // Shorter than six records: no IGES file, and no other kind either.
        {"short.igs", IGESFile(5), 0, kNotRecognised},
        // The name says IGES, the content STL.
        {"mesh.igs", asciiSTL, 3, nullptr},
        {"mesh.stl", BinarySTL(2), 3, nullptr},
        {"MESH.STL", asciiSTL, 3, nullptr},
        {"binary.dat", BinarySTL(1), 3, nullptr},
        // A count that does not fit the size, and no "solid": no STL.
        {"broken.stl", BinarySTL(2).substr(0, 120), 0, kNotRecognised},
        {"IGES.txt", IGESFile(6), 1, nullptr},
        {"older.tpa", OtherProductArchive(4), 4, nullptr},
        {"oldest.tpa", OtherProductArchive(2), 5, nullptr},
        {"oldest.bin", OtherProductArchive(1), 5, nullptr},
        // No VDA-FS reader takes it, and CL data is known by its records.
        {"surfaces.vda", "anything", 0, kNotRecognised},
        {"points.cld", "anything", 0, kNotRecognised},
        {"points.dat", cld, 6, nullptr},
        {"part.model", "anything", 13, nullptr},
        {"part.x_t", "anything", 15, nullptr},
        {"part.SLDPRT", "anything", 17, nullptr},
        // The kinds without a content check that the name alone cannot give.
        {"program.apt", "anything", 0, kNotRecognised},
        {"part.prt.3", "anything", 0, kNotRecognised},
        {"part.step", "anything", 0, kNotRecognised},
        {"notes.txt", "Just some words.\n", 0, kNotRecognised},
        // The meshes by their content, whatever their name.
        {"blocks.raw", "name\n0 0 0 1 0 0 0 1 0\n", 7, nullptr},
        {"blocks.dat", "name\n0 0 0 1 0 0 0 1 0\n", 7, nullptr},
        {"short.raw", "name\n0 0 0 1 0 0\n", 0, kNotRecognised},
        {"blocks.tri", "title\n*1\n@1\n", 9, nullptr},
        {"blocks.txt", "title\n*1\n@1\n", 9, nullptr},
        {"mesh.bin", TTR(), 10, nullptr},
        {"badentry.tri", "title\n*1\n@2\n", 0, kNotRecognised},
        {"mesh.ttr", TTR(), 10, nullptr},
        {"mesh.hmt", std::string("title\0\xE8\x03", 8) + std::string(16, '\0'), 11, nullptr},
        {"swapped.bin", std::string("title\0\x03\xE8", 8) + std::string(16, '\0'), 11, nullptr},
        {"empty.hba", "", 0, kNotRecognised},
    };
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    std::size_t lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        WriteWholeFile(path, c.bytes);
        EXPECT_EQ(ProbeFileType(path), c.kind);
        const std::vector<std::string> texts = logged.window.Texts();
        ASSERT_EQ(texts.size(), lines + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(texts.back(), c.message);
        }
        lines = texts.size();
    }
}

TEST(FileKinds, OwnArchiveIsFoundWhateverItsName)
{
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    for (const char* name : {"project.hba", "project.igs", "project.dat", "project"}) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        SaveEntityArchive(logged.database, path, {}, 1);
        EXPECT_EQ(ProbeFileType(path), 16);
        EXPECT_EQ(FileMatchesType(path, 16), 0);
        EXPECT_EQ(FileMatchesType(path, 4), 1);
    }
    EXPECT_TRUE(logged.window.Texts().empty());
}

TEST(FileKinds, MissingFilesAreReportedUnlessNoPathIsGiven)
{
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    EXPECT_EQ(ProbeFileType(""), 0);
    EXPECT_TRUE(logged.window.Texts().empty());
    EXPECT_EQ(ProbeFileType(folder / "missing.igs"), 0);
    EXPECT_EQ(ProbeFileType(folder.Path()), 0);
    EXPECT_EQ(ProbeFileType(folder.Path() + "/"), 0);
    EXPECT_EQ(logged.window.Texts(), (std::vector<std::string>(3, kNotFound)));
}

TEST(FileKinds, OtherProductArchiveOfVersionTwoIsNotOfTheNewerKind)
{
    CScratchFolder folder;
    const std::string path = folder / "old.tpa";
    WriteWholeFile(path, OtherProductArchive(2));
    EXPECT_EQ(FileMatchesType(path, 4), 1);
    EXPECT_EQ(FileMatchesType(path, 5), 0);
    EXPECT_EQ(FileMatchesType(folder / "gone.igs", 1), 2);
}
