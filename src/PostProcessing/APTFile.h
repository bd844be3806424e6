#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string_view>

#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;
class EntityList;
class LiveWorkUnit;

// Pairs of toolpath levels (counted from 1 over the whole file) that an
// APT file names adjacent; each pair once.
using APTAdjacency = std::multimap<std::int32_t, std::int32_t>;

// APT text files of passes: per toolpath level a "FROM" and the "GOTO" and
// "CIRCLE" moves of each pass, "END" after the level, then the "ADJACENT"
// pairs, with "%REMARK" lines for the tool, the levels, boundaries and drawn
// stretches. Lines end with "\r\n"; a "\r" is dropped on reading. Levels are
// numbered over the whole file, also when it holds several plans, so that
// the reader's adjacency is right. Built on the stack by its user over one
// database; one thread.
class CAPTFile
{
public:
    explicit CAPTFile(CEntityDatabase& database) : m_database(database) {}
    virtual ~CAPTFile() = default;

    // The output passes collection of each plan in order, each after a
    // remark of its plan's tool. False when the file cannot be made or a
    // plan has no output; the file is replaced only when the whole program
    // was written, so a failure leaves an earlier file as it was.
    bool WriteAPTFile(const CString& fileName, const EntityList& plans, LiveWorkUnit& unit);
    // The same, but a file that cannot be made or replaced raises
    // CFileException with the system's text.
    bool ReplaceAPTFile(const CString& fileName, const EntityList& plans, LiveWorkUnit& unit);
    // The program into the stream; false at a plan without output, or when
    // the stream fails.
    bool WriteAPTFile(std::ostream& out, const EntityList& plans, LiveWorkUnit& unit);
    // One passes collection, its levels numbered on from those written
    // before. The tool remark is written first when not empty.
    bool WritePasses(std::ostream& out, CEntityKey collectionKey, const CString& toolRemark);

    // Reads the passes into one toolpath per level, their frags and the
    // adjacency. False, with error lines, at the first malformed line; the
    // toolpaths and frags built by then are deleted and both lists emptied,
    // so that a failed read leaves nothing behind.
    bool ReadAPTFile(const CString& fileName, bool constantZ, LiveWorkUnit& unit,
                     EntityList& toolpaths, EntityList& frags, APTAdjacency& adjacency);

private:
    CEntityDatabase& m_database;
    std::int32_t m_levelsWritten = 0;
};

// A number as APT files hold it: fixed point, at most 15 decimals, no
// trailing zeros or point, and "0" for what rounds to zero.
CString FormatAPTNumber(double value);
