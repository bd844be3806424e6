#include <cmath>

#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Toolpath/FragQueries.h"

// The leads are always arcs; trimming allowed is the lead arc's overlap
// search, which is what shortens a cut.

Cxyz<double> MoveLeadOut(CLinkMovementConnect& move, CFragQueries& frag, bool search)
{
    return move.LeadOut(&frag, false, search);
}

Cxyz<double> MoveLeadIn(CLinkMovementConnect& move, CFragQueries& frag, bool search)
{
    return move.LeadIn(&frag, false, search);
}

namespace {
SLeadRead ReadLead(const CLinkMovementConnect::SLeadResult& r, CEntityKey own)
{
    SLeadRead lead;
    lead.trim = std::fabs(r.trim);
    lead.rise = r.overlap;
    lead.reach = r.reach;
    lead.laps = r.laps;
    // The movement names the frag it copied its piece from; only another
    // frag than the one led out of or into replaces it.
    lead.replacement = r.cut != own ? r.cut : kNoEntity;
    return lead;
}
}  // namespace

SLeadRead MoveLeadOutResult(const CLinkMovementConnect& move, CEntityKey own)
{
    return ReadLead(move.LeadOutResult(), own);
}

SLeadRead MoveLeadInResult(const CLinkMovementConnect& move, CEntityKey own)
{
    return ReadLead(move.LeadInResult(), own);
}

void MoveLinkFrags(CLinkMovementConnect& move, CFragQueries& from, CFragQueries& to, bool trimOut,
                   bool trimIn, bool noArcOut, bool noArcIn)
{
    move.ConnectWithLeads(&from, &to, noArcOut, noArcIn, trimOut, trimIn);
}

void MoveLinkFragsWithRetract(CLinkMovementConnect& move, CFragQueries& from, CFragQueries& to,
                              bool trimOut, bool trimIn, bool heightGiven, double height,
                              bool noArcOut, bool noArcIn)
{
    move.RetractWithLeads(&from, &to, noArcOut, noArcIn, trimOut, trimIn, heightGiven, height);
}

void MoveRetract(CLinkMovementConnect& move, const Cxyz<double>& from, const Cxyz<double>& to,
                 bool heightGiven, double height)
{
    move.SetEndPoints(from, to);
    move.StartPath();
    move.Retract(heightGiven, height);
    move.RemoveSmallArcs(move.StartNode(), move.EndNode());
}

void MoveConnectDirect(CLinkMovementConnect& move, const Cxyz<double>& from, const Cxyz<double>& to)
{
    move.ConnectPoints(from, to);
}
