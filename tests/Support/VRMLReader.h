/*
 * Reads a VRML file into an SVRMLScene: ReadVRMLText brings the whole text into memory, and
 * CVRMLReader goes through it from front to back. Read takes a node's name and hands over to that
 * node's method, which consumes the node from its opening brace to its closing one, so that the
 * next token is a node's name again. These methods share one position in the text, which Next
 * moves on. Fields must come in one fixed order, except those of a material, and the first
 * departure throws.
 */
#pragma once
#include <zlib.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// A strict reader of the VRML 2.0 files kavrel writes: the WorldInfo and
// Background nodes, Shapes of one indexed face set or line set with their
// material, and Viewpoints. Any other token, an unbalanced bracket or an
// index past a shape's points raises std::runtime_error.
struct SVRMLShape
{
    bool faces = false;
    bool smooth = false;
    bool solidFalse = false;
    std::vector<std::array<double, 3>> points;
    // Faces keep the -1 that ends each of them, so two triangles fill eight entries: 0 1 2 -1 0 2
    // 3 -1. Lines hold point indices alone.
    std::vector<std::int64_t> indices;
    std::array<double, 3> colour{};  // diffuse for faces, emissive for lines
    // Stays 0, opaque, where the material does not give it.
    double transparency = 0;
};

struct SVRMLViewpoint
{
    // The rotation's axis x, y, z, then its angle in radians.
    std::array<double, 4> orientation{};
    std::array<double, 3> position{};
    std::string description;
};

struct SVRMLScene
{
    std::vector<SVRMLShape> shapes;
    std::vector<SVRMLViewpoint> viewpoints;
};

// The text of a file, inflated when it is gzip.
inline std::string ReadVRMLText(const std::string& path)
{
    // zlib passes a file without a gzip header through unchanged, so plain and compressed files
    // take the same path.
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::string text;
    char buffer[4096];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    // gzread gives 0 at the end and a negative count on an error. The result is kept until the
    // file is closed, so that the throw below does not leak the handle.
    const bool failed = n < 0;
    gzclose(file);
    if (failed)
        throw std::runtime_error("bad gzip data in " + path);
    return text;
}

class CVRMLReader
{
public:
    explicit CVRMLReader(std::string text) : m_text(std::move(text)) {}

