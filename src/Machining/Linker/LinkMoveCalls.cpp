#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Toolpath/FragQueries.h"

// Until the link movement builds vertical leads and retracts, a lead is the
// cut's own end and every link the plain surface path between the cuts.

Cxyz<double> MoveLeadOut(CLinkMovementConnect& move, CFragQueries& frag, bool)
{
    const Cxyz<double> end = frag.GetFragEndPosition().point;
    move.BuildLink(end, end, false);
    return end;
}

Cxyz<double> MoveLeadIn(CLinkMovementConnect& move, CFragQueries& frag, bool)
{
    const Cxyz<double> start = frag.GetFragStartPoint();
    move.BuildLink(start, start, false);
    return start;
}

SLeadRead MoveLeadOutResult(const CLinkMovementConnect&, CEntityKey)
{
    return {};
}

SLeadRead MoveLeadInResult(const CLinkMovementConnect&, CEntityKey)
{
    return {};
}

void MoveLinkFrags(CLinkMovementConnect& move, CFragQueries& from, CFragQueries& to, bool, bool)
{
    move.BuildLink(from.GetFragEndPosition().point, to.GetFragStartPoint(), true);
}

void MoveLinkFragsWithRetract(CLinkMovementConnect& move, CFragQueries& from, CFragQueries& to,
                              bool, bool, bool, double)
{
    move.BuildLink(from.GetFragEndPosition().point, to.GetFragStartPoint(), true);
}

void MoveRetract(CLinkMovementConnect& move, const Cxyz<double>& from, const Cxyz<double>& to, bool,
                 double)
{
    move.BuildLink(from, to, true);
}

void MoveConnectDirect(CLinkMovementConnect& move, const Cxyz<double>& from, const Cxyz<double>& to)
{
    move.BuildLink(from, to, true);
}
