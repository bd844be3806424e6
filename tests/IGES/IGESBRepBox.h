#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "IGESTestFiles.h"

// A solid box 10 x 20 x 30 as B-rep: a solid over one shell of six faces,
// each a bilinear patch with one loop of four edges of one edge list over
// one vertex list, every edge with its parameter-space line. Entries are
// made by name and written in the order asked, pointers resolved to it.
struct SIGESBRepBox
{
    struct SItem
    {
        std::string name;
        std::int32_t type;
        std::string status;
        // The parameter text with "@name" where a pointer goes.
        std::string parameters;
        std::string transform = {};  // the name of its matrix, if any
    };

    using Point = std::array<double, 3>;

    SIGESBRepBox()
    {
        for (int i = 0; i < 8; ++i)
            corners.push_back({i & 1 ? 10.0 : 0.0, i & 2 ? 20.0 : 0.0, i & 4 ? 30.0 : 0.0});
        std::string vertices = "502," + std::to_string(corners.size());
        for (const Point& p : corners)
            vertices += "," + Text(p[0]) + "," + Text(p[1]) + "," + Text(p[2]);
        Add("vertices", 502, "00010000", vertices + ";");
        // The twelve box edges, from the lower corner index to the higher.
        for (int a = 0; a < 8; ++a)
            for (int bit : {1, 2, 4})
                if (!(a & bit))
                    edges.push_back({a, a | bit});
        std::string edgeList = "504," + std::to_string(edges.size());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const std::string line = "edge" + std::to_string(i);
            Add(line, 110, "00010000",
                "110," + Coordinates(corners[edges[i][0]]) + "," +
                    Coordinates(corners[edges[i][1]]) + ";");
            edgeList += ",@" + line + ",@vertices," + std::to_string(edges[i][0] + 1) +
                        ",@vertices," + std::to_string(edges[i][1] + 1);
        }
        Add("edges", 504, "00010001", edgeList + ";");
        // Each face: origin corner, the corners along u and along v; u x v
        // points out of the box.
        const int faces[6][3] = {{0, 2, 1}, {4, 5, 6}, {0, 1, 4}, {2, 6, 3}, {0, 4, 2}, {1, 3, 5}};
        std::string shell = "514,6";
        for (int f = 0; f < 6; ++f) {
            const std::string id = std::to_string(f);
            const int o = faces[f][0], u = faces[f][1], v = faces[f][2];
            const int uv = u | v;  // the corner opposite o
            Add("surface" + id, 128, "00000000", Patch(corners[o], corners[u], corners[v]));
            // The loop (0,0) -> (1,0) -> (1,1) -> (0,1) in (u, v).
            const int loopCorners[5] = {o, u, uv, v, o};
            const double params[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
            std::string loop = "508,4";
            for (int k = 0; k < 4; ++k) {
                const int a = loopCorners[k], b = loopCorners[k + 1];
                const auto found = std::find_if(edges.begin(), edges.end(), [&](const auto& e) {
                    return (e[0] == a && e[1] == b) || (e[0] == b && e[1] == a);
                });
                const auto index = static_cast<std::size_t>(found - edges.begin());
                const bool along = (*found)[0] == a;
                // The parameter-space line runs the way its edge's curve runs.
                const double* from = along ? params[k] : params[k + 1];
                const double* to = along ? params[k + 1] : params[k];
                const std::string pcurve = "pcurve" + id + "_" + std::to_string(k);
                Add(pcurve, 110, "00010500",
                    "110," + Coordinates({from[0], from[1], 0}) + "," +
                        Coordinates({to[0], to[1], 0}) + ";");
                loop += ",0,@edges," + std::to_string(index + 1) + "," + (along ? "1" : "0") +
                        ",1,0,@" + pcurve;
            }
            Add("loop" + id, 508, "00010000", loop + ";");
            Add("face" + id, 510, "00000000", "510,@surface" + id + ",1,1,@loop" + id + ";");
            shell += ",@face" + id + ",1";
        }
        Add("shell", 514, "00000000", shell + ";");
        Add("solid", 186, "00000000", "186,@shell,1,0;");
    }

    static std::string Text(double value)
    {
        std::string text = std::to_string(value);
        return text;
    }
    static std::string Coordinates(const Point& p)
    {
        return Text(p[0]) + "," + Text(p[1]) + "," + Text(p[2]);
    }
    // The bilinear patch o + u (a - o) + v (b - o) over [0, 1]^2.
    static std::string Patch(const Point& o, const Point& a, const Point& b)
    {
        std::string text = "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.";
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                Point p{};
                for (int c = 0; c < 3; ++c)
                    p[c] = o[c] + i * (a[c] - o[c]) + j * (b[c] - o[c]);
                text += "," + Coordinates(p);
            }
        return text + ",0.,1.,0.,1.;";
    }

    void Add(const std::string& name, std::int32_t type, const std::string& status,
             const std::string& parameters, const std::string& transform = {})
    {
        items.push_back({name, type, status, parameters, transform});
    }

    // The names in file order: the given ones first, then the rest as made.
    std::string File(const std::vector<std::string>& first = {},
                     const std::string& global = IGESGlobal()) const
    {
        std::vector<const SItem*> order;
        for (const std::string& name : first)
            for (const SItem& item : items)
                if (item.name.rfind(name, 0) == 0 &&
                    std::find(order.begin(), order.end(), &item) == order.end())
                    order.push_back(&item);
        for (const SItem& item : items)
            if (std::find(order.begin(), order.end(), &item) == order.end())
                order.push_back(&item);
        std::map<std::string, std::int32_t> numbers;
        for (std::size_t n = 0; n < order.size(); ++n)
            numbers[order[n]->name] = static_cast<std::int32_t>(2 * n + 1);
        std::vector<SIGESTestEntry> entries;
        for (const SItem* item : order) {
            std::string text = item->parameters;
            for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
                std::size_t end = at + 1;
                while (end < text.size() && text[end] != ',' && text[end] != ';')
                    ++end;
                text.replace(at, end - at,
                             std::to_string(numbers.at(text.substr(at + 1, end - at - 1))));
            }
            SIGESTestEntry entry{item->type, text, item->status};
            if (!item->transform.empty())
                entry.transform = numbers.at(item->transform);
            entry.form = item->type == 504 || item->type == 502 || item->type == 508 ||
                                 item->type == 510 || item->type == 514
                             ? 1
                             : 0;
            entries.push_back(entry);
        }
        return BuildIGES(entries, "\r\n", global);
    }

    std::vector<Point> corners;
    std::vector<std::array<int, 2>> edges;
    std::vector<SItem> items;
};
