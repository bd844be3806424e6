/*
 * Keeps one open primitive whose vertices and state say which edges a further triangle may share.
 * AddTriangle looks there for the triangle's edge a-b and either extends the primitive, reordering
 * it if needed, or returns false and leaves it unchanged. Up to three triangles can still be
 * rearranged; from the fourth on the primitive stays a fan or a strip. The output is complete only
 * after a Flush, which the destructor also does.
 */
#include "Geometry/StripBuilder.h"

#include <iterator>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

StripBuilder::StripBuilder(std::vector<std::uint32_t>& output, bool eitherWinding)
    : m_output(output), m_eitherWinding(eitherWinding)
{
}

StripBuilder::~StripBuilder()
{
    Flush();
}

void StripBuilder::AddTriangleAnyRotation(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (AddTriangle(a, b, c) || AddTriangle(b, c, a) || AddTriangle(c, a, b))
        return;
    if (m_eitherWinding && (AddTriangle(b, a, c) || AddTriangle(c, b, a) || AddTriangle(a, c, b)))
        return;
    // An empty builder takes any triangle, so the result of the next call needs no check.
    Flush();
    AddTriangle(a, b, c);
}

bool StripBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    // A larger index would run into the kind byte of the entry it goes in.
    if (a > kMaxVertexIndex || b > kMaxVertexIndex || c > kMaxVertexIndex)
        ThrowSourceLocationException(kMsgBadInputData);
    // A strip with an odd start has mirrored winding. Swapping a and b mirrors the triangle too,
    // so the tests below need only one orientation.
    const std::uint32_t p = m_oddStart ? b : a;
    const std::uint32_t q = m_oddStart ? a : b;
    const std::uint32_t v = c;
    // The new triangle runs along the primitive's edge x -> y backwards, as a
    // consistently wound neighbour does.
    const auto edge = [p, q](std::uint32_t x, std::uint32_t y) { return q == x && p == y; };
    std::deque<std::uint32_t>& u = m_vertices;
    const auto afterFirst = [&u, v] { u.insert(u.begin() + 1, v); };

    switch (m_state) {
    case kEmpty:
        u = {p, q, v};
        m_state = kOneTriangle;
        return true;
    case kOneTriangle:
        // Where needed the list is reordered to put the fan's centre on the shared edge: 0 1 2
        // followed by 2 1 3 becomes 1 3 2 0, read as 1 3 2 and 1 2 0.
        if (edge(u[0], u[1]))
            afterFirst();
        else if (edge(u[1], u[2]))
            u = {u[1], v, u[2], u[0]};
        else if (edge(u[2], u[0]))
            u.push_back(v);
        else
            return false;
        m_state = kFanOfTwo;
        return true;
    case kFanOfTwo:
        if (edge(u[0], u[1]))
            afterFirst();
        else if (edge(u[1], u[2]))
            u = {u[2], u[3], u[0], u[1], v};
        else if (edge(u[2], u[3]))
            u = {u[2], v, u[3], u[0], u[1]};
        else if (edge(u[3], u[0]))
            u.push_back(v);
        else
            return false;
        m_state = kFanOfThree;
        return true;
    case kFanOfThree:
        if (edge(u[0], u[1])) {
            afterFirst();
            m_state = kFan;
        } else if (edge(u[4], u[0])) {
            u.push_back(v);
            m_state = kFan;
        } else if (edge(u[3], u[4])) {
            // Three fan triangles can be reread as a strip if the new one lies on the outer edge
            // of the first or last; the middle one's outer edge fits neither form.
            u = {u[1], u[2], u[0], u[3], u[4], v};
            m_state = kStrip;
        } else if (edge(u[1], u[2])) {
            u = {v, u[1], u[2], u[0], u[3], u[4]};
            m_oddStart = !m_oddStart;
            m_state = kStrip;
        } else {
            return false;
        }
        return true;
    case kFan:
        if (edge(u[0], u[1]))
            afterFirst();
        else if (edge(u.back(), u[0]))
            u.push_back(v);
        else
            return false;
        return true;
    case kStrip: {
        if (edge(u[0], u[1])) {
            u.insert(u.begin(), v);
            m_oddStart = !m_oddStart;
            return true;
        }
        // Winding alternates along a strip, so parity decides the order in which its last two
        // vertices must arrive: u[4], u[5] with six vertices, u[6], u[5] with seven.
        const std::size_t n = u.size();
        const bool even = n % 2 == 0;
        const std::uint32_t first = even ? u[n - 2] : u[n - 1];
        const std::uint32_t second = even ? u[n - 1] : u[n - 2];
        if (p != first || q != second)
            return false;
        u.push_back(v);
        return true;
    }
    }
    return false;
}

void StripBuilder::Flush()
{
    const std::deque<std::uint32_t>& u = m_vertices;
    const auto run = [this](std::uint32_t kind, auto first, auto last) {
        // Kinds start at 1 and the other entries have a zero top byte, so a non-zero one marks
        // where a primitive begins.
        m_output.push_back(*first | kind << kKindShift);
        m_output.insert(m_output.end(), first + 1, last);
    };
    switch (m_state) {
    case kEmpty:
        break;
    case kOneTriangle:
        run(kKindTriangles, u.begin(), u.end());
        break;
    case kFanOfTwo:
    case kFanOfThree:
    case kFan:
        run(kKindFan, u.begin(), u.end());
        break;
    case kStrip:
        if (!m_oddStart) {
            run(kKindStrip, u.begin(), u.end());
        } else if (u.size() % 2 == 1) {
            // Read backwards an odd strip starts with the even winding.
            run(kKindStrip, u.rbegin(), u.rend());
        } else {
            // Reversing an even strip would keep the odd winding, so the first triangle is written
            // alone: six vertices give triangle 0 2 1, then a strip of vertices 1 to 5.
            const std::uint32_t first[] = {u[0], u[2], u[1]};
            run(kKindTriangles, std::begin(first), std::end(first));
            run(kKindStrip, u.begin() + 1, u.end());
        }
        break;
    }
    m_vertices.clear();
    m_state = kEmpty;
    m_oddStart = false;
}
