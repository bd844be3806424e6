#pragma once
#include <cstdint>
#include <deque>
#include <vector>

// Groups a stream of triangles into the primitive list that meshes are stored
// and drawn from: separate triangles, strips and fans. Each primitive's first
// entry carries its kind in the top byte, every entry a vertex index in the
// low 24 bits. The builder grows the current primitive while each triangle
// shares an edge with its open end and writes it out when one does not fit.
// Appends to a list it does not own; one thread.
class StripBuilder
{
public:
    static constexpr std::uint32_t kKindTriangles = 1;
    static constexpr std::uint32_t kKindStrip = 2;
    static constexpr std::uint32_t kKindFan = 3;
    static constexpr std::uint32_t kKindShift = 24;
    // The largest vertex index an entry can carry below its kind byte.
    static constexpr std::uint32_t kMaxVertexIndex = (1u << kKindShift) - 1;

    explicit StripBuilder(std::vector<std::uint32_t>& output, bool eitherWinding = true);
    ~StripBuilder();  // flushes
    StripBuilder(const StripBuilder&) = delete;
    StripBuilder& operator=(const StripBuilder&) = delete;

    // Tries the three rotations, then (with either winding) the reversed ones;
    // when none fits, flushes and starts a new primitive.
    void AddTriangleAnyRotation(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Whether the triangle, in this vertex order, extended the primitive. An
    // index above kMaxVertexIndex raises "Bad input data.".
    bool AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void Flush();

private:
    enum EState
    {
        kEmpty,
        kOneTriangle,
        kFanOfTwo,
        kFanOfThree,
        kFan,
        kStrip
    };

    std::vector<std::uint32_t>& m_output;
    // Of the current primitive. A deque, because fans and strips also grow at
    // their front and a long one would otherwise be copied on every triangle.
    std::deque<std::uint32_t> m_vertices;
    bool m_eitherWinding;
    EState m_state = kEmpty;
    // The current strip's first triangle is (x1, x0, x2), not (x0, x1, x2).
    bool m_oddStart = false;
};
