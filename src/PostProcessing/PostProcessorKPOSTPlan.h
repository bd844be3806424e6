#pragma once
#include <cstdint>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Platform/CString.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

// The registered post-processor that writes the CL file KPOST reads.
inline constexpr const char* kKPOSTAPTPostProcessor = "KPOST APT";

// The post-processor plan whose tape file the external KPOST program writes:
// the same four parameters as the post-processor plan, the name being one of
// the KPOST list's. Building it starts no program: the name's default is
// chosen by the dialog that creates the plan, on first use.
class CPostProcessorKPOSTPlan : public CPlanBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CPostProcessorKPOSTPlan();

    void Save(EntityArchive& archive) override;  // the version, then the plan record
    void Load(EntityArchive& archive) override;  // version 1, else 5712
};

// The files of one run, from the tape-file name F without its extension
// (B): the CL file B.ncl, the tape file F and the listing B.lst. None when
// F is itself one of the other two, which KPOST would then overwrite.
struct SKPOSTRunFiles
{
    CString clFile;
    CString tapeFile;
    CString listingFile;
};
std::optional<SKPOSTRunFiles> KPOSTRunFiles(const CString& tapeFile);

// Writes the toolpaths of the input plan as a CL file through "KPOST APT",
// then hands it to kpost with the identifier of the KPOST post-processor
// the plan names (letter case aside). Fails, with a log line, when the tape
// file would be KPOST's own CL file or listing (before anything runs), when
// the name is not listed, when a step of "KPOST APT" fails, and when kpost
// writes no tape file. Queue worker; the programs honour a cancel.
class EvaPostProcessorKPOSTPlan : public EvaPlan
{
public:
    EvaPostProcessorKPOSTPlan(CEntityDatabase& database, CEntityKey planKey)
        : EvaPlan(database, planKey)
    {
    }

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
