#pragma once
#include <vector>

#include "Support/CanonMoves.h"

// A program as rs274 would play it back, built move by move for the checks
// of canonical moves: each move from where the last ended, the first from
// the start, numbered from 1 as rs274 numbers its commands.
class CCanonProgram
{
public:
    CCanonProgram(int tool, const Cxyz<double>& start) : m_tool(tool), m_at(start) {}
    // The start stands for rs274's origin, where no machine stands: the
    // first move's start is made up (SCanonMove::startKnown).
    CCanonProgram& FromOrigin()
    {
        m_fromOrigin = true;
        if (!m_moves.empty())
            m_moves.front().startKnown = false;
        return *this;
    }
    CCanonProgram& Tool(int tool)
    {
        m_tool = tool;
        return *this;
    }
    // The feed rate of the feeds and arcs that follow, mm/min (300 unless set).
    CCanonProgram& Rate(double feed)
    {
        m_feed = feed;
        return *this;
    }
    CCanonProgram& Rapid(const Cxyz<double>& to) { return Add(ECanonMoveKind::kTraverse, to); }
    CCanonProgram& Feed(const Cxyz<double>& to) { return Add(ECanonMoveKind::kFeed, to); }
    // An arc about centre in the plane normal to axis (0 X, 1 Y, 2 Z), turns
    // as SCanonMove counts them.
    CCanonProgram& Arc(const Cxyz<double>& to, const Cxyz<double>& centre, int axis, int turns)
    {
        Add(ECanonMoveKind::kArc, to);
        m_moves.back().centre = centre;
        m_moves.back().axis = axis;
        m_moves.back().turns = turns;
        return *this;
    }
    const std::vector<SCanonMove>& Moves() const { return m_moves; }

private:
    CCanonProgram& Add(ECanonMoveKind kind, const Cxyz<double>& to)
    {
        SCanonMove m;
        m.kind = kind;
        m.start = m_at;
        m.end = to;
        m.tool = m_tool;
        m.feed = kind == ECanonMoveKind::kTraverse ? 0 : m_feed;
        m.line = static_cast<int>(m_moves.size()) + 1;
        m.startKnown = !m_moves.empty() || !m_fromOrigin;
        m_moves.push_back(m);
        m_at = to;
        return *this;
    }

    int m_tool;
    bool m_fromOrigin = false;
    double m_feed = 300;
    Cxyz<double> m_at;
    std::vector<SCanonMove> m_moves;
};
