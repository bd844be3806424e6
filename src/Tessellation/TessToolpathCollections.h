#pragma once
#include <cstdint>
#include <map>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Tessellation/TessCollections.h"

class CEntityDatabase;

// The frags of the toolpaths one plan wrote, in their order, with how they
// were made (the boundary settings) and the key of the frag adjacency the
// machining plan built for them. Locked like any entity.
class CMachiningPassesCollection : public CTessBoundaryCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit CMachiningPassesCollection(std::int32_t typeNumber = kTypeMachiningPassesCollection)
        : CTessBoundaryCollection(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override { WritePassesPart(archive); }
    void Load(EntityArchive& archive) override { ReadPassesPart(archive); }  // version 1, else 5712

    void WritePassesPart(EntityArchive& archive);
    void ReadPassesPart(EntityArchive& archive);

    // The boundary settings and both keys; a source of another class raises
    // std::bad_cast.
    void CopySettings(const CEntityCollection& source) override;

    CEntityKey fragAdjacencyKey = kNoEntity;
    CEntityKey reservedKey = kNoEntity;  // carried and archived, set by nothing
};

// A passes collection that also carries the cutting parameters of its
// toolpath: tool number, spindle, coolant and feed rates. Its members keep
// the order of the moves: sorting leaves them as they are.
class CTessToolpathCollection : public CMachiningPassesCollection
{
public:
    static constexpr std::int32_t kClassVersion = 4;
    static constexpr std::int32_t kCuttingRecordVersion = 3;

    CTessToolpathCollection() : CMachiningPassesCollection(kTypeTessToolpathCollection) {}

    void Save(EntityArchive& archive) override;
    // Versions 2 to 4; 1 raises 5707, anything else 5712.
    void Load(EntityArchive& archive) override;

    // As the passes collection, then the reserved key again; the cutting
    // record stays this collection's own. The source must be a toolpath
    // collection, else std::bad_cast.
    void CopySettings(const CEntityCollection& source) override;
    void Sort() override {}

    // The feed rates (while the record holds a tool number), the rotation
    // angles and the tool's dimensions (tool mode 2) by parameter id; 0 for
    // every other id. The taper angle answers degrees, the unit of its plan
    // parameter; a shank diameter needs two body values and answers 0
    // without, a body length without body values is the flute length.
    double GetCuttingParameterReal(std::int32_t parameterId) const;
    // Tool number, spindle speed truncated toward zero and coolant while the
    // record holds a tool number; 0 otherwise and for every other id.
    std::int32_t GetCuttingParameterInt(std::int32_t parameterId) const;
    // The feed rates for their id while the record holds a tool number; an
    // empty unsorted list otherwise.
    RealList GetCuttingParameterRealList(std::int32_t parameterId) const;
    // Appends the summed length of the member frags of each move class
    // present, classes ascending. A member that is not a frag raises 5715
    // before anything is appended.
    void GetCuttingMetrics(CEntityDatabase& database, RealList& totals) const;
    // The same totals by move class, so that each can meet its own feed rate.
    std::map<std::int32_t, double> GetCuttingMetricsByIndex(CEntityDatabase& database) const;
    // The cutting record: tool number, spindle, coolant and every feed rate.
    void CopyCuttingParameters(const CTessToolpathCollection& source);

    std::int32_t toolNumber = -1;  // -1: the record holds no cutting parameters
    double spindleSpeed = 0;
    std::int32_t spindleCounterClockwise = 0;
    std::int32_t coolant = 0;  // 0 off, 1 on, 2 flood, 3 mist
    double rapidFeedRate = 0;
    double rampDownFeedRate = 0;
    double rampUpFeedRate = 0;
    double cuttingFeedRate = 0;
    RealList feedRates{false};

private:
    void WriteCuttingRecord(EntityArchive& archive);
    void ReadCuttingRecord(EntityArchive& archive);
};
