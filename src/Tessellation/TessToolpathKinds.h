#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityArchive.h"
#include "Tessellation/TessLinear.h"

// The toolpath kinds that differ from their base by type number, class
// version and, for the horizontal-area family, the data that Z-level
// ordering reads. Each writes its own version, then its base's part; an
// offset copy into a null target makes a toolpath of the kind's own type.
// Locked like any entity.

// The cutting toolpath of the machining plans, and the base of the mill kinds.
class CTessToolpathMill : public CTessToolpath
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CTessToolpathMill() : CTessToolpath(kTypeTessToolpathMill) {}
    explicit CTessToolpathMill(std::int32_t typeNumber) : CTessToolpath(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessToolpathMillPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathMillPart(archive); }
    void WriteTessToolpathMillPart(EntityArchive& archive);
    void ReadTessToolpathMillPart(EntityArchive& archive);

    CEntityKey CopyWithOffset(CEntityKey target, double distance,
                              std::int32_t toolpathNumber) override;
};

// A leaf kind that adds only its type number to its base: its record is its
// class version 1, then the base's part (writer and reader given), and its
// offset copy into a null target makes a toolpath of its own type unless
// it takes its base's copy as it is.
template <class Self, class Base, std::int32_t TypeNumber,
          void (Base::*WriteBasePart)(EntityArchive&), void (Base::*ReadBasePart)(EntityArchive&),
          bool OwnCopy = true>
class TTessToolpathKind : public Base
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    TTessToolpathKind() : Base(TypeNumber) {}

    void Save(EntityArchive& archive) override
    {
        archive.WriteValue(kClassVersion);
        (this->*WriteBasePart)(archive);
    }
    void Load(EntityArchive& archive) override
    {
        ReadClassVersion(archive, {kClassVersion});
        (this->*ReadBasePart)(archive);
    }
    CEntityKey CopyWithOffset(CEntityKey target, double distance,
                              std::int32_t toolpathNumber) override
    {
        if (OwnCopy && target == kNoEntity)
            target = this->template CreateCopyTarget<Self>(TypeNumber);
        return Base::CopyWithOffset(target, distance, toolpathNumber);
    }
};

// Moves imported from outside.
class CTessToolpathImported
    : public TTessToolpathKind<CTessToolpathImported, CTessToolpathMill, kTypeTessToolpathImported,
                               &CTessToolpathMill::WriteTessToolpathMillPart,
                               &CTessToolpathMill::ReadTessToolpathMillPart>
{
};

class CTessToolpathSteep
    : public TTessToolpathKind<CTessToolpathSteep, CTessToolpathMill, kTypeTessToolpathSteep,
                               &CTessToolpathMill::WriteTessToolpathMillPart,
                               &CTessToolpathMill::ReadTessToolpathMillPart, false>
{
};

class CTessToolpathShallow
    : public TTessToolpathKind<CTessToolpathShallow, CTessToolpathMill, kTypeTessToolpathShallow,
                               &CTessToolpathMill::WriteTessToolpathMillPart,
                               &CTessToolpathMill::ReadTessToolpathMillPart, false>
{
};

// The moves of the cutter across a slice of the stock model.
class CTess2DStockModelSlice
    : public TTessToolpathKind<CTess2DStockModelSlice, CTessToolpathMill,
                               kTypeTess2DStockModelSlice,
                               &CTessToolpathMill::WriteTessToolpathMillPart,
                               &CTessToolpathMill::ReadTessToolpathMillPart, false>
{
};

// Versions 3, 2 and 1; the two or three retired words of the older ones are
// read and dropped.
class CTessToolpathWaterline : public CTessToolpathMill
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    CTessToolpathWaterline() : CTessToolpathMill(kTypeTessToolpathWaterline) {}
    explicit CTessToolpathWaterline(std::int32_t typeNumber) : CTessToolpathMill(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessToolpathWaterlinePart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathWaterlinePart(archive); }
    void WriteTessToolpathWaterlinePart(EntityArchive& archive);
    void ReadTessToolpathWaterlinePart(EntityArchive& archive);

    CEntityKey CopyWithOffset(CEntityKey target, double distance,
                              std::int32_t toolpathNumber) override;
};

// A horizontal-area toolpath with the companion written beside it, the pass
// pairs that relate the frags of one pass to those of another, and the
// diameter of its first outer loop.
class CTessToolpathHorizontalArea : public CTessToolpathWaterline
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    CTessToolpathHorizontalArea() : CTessToolpathWaterline(kTypeTessToolpathHorizontalArea) {}
    explicit CTessToolpathHorizontalArea(std::int32_t typeNumber)
        : CTessToolpathWaterline(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override { WriteTessToolpathHorizontalAreaPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathHorizontalAreaPart(archive); }
    void WriteTessToolpathHorizontalAreaPart(EntityArchive& archive);
    // Versions 3, 2 (retired grids and pair lists after the fields) and 1
    // (a pass map in place of the pairs, and retired grids).
    void ReadTessToolpathHorizontalAreaPart(EntityArchive& archive);

    // The companion is copied too, by its own kind, under the same number.
    CEntityKey CopyWithOffset(CEntityKey target, double distance,
                              std::int32_t toolpathNumber) override;

    // The toolpath's setter, then the diameter measured.
    void AppendGeometry(const FMsArray& newPoints, std::span<const FGridC> grids,
                        CEntityKey source);
    // The diameter of the first pass of kind kOuterLoopPassKind; 0 without one.
    void MeasureDiameter();

    static constexpr std::int32_t kOuterLoopPassKind = 30;

    bool HasPassPair(std::int32_t first, std::int32_t second) const;
    bool HasReversePassPair(std::int32_t first, std::int32_t second) const;

    CEntityKey companionKey = kNoEntity;
    std::vector<std::pair<std::int32_t, std::int32_t>> passPairs;  // sorted
    double diameter = 0;
};

