#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds native database files word by word for the tests, benchmarks and
// fuzz seeds: a 37-word header, the directory with one word after it (the
// record start that ends the last trailer), then each item's body and
// trailer in order.

inline std::uint32_t KVReal(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

inline std::uint32_t KVInt(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

// Twelve name bytes as three words, padded with blanks.
inline std::array<std::uint32_t, 3> KVNameWords(const std::string& name)
{
    std::string padded = name.substr(0, 12);
    padded.resize(12, ' ');
    std::array<std::uint32_t, 3> words{};
    std::memcpy(words.data(), padded.data(), 12);
    return words;
}

inline constexpr std::int32_t kKVBlankSubscript = 0x20202020;

struct SKVItem
{
    std::int32_t recordType = 0;
    std::string name;
    std::int32_t subscript = 0;
    std::int32_t M = 0, N = 0;
    std::int32_t itemWord = 0;      // 8996: item number; later: trim subscript
    std::int32_t itemCode = 10021;  // item number 1
    std::int32_t transformFlag = 0;
    std::uint8_t topLevel = 0;
    std::uint8_t colour = 1;
    std::vector<std::uint32_t> body;
    std::vector<std::uint32_t> trailer;
    // When set, the record start word as stored, in place of the laid-out one.
    bool overrideStart = false;
    std::int32_t recordStart = 0;
};

struct SKVFileOptions
{
    std::int32_t version = 9996;
    std::int32_t units = 1;
    std::string sourceName = "part.geo";
    std::int32_t wordsPerEntry = 14;
};

// The common 8 words of a trailer after its leading words, with the ranges.
inline std::vector<std::uint32_t> KVTrailer(std::size_t words, float s1, float e1, float s2,
                                            float e2)
{
    std::vector<std::uint32_t> trailer(words - 8, KVReal(0));
    for (const std::uint32_t w : {KVReal(0), KVReal(0), KVReal(s1), KVReal(e1), KVReal(s2),
                                  KVReal(e2), KVReal(0), KVReal(0)})
        trailer.push_back(w);
    return trailer;
}

inline std::string KVFileBytes(const std::vector<SKVItem>& items,
                               const SKVFileOptions& options = {})
{
    constexpr std::size_t kHeaderWords = 37;
    constexpr std::size_t kEntryWords = 14;
    const std::size_t directoryWord = kHeaderWords;  // 0-based word index
    const std::size_t dataWord = directoryWord + kEntryWords * items.size() + 1;
    std::vector<std::uint32_t> words(dataWord, 0);
    std::vector<std::uint32_t> data;
    std::vector<std::int32_t> starts;
    for (const SKVItem& item : items) {
        starts.push_back(static_cast<std::int32_t>(data.size()) + 1);
        data.insert(data.end(), item.body.begin(), item.body.end());
        data.insert(data.end(), item.trailer.begin(), item.trailer.end());
    }
    const auto pointer = [](std::size_t word) {
        return KVInt(static_cast<std::int32_t>(word + 1));
    };
    words[0] = KVInt(options.version);
    words[1] = KVInt(static_cast<std::int32_t>(items.size()));
    words[10] = 1;
    words[11] = pointer(directoryWord);
    words[12] = pointer(directoryWord);
    words[13] = pointer(directoryWord);
    words[14] = pointer(directoryWord);
    words[15] = pointer(dataWord);
    words[18] = KVInt(options.units);
    std::string source = options.sourceName.substr(0, 16);
    source.resize(16, ' ');
    std::memcpy(&words[20], source.data(), 16);
    words[26] = KVInt(options.wordsPerEntry);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SKVItem& item = items[i];
        std::uint32_t* entry = &words[directoryWord + kEntryWords * i];
        entry[0] = KVInt(item.overrideStart ? item.recordStart : starts[i]);
        entry[1] = KVInt(item.itemWord);
        entry[2] = KVInt(item.recordType);
        entry[3] = KVInt(item.itemCode);
        entry[6] = KVInt(item.M);
        entry[7] = KVInt(item.N);
        const std::array<std::uint32_t, 3> name = KVNameWords(item.name);
        std::memcpy(&entry[8], name.data(), 12);
        entry[11] = KVInt(item.subscript);
        entry[12] = KVInt(item.transformFlag);
        const std::uint8_t flags[4] = {item.topLevel, 0, item.colour, 0};
        std::memcpy(&entry[13], flags, 4);
    }
    words[dataWord - 1] = KVInt(static_cast<std::int32_t>(data.size()) + 1);
    words.insert(words.end(), data.begin(), data.end());
    // A word after the last record keeps the data area inside the file even
    // when no record has a body.
    words.push_back(0);
    std::string bytes(words.size() * 4, '\0');
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// Items of the analytic classes: A, B, C, D, E and a 15-word trailer.
inline SKVItem KVAnalyticItem(std::int32_t recordType, const std::string& name,
                              const std::array<float, 12>& abcd, std::array<float, 4> ranges)
{
    SKVItem item;
    item.recordType = recordType;
    item.name = name;
    for (const float v : abcd)
        item.body.push_back(KVReal(v));
    item.body.push_back(KVReal(0));
    item.trailer = KVTrailer(15, ranges[0], ranges[1], ranges[2], ranges[3]);
    return item;
}

inline SKVItem KVLineItem(const std::string& name, std::array<float, 3> a, std::array<float, 3> b)
{
    return KVAnalyticItem(10, name, {a[0], a[1], a[2], b[0], b[1], b[2], 0, 0, 0, 0, 0, 0},
                          {0, 1, 0, 0});
}

inline SKVItem KVPlaneItem(const std::string& name, std::array<float, 3> a, std::array<float, 3> b,
                           std::array<float, 3> c)
{
    return KVAnalyticItem(4, name, {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], 0, 0, 0},
                          {0, 1, 0, 1});
}

// A biarc of the nodes (x, y, signed radius, angle), optionally with a
// transformation block of four columns (the fourth value of each unused).
inline SKVItem KVBiarcItem(const std::string& name, const std::vector<std::array<float, 4>>& nodes,
                           float start, float end, const std::array<float, 16>* matrix = nullptr)
{
    SKVItem item;
    item.recordType = 2;
    item.name = name;
    item.M = static_cast<std::int32_t>(nodes.size()) - 1;
    for (int i = 0; i < 3; ++i)
        item.body.push_back(KVReal(0.5f));
    item.body.push_back(0);
    for (int i = 0; i < 16; ++i)
        item.body.push_back(KVReal(matrix ? (*matrix)[i] : 0.0f));
    item.transformFlag = matrix ? 1 : 0;
    for (const std::array<float, 4>& node : nodes)
        for (const float v : node)
            item.body.push_back(KVReal(v));
    item.trailer = KVTrailer(15, start, end, 0, 0);
    return item;
}

// A Hermite network node: position, u and v tangents, twist.
struct SKVNode
{
    std::array<float, 3> position, uTangent, vTangent, twist;
};

// The polysurf body of (M + 1) x (N + 1) nodes, node (i, j) at i (N + 1) + j,
// with every stored factor set to factor.
inline std::vector<std::uint32_t> KVNetworkBody(std::int32_t M, std::int32_t N,
                                                const std::vector<SKVNode>& nodes, float factor)
{
    std::vector<std::uint32_t> body;
    for (std::int32_t j = 0; j <= N; ++j)
        for (std::int32_t i = 0; i <= M; ++i) {
            if (i != 0)
                body.push_back(KVReal(factor));
            if (i != M)
                body.push_back(KVReal(factor));
        }
    for (std::int32_t i = 0; i <= M; ++i)
        for (std::int32_t j = 0; j <= N; ++j) {
            if (j != 0)
                body.push_back(KVReal(factor));
            if (j != N)
                body.push_back(KVReal(factor));
        }
    for (int c = 0; c < 3; ++c)
        for (std::int32_t i = 0; i <= M; ++i)
            for (std::int32_t j = 0; j <= N; ++j) {
                const SKVNode& node = nodes[static_cast<std::size_t>(i * (N + 1) + j)];
                body.push_back(KVReal(node.position[c]));
                body.push_back(KVReal(node.uTangent[c]));
                body.push_back(KVReal(node.vTangent[c]));
                body.push_back(KVReal(node.twist[c]));
            }
    return body;
}

// A flat network over a grid of spacing step: tangents along x and y.
inline std::vector<SKVNode> KVFlatNodes(std::int32_t M, std::int32_t N, float step, float z)
{
    std::vector<SKVNode> nodes;
    for (std::int32_t i = 0; i <= M; ++i)
        for (std::int32_t j = 0; j <= N; ++j)
            nodes.push_back({{i * step, j * step, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    return nodes;
}

inline SKVItem KVPolysurfItem(const std::string& name, std::int32_t M, std::int32_t N,
                              const std::vector<SKVNode>& nodes, float factor = 1.0f)
{
    SKVItem item;
    item.recordType = 3;
    item.name = name;
    item.M = M;
    item.N = N;
    item.body = KVNetworkBody(M, N, nodes, factor);
    item.trailer = KVTrailer(20, 0, static_cast<float>(M), 0, static_cast<float>(N));
    return item;
}

// The NURB surface (record 22) of degree 1 by 1 without weights over the
// unit square in z = 0, knots 0 0 1 1 both ways.
inline SKVItem KVBilinearNurbItem(const std::string& name)
{
    SKVItem item;
    item.recordType = 22;
    item.name = name;
    item.body = {KVInt(0), KVInt(1), KVInt(1), KVInt(1), KVInt(1)};
    for (const float knot : {0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 1.f})
        item.body.push_back(KVReal(knot));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            for (const float v : {float(i), float(j), 0.f})
                item.body.push_back(KVReal(v));
    item.trailer = KVTrailer(20, 0, 1, 0, 1);
    return item;
}

// A p-curve of (u, v) points naming its surface in the trailer, the name's
// three groups stored last group first.
inline SKVItem KVPCurveItem(const std::string& name, const std::vector<std::array<float, 2>>& uv,
                            const std::string& surface, std::int32_t surfaceSubscript)
{
    SKVItem item;
    item.recordType = 13;
    item.name = name;
    item.M = static_cast<std::int32_t>(uv.size()) - 1;
    for (const std::array<float, 2>& p : uv) {
        item.body.push_back(KVReal(p[0]));
        item.body.push_back(KVReal(p[1]));
    }
    item.trailer = {KVReal(0), KVReal(0), KVReal(0), KVReal(0), KVInt(surfaceSubscript)};
    // Stored last group first: "ABCDEF01" is held as "    ", "EF01", "ABCD".
    std::string padded = surface.substr(0, 12);
    padded.resize(12, ' ');
    const std::string stored = padded.substr(8, 4) + padded.substr(4, 4) + padded.substr(0, 4);
    const std::array<std::uint32_t, 3> words = KVNameWords(stored);
    item.trailer.insert(item.trailer.end(), words.begin(), words.end());
    return item;
}

// A boundary of named members, each with its subscript.
inline SKVItem KVBoundaryItem(const std::string& name,
                              const std::vector<std::pair<std::string, std::int32_t>>& members)
{
    SKVItem item;
    item.recordType = 18;
    item.name = name;
    item.N = static_cast<std::int32_t>(members.size()) - 1;
    for (const auto& [member, subscript] : members) {
        const std::array<std::uint32_t, 3> words = KVNameWords(member);
        item.body.insert(item.body.end(), words.begin(), words.end());
        item.body.push_back(KVInt(subscript));
        item.body.insert(item.body.end(), 4, 0);
    }
    item.trailer = KVTrailer(20, 0, 0, 0, 0);
    return item;
}
