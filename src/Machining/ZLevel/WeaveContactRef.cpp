#include "Machining/ZLevel/WeaveContactRef.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/Fibre/Weave.h"

namespace {
const FibreIntervalList& FibreOf(const CWeave& weave, bool first, std::int32_t fibre)
{
    const CFibreSet& set = weave.FibreSet(first);
    if (fibre < 0 || fibre >= set.count)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return set.Fibre(fibre);
}

const SFibreInterval& IntervalOf(const CWeave& weave, const WeaveContactRef& ref)
{
    const FibreIntervalList& list = FibreOf(weave, ref.firstSet, ref.fibre);
    if (ref.interval < 0 || static_cast<std::size_t>(ref.interval) >= list.size())
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return list[static_cast<std::size_t>(ref.interval)];
}
}  // namespace

const SCutterContact& WeaveContactRef::Contact(const CWeave& weave) const
{
    const SFibreInterval& i = IntervalOf(weave, *this);
    return atEnd ? i.highContact : i.lowContact;
}

float WeaveContactRef::Value(const CWeave& weave) const
{
    const SFibreInterval& i = IntervalOf(weave, *this);
    return atEnd ? i.high : i.low;
}

bool WeaveContactRef::IsAboveSegment(const CWeave& weave, std::int32_t s, bool exactOnly) const
{
    if (s == -1)
        return false;
    const std::uint32_t code = Contact(weave).code;
    const std::int32_t k = ContactSegment(code);
    if (k == 0)
        return false;
    if (s == 0 || k > s)
        return true;
    if (k == s && !exactOnly)
        return ContactFlag(code);
    return false;
}

Cxy<float> WeaveContactRef::GetPoint(const CWeave& weave) const
{
    const float v = Value(weave);
    const float c = FibreOf(weave, firstSet, fibre).position;
    return firstSet ? Cxy<float>{c, v} : Cxy<float>{v, c};
}
