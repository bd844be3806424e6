#pragma once
#include <cstdint>
#include <vector>

#include "Core/ValueList.h"
#include "Platform/CString.h"

class CEntityDatabase;

// One touch-probe type of the probe file.
struct InspectionProbeType
{
    CString name;                       // as written after "=", blanks kept
    std::vector<double> holderOutline;  // x and z of each point line, in file order
    double diameter = -1.0;             // mm; -1 until a diameter line gives one
    double length = -1.0;               // mm; -1 until a length line gives one
};

// The touch-probe types of "InspectionTool.ini". The process's table
// (InspectionProbes) is read once, on first use; afterwards it is read-only
// and any thread may ask it. Only a file read completely and without error makes
// the table ready: otherwise every query logs the first error kept and
// answers its default.
class CInspectionProbeTable
{
public:
    static constexpr double kDefaultDiameter = 6.0;  // mm
    static constexpr double kDefaultLength = 100.0;  // mm
    // Reader states: 0 to 6 while reading, then 7 or 8 (or the state an
    // unfinished file ended in).
    static constexpr std::int32_t kStateReady = 7;
    static constexpr std::int32_t kStateFailed = 8;

    // Reads the probe file of the inspection folder.
    void Read();
    // Reads the file at path; for a table that is still empty.
    void ReadFile(const CString& path);

    // True when ready; otherwise writes the kept message as an error line to
    // the database's log (the thread's database context for none).
    bool IsReady(const CEntityDatabase* database) const;
    // When ready, names holds every probe name in table order; otherwise it is
    // left as it was.
    void GetProbeNames(const CEntityDatabase* database, StringList& names) const;
    // When ready, values holds the outlines of every probe of that exact name,
    // one after the other; otherwise it is left as it was.
    void GetHolderDefinition(const CEntityDatabase* database, const CString& name,
                             RealList& values) const;
    // The first probe of that name's value when it was given, else the default.
    double GetDiameter(const CEntityDatabase* database, const CString& name) const;
    double GetLength(const CEntityDatabase* database, const CString& name) const;

    std::int32_t State() const { return m_state; }
    const CString& Message() const { return m_message; }  // empty while no error occurred
    const std::vector<InspectionProbeType>& ProbeTypes() const { return m_probeTypes; }

private:
    void ReadLine(const CString& line, int lineNumber);
    void Fail(int messageId, const CString& line, int lineNumber);
    const InspectionProbeType* FindFirst(const CString& name) const;

    std::vector<InspectionProbeType> m_probeTypes;
    std::int32_t m_state = 0;
    CString m_message;
    std::size_t m_currentProbe = 0;  // the probe whose block is read next
};

// The folder of the host's executable followed by "Inspection/"; the probe
// file and the probing-program template live there.
CString GetInspectionFolder();

// The process's probe table, read from the inspection folder on first use by
// any thread and released at unload: a later change to the file is not seen.
const CInspectionProbeTable& InspectionProbes();
// Puts a table (not owned) in the place of the process's for every later
// query, or the file's again for null; answers the one it replaced, null for
// the file's. For hosts and tests that supply probes of their own; set it
// before any thread asks.
const CInspectionProbeTable* ReplaceInspectionProbes(const CInspectionProbeTable* table);