    SVRMLScene Read()
    {
        // With a start of 0, rfind compares at the very beginning only.
        if (m_text.rfind("#VRML V2.0 utf8\n", 0) != 0)
            Fail("no VRML 2.0 header");
        m_at = m_text.find('\n') + 1;
        SVRMLScene scene;
        // Only the end of the text gives an empty token: an empty quoted string still carries its
        // two quotes.
        for (std::string token = Next(); !token.empty(); token = Next()) {
            if (token == "WorldInfo")
                ReadWorldInfo();
            else if (token == "Background")
                ReadBackground();
            else if (token == "Shape")
                scene.shapes.push_back(ReadShape());
            else if (token == "Viewpoint")
                scene.viewpoints.push_back(ReadViewpoint());
            else
                Fail("unknown node " + token);
        }
        return scene;
    }

private:
    // Next has already moved on when a token is refused, so the byte reported is mostly the one
    // just past that token.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error(what + " at byte " + std::to_string(m_at));
    }

    // The next token: a bracket, a quoted string (with its quotes), or a run
    // of other characters; commas and blanks separate; "" at the end.
    std::string Next()
    {
        while (m_at < m_text.size() &&
               (std::isspace(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == ','))
            ++m_at;
        if (m_at >= m_text.size())
            return "";
        const char c = m_text[m_at];
        if (c == '{' || c == '}' || c == '[' || c == ']') {
            ++m_at;
            return std::string(1, c);
        }
        if (c == '"') {
            const std::size_t end = m_text.find('"', m_at + 1);
            if (end == std::string::npos)
                Fail("unclosed string");
            std::string token = m_text.substr(m_at, end + 1 - m_at);
            m_at = end + 1;
            return token;
        }
        // A bare token also ends at a bracket, comma or quote without a blank before it: "point["
        // gives "point", then "[".
        const std::size_t begin = m_at;
        while (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at])) &&
               std::string("{}[],\"").find(m_text[m_at]) == std::string::npos)
            ++m_at;
        return m_text.substr(begin, m_at - begin);
    }
    void Expect(const std::string& wanted)
    {
        const std::string token = Next();
        if (token != wanted)
            Fail("expected " + wanted + ", found '" + token + "'");
    }
    double Number()
    {
        const std::string token = Next();
        std::size_t used = 0;
        double value = 0;
        // stod throws for text that is no number and for a value out of range; both become the
        // reader's own error, with the position.
        try {
            value = std::stod(token, &used);
        } catch (const std::exception&) {
            Fail("not a number: '" + token + "'");
        }
        // stod stops at the first character it cannot use, so "1.5x" would pass as 1.5 without
        // this comparison.
        if (used != token.size())
            Fail("not a number: '" + token + "'");
        return value;
    }
    std::string String()
    {
        const std::string token = Next();
        if (token.size() < 2 || token.front() != '"')
            Fail("not a string: '" + token + "'");
        return token.substr(1, token.size() - 2);
    }

    // The strings are checked for their form and dropped; the scene keeps nothing of this node,
    // nor of Background.
    void ReadWorldInfo()
    {
        Expect("{");
        Expect("info");
        Expect("[");
        String();
        Expect("]");
        Expect("title");
        String();
        Expect("}");
    }
    void ReadBackground()
    {
        Expect("{");
        Expect("skyColor");
        Expect("[");
        for (int i = 0; i < 3; ++i)
            Number();
        Expect("]");
        Expect("}");
    }
    SVRMLShape ReadShape()
    {
        SVRMLShape shape;
        Expect("{");
        Expect("geometry");
        const std::string kind = Next();
        if (kind != "IndexedFaceSet" && kind != "IndexedLineSet")
            Fail("unknown geometry " + kind);
        shape.faces = kind == "IndexedFaceSet";
        Expect("{");
        std::string token = Next();
        if (token == "creaseAngle") {
            if (!shape.faces)
                Fail("creaseAngle on lines");
            shape.smooth = true;
            // No other angle is accepted. 2.0 has an exact binary form, so comparing with != is
            // sound.
            if (Number() != 2.0)
                Fail("crease angle");
            token = Next();
        }
        if (token != "coord")
            Fail("expected coord");
        Expect("Coordinate");
        Expect("{");
        Expect("point");
        Expect("[");
        for (token = Next(); token != "]"; token = Next()) {
            if (token.empty())
                Fail("unbalanced point list");
            // The token was taken only to look for the closing bracket. Stepping back by its
            // length lets Number read it again as the first coordinate.
            m_at -= token.size();
            // A braced list is evaluated from left to right, so x, y and z are read in the file's
            // order; arguments of a plain function call would not promise that. The colours and
            // the viewpoint rely on the same rule.
            shape.points.push_back({Number(), Number(), Number()});
        }
        Expect("}");
        Expect("coordIndex");
        Expect("[");
        // Corners since the last -1. For 0 1 2 -1 it climbs to 3, passes the check and returns to
        // 0.
        std::int64_t run = 0;
        for (token = Next(); token != "]"; token = Next()) {
            if (token.empty())
                Fail("unbalanced index list");
            m_at -= token.size();
            const auto index = static_cast<std::int64_t>(Number());
            // Only faces may use -1; in a line set it falls to the next branch and is refused as
            // out of range.
            if (index == -1 && shape.faces) {
                if (run != 3)
                    Fail("a face of other than three corners");
                run = 0;
            } else if (index < 0 || index >= static_cast<std::int64_t>(shape.points.size())) {
                Fail("index past the points");
            } else {
                ++run;
            }
            shape.indices.push_back(index);
        }
        // The last face needs its -1 too, or its corners would be left open here.
        if (shape.faces && run != 0)
            Fail("unterminated face");
        token = Next();
        if (token == "solid") {
            if (!shape.faces)
                Fail("solid on lines");
            Expect("FALSE");
            shape.solidFalse = true;
            token = Next();
        }
        if (token != "}")
            Fail("expected } after geometry, found '" + token + "'");
        Expect("appearance");
        Expect("Appearance");
        Expect("{");
        Expect("material");
        Expect("Material");
        Expect("{");
        // These fields may come in any order. At the end of the text the empty token matches no
        // field and fails, so the loop cannot run on.
        for (token = Next(); token != "}"; token = Next()) {
            if (token == "diffuseColor" && shape.faces)
                shape.colour = {Number(), Number(), Number()};
            else if (token == "emissiveColor" && !shape.faces)
                shape.colour = {Number(), Number(), Number()};
            else if (token == "emissiveColor" || token == "specularColor")
                Number(), Number(), Number();
            else if ((token == "ambientIntensity" || token == "shininess") && shape.faces)
                Number();
            else if (token == "transparency")
                shape.transparency = Number();
            else
                Fail("unknown material field '" + token + "'");
        }
        // The loop took the material's brace; these two close the Appearance and the Shape.
        Expect("}");
        Expect("}");
        return shape;
    }
    SVRMLViewpoint ReadViewpoint()
    {
        SVRMLViewpoint view;
        Expect("{");
        Expect("orientation");
        view.orientation = {Number(), Number(), Number(), Number()};
        Expect("position");
        view.position = {Number(), Number(), Number()};
        Expect("description");
        view.description = String();
        Expect("}");
        return view;
    }

    std::string m_text;
    // The first byte not yet read. It goes back only by the length of the token just taken.
    std::size_t m_at = 0;
};

inline SVRMLScene ReadVRMLFile(const std::string& path)
{
    return CVRMLReader(ReadVRMLText(path)).Read();
}
