#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Evaluator/evaBase.h"
#include "Machining/Toolpath/FragPosition.h"

class CToolpathFrag;


// The evaluator of one toolpath frag: what the rest of the system asks of a
// frag (its own ends, lengths, whether it lies flat) goes through it, each
// question walked with a CFragIterator. It keeps the frag read-referenced for
// its life and caches the length on first use without a lock: one thread at
// a time per evaluator.
// Placeholder: drawing, geometry sinks, grid copies, transformed copies and
// the position searches (offsets, nearest and farthest points, radii,
// directions, frag pairs) are missing.
class EvaToolpathFrag : public EvaBase
{
public:
    // The options creator's form (drawing options) and the general creator's
    // (orientation); an entity that is not a frag raises 5726, a frag without
    // a toolpath 5718.
    EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, std::int32_t firstOption,
                    std::int32_t secondOption, std::int32_t depth);
    EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, const Quaternion& orientation,
                    std::int32_t depth);
    ~EvaToolpathFrag() override;

    const CToolpathFrag& GetFrag() const { return *m_frag; }

    // The toolpath's point array is planar; flat when its plane is the
    // horizontal one (direction (0, 0)), whose height, rounded to single
    // precision, is the planar height (0 when not flat).
    bool IsPlanar() const { return m_planar; }
    bool IsFlat() const { return m_flat; }
    double GetPlanarHeight() const { return m_planarHeight; }

    // The frag's own ends: the stored end is its start when it is reversed.
    const FragPosition& GetFragStartPosition() const;
    const FragPosition& GetFragEndPosition() const;
    Cxyz<double> GetFragStartPoint() const { return GetFragStartPosition().point; }

    double GetFragLength() const;
    double GetFragPlanLength() const;
    // From one position to another in the frag's own direction.
    double GetFragLengthBetween(const FragPosition& from, const FragPosition& to) const;
    double GetFragPlanLengthBetween(const FragPosition& from, const FragPosition& to) const;
    double GetCachedFragLength();

private:
    void ReadPlanarSettings();

    const CToolpathFrag* m_frag = nullptr;
    double m_diameter = -1;  // cached pass diameter, -1 until computed
    double m_length = -1;    // cached 3D length, -1 until computed
    double m_planarHeight = 0;
    bool m_planar = false;
    bool m_flat = false;
};
