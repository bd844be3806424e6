#include "DETKGeometry/DETKEntityTypes.h"

#include "Database/PendingEntity.h"
#include "DETKGeometry/DETKBase.h"

namespace {
template <std::int32_t Number>
constexpr EntityCreateFunction kCatia = &CreateEntityOf<CPendingEntity<Number, CDETKBase>>;

// Placeholder: the CATIA classes' own fields are missing; the numbers that
// the detect-top plans classify make their family's base, whose status words
// those plans read.
const SEntityCreatorRow kCreators[] = {
    {2007, &CreateEntityOf<CDETKCompositeCurveSegment>},
    {2001, kCatia<2001>},
    {2002, kCatia<2002>},
    {2003, kCatia<2003>},
    {2004, kCatia<2004>},
    {2005, kCatia<2005>},
    {2006, kCatia<2006>},
    {2008, kCatia<2008>},
    {2009, kCatia<2009>},
    {2010, kCatia<2010>},
    {2013, kCatia<2013>},
    {2014, kCatia<2014>},
    {2015, kCatia<2015>},
    {2016, kCatia<2016>},
    {2018, kCatia<2018>},
    {2020, kCatia<2020>},
    {2023, kCatia<2023>},
    {2027, kCatia<2027>},
    {2028, kCatia<2028>},
    {2032, kCatia<2032>},
    {2037, kCatia<2037>},
    {2041, kCatia<2041>},
    {2045, kCatia<2045>},
    {2046, kCatia<2046>},
    {2050, kCatia<2050>},
    {2052, kCatia<2052>},
    {2054, kCatia<2054>},
    {2057, kCatia<2057>},
    {2058, kCatia<2058>},
    {2059, kCatia<2059>},
    {2061, kCatia<2061>},
    {2070, kCatia<2070>},
    {2071, kCatia<2071>},
    {2074, kCatia<2074>},
    {2076, kCatia<2076>},
    {2098, kCatia<2098>},
    {2099, kCatia<2099>},
    {2102, kCatia<2102>},
    {2103, kCatia<2103>},
    {2036, &CreateEntityOf<CDETKCartesianTransformationOperator3D>},
};
}  // namespace

std::span<const SEntityCreatorRow> DETKEntityCreators()
{
    return kCreators;
}
