#pragma once
#include "Machining/FragOrder/LinkMovementBase.h"

class CPipeThinToolpath;

// Appends the moves of the nodes after from up to and including to (up to
// the path's end when to is the end) to the current pass of the toolpath:
// plain nodes become straight moves, an arc centre and the node after it an
// arc in plan or in a vertical plane (a turn past about 135 degrees in two
// halves through the point over or under the centre). Answers the last node
// used as an end point; from itself when nothing follows it. A centre with
// no node after it is taken as a plain point: reading past the path's end
// would take an end point from nowhere.
CLinkMovementBase::Node AppendMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move,
                                       CLinkMovementBase::Node from, CLinkMovementBase::Node to);

// Starts a pass of kind 25 at the first move of the movement, appends all
// its moves and ends the chain; nothing for an empty movement.
void AppendWholeMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move);

// Starts a pass at the movement's start node, appends its moves up to its
// end node and ends the chain; nothing for an empty movement or one of no
// length. A lead movement holds a copy of the cut beside its start or end,
// to fit its arc to, outside those nodes: that copy is cut by the frag
// itself, and the move back to its far end would run across a curved cut.
void AppendLeadMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move);
