#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "plans/Linking/GeneralLinkerPlan.h"

// The base of the linking plans whose passes are laid out as a pattern:
// a save level of its own, the ordering group as a further group
// operation, the surface ramp group, the two direction-style variants and
// the profile-ramp group every pattern kind declares last.
class CGridLinkingPlan : public CGeneralLinkerPlan
{
public:
    explicit CGridLinkingPlan(std::int32_t kind) : CGeneralLinkerPlan(kind) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void DeclareRampParameters() override;
    virtual void DeclareOrderingParameters() {}

    void DeclareOneWayDirectionStyle();
    void DeclareBidirectionalDirectionStyle();
    void DeclareProfileRampParameters();

protected:
    // The pattern kinds' saves and loads: their own version word, then this
    // class's record. Archives written by software 4.0 lack that word.
    void SaveGridKind(EntityArchive& archive);
    void LoadGridKind(EntityArchive& archive);
    // The groups of a pattern kind from the direction style on, in the
    // order every kind calls them.
    void DeclareGridGroups(bool bidirectional);
    // The same from the ordering group on, for a kind with a direction group
    // of its own.
    void DeclareGroupsAfterDirection();
};

// The raster kind, and the reference member of the ordering family.
class CRasterLinkingPlan : public CGridLinkingPlan
{
public:
    CRasterLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override { LoadGridKind(archive); }
    void DeclareRampParameters() override;
    void DeclareOrderingParameters() override;
    void DeclareOrderingGroup();
};

// The raster ordering group, with the rows of the same ids replaced; a row
// of an id the group lacks goes first.
std::vector<SParameterRow> MakeOrderingRows(std::initializer_list<SParameterRow> changed);
// The pattern kinds' surface ramp group, with the rows of the same ids
// replaced.
std::vector<SParameterRow> MakeGridRampRows(std::initializer_list<SParameterRow> changed);
// The help of LinkORLimitRangeOverLevel with its passes named as given in
// place of "two passes on different levels".
CString OverLevelHelp(const char* passes);
const char* AdjacentLevelHelp();
const char* OrderingTypeHelp();