// Version 2; version 1 holds a retired vector of pair lists after its base part.
class CTessToolpathAreaClear : public CTessToolpathHorizontalArea
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CTessToolpathAreaClear() : CTessToolpathHorizontalArea(kTypeTessToolpathAreaClear) {}
    explicit CTessToolpathAreaClear(std::int32_t typeNumber)
        : CTessToolpathHorizontalArea(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override { WriteTessToolpathAreaClearPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathAreaClearPart(archive); }
    void WriteTessToolpathAreaClearPart(EntityArchive& archive);
    void ReadTessToolpathAreaClearPart(EntityArchive& archive);

    CEntityKey CopyWithOffset(CEntityKey target, double distance,
                              std::int32_t toolpathNumber) override;
};

// Its offset copy is an area-clear toolpath.
class CTessToolpathCoreRoughing
    : public TTessToolpathKind<CTessToolpathCoreRoughing, CTessToolpathAreaClear,
                               kTypeTessToolpathCoreRoughing,
                               &CTessToolpathAreaClear::WriteTessToolpathAreaClearPart,
                               &CTessToolpathAreaClear::ReadTessToolpathAreaClearPart, false>
{
};

class CTessToolpathZImported
    : public TTessToolpathKind<CTessToolpathZImported, CTessToolpathAreaClear,
                               kTypeTessToolpathZImported,
                               &CTessToolpathAreaClear::WriteTessToolpathAreaClearPart,
                               &CTessToolpathAreaClear::ReadTessToolpathAreaClearPart>
{
};

class CTessToolpathMachineAlongCurve
    : public TTessToolpathKind<
          CTessToolpathMachineAlongCurve, CTessToolpath, kTypeTessToolpathMachineAlongCurve,
          &CTessToolpath::WriteTessToolpathPart, &CTessToolpath::ReadTessToolpathPart>
{
};

class CTessToolpathDrilling
    : public TTessToolpathKind<CTessToolpathDrilling, CTessToolpath, kTypeTessToolpathDrilling,
                               &CTessToolpath::WriteTessToolpathPart,
                               &CTessToolpath::ReadTessToolpathPart, false>
{
};

// The record of the link moves (ramps and rapids): kLinkMoveClassVersion,
// then the toolpath part. Version 1 has the same layout, but a source key naming an
// entity of the retired type kTypeRetiredMoveSource clears both keys.
inline constexpr std::int32_t kLinkMoveClassVersion = 2;
void WriteLinkMovePart(CTessToolpath& toolpath, EntityArchive& archive);
void ReadLinkMovePart(CTessToolpath& toolpath, EntityArchive& archive);

// A move that ramps between levels; the kind has no type number of its own.
class CTessToolpathRamp : public CTessToolpath
{
public:
    static constexpr std::int32_t kClassVersion = kLinkMoveClassVersion;

    explicit CTessToolpathRamp(std::int32_t typeNumber) : CTessToolpath(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteLinkMovePart(*this, archive); }
    void Load(EntityArchive& archive) override { ReadLinkMovePart(*this, archive); }
};

class CTessToolpathRampUp : public CTessToolpathRamp
{
public:
    CTessToolpathRampUp() : CTessToolpathRamp(kTypeTessToolpathRampUp) {}
};

class CTessToolpathRampDown : public CTessToolpathRamp
{
public:
    CTessToolpathRampDown() : CTessToolpathRamp(kTypeTessToolpathRampDown) {}
};

class CTessToolpathRapid : public CTessToolpath
{
public:
    static constexpr std::int32_t kClassVersion = kLinkMoveClassVersion;

    CTessToolpathRapid() : CTessToolpath(kTypeTessToolpathRapid) {}
    explicit CTessToolpathRapid(std::int32_t typeNumber) : CTessToolpath(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessToolpathRapidPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathRapidPart(archive); }
    void WriteTessToolpathRapidPart(EntityArchive& archive) { WriteLinkMovePart(*this, archive); }
    void ReadTessToolpathRapidPart(EntityArchive& archive) { ReadLinkMovePart(*this, archive); }
};

// A rapid that breaks the cut. Version 1 holds the rapid part; the older
// version 2 held the toolpath part directly, without a rapid version.
class CTessToolpathRapidBreak
    : public TTessToolpathKind<CTessToolpathRapidBreak, CTessToolpathRapid,
                               kTypeTessToolpathRapidBreak,
                               &CTessToolpathRapid::WriteTessToolpathRapidPart,
                               &CTessToolpathRapid::ReadTessToolpathRapidPart, false>
{
public:
    void Load(EntityArchive& archive) override;
};

// A toolpath built from imported cutter-location data, whose frags report
// the move class it holds rather than its type's. Version 2; version 1 has
// a retired word in place of the move class, which then reads as none (-1).
class CExternalToolpath : public CTessToolpath
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CExternalToolpath() : CTessToolpath(kTypeExternalToolpath) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // The toolpath's image of the walk, with the source's move class; the
    // source must be an external toolpath (else 5726).
    void TransformFragFrom(CFragIterator& walk, const CTessToolpath& source,
                           const CEntityKey& workPlaneKey, double tolerance,
                           double verticalTolerance, const Quaternion& preRotation,
                           const Quaternion& postRotation) override;

    std::int32_t moveClass = 0;  // 0 rapid, 1 ramp down, 2 cut, 3 ramp up, -1 none
};
