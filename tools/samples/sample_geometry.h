// SPDX-License-Identifier: MIT
// The geometry kit of the sample designs: vectors in held coordinates (y up), a mesh under
// construction, and the tube, bar, lathe and rounded-box builders the models are made of.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace samples {

constexpr double PI = 3.14159265358979323846;

struct V3 {
    double x, y, z;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalized(V3 a) {
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : V3{0, 0, 0};
}
constexpr V3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline double smoothstep(double e0, double e1, double x) {
    double t = clampd((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// One mesh object under construction, in held coordinates. Texture coordinates are kept for
// every vertex; untextured objects simply do not write them.
struct Mesh {
    std::vector<V3> pos;
    std::vector<double> uv;
    std::vector<uint32_t> tris;

    uint32_t vert(V3 p, double u = 0, double v = 0) {
        pos.push_back(p);
        uv.push_back(u);
        uv.push_back(v);
        return static_cast<uint32_t>(pos.size() - 1);
    }
    // Adds the triangle wound counter-clockwise as seen from the side `outward` points to.
    void tri(uint32_t a, uint32_t b, uint32_t c, V3 outward) {
        V3 n = cross(pos[b] - pos[a], pos[c] - pos[a]);
        if (dot(n, outward) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    // Quad a-b-c-d (a loop), split along a-c.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, V3 outward) {
        tri(a, b, c, outward);
        tri(a, c, d, outward);
    }
    // Six times the enclosed volume: positive when a closed mesh is wound outward.
    double signedVolume6() const {
        double s = 0;
        for (size_t i = 0; i < tris.size(); i += 3)
            s += dot(pos[tris[i]], cross(pos[tris[i + 1]], pos[tris[i + 2]]));
        return s;
    }
};

// A closed tube through rings of equal size. Each ring is a loop of points; `centres` gives
// the axis point of each ring, used to orient the faces outward. The seam column is doubled
// so that v runs from 0 to vScale without a jump. Ends are closed by a flat cap (own vertices,
// a sharp edge) or by an apex vertex shared by the last ring's fan (a smooth, pointed end).
enum class End { Flat, Apex };

struct Tube {
    std::vector<std::vector<V3>> rings;
    std::vector<V3> centres;
    std::vector<double> u;  // texture u of each ring
    double vScale = 1;      // texture v at the end of a ring's loop
    End startEnd = End::Flat;
    End endEnd = End::Flat;
    V3 startApex{}, endApex{};
};

// Adds the tube's rings, joined ring to ring, and closes its two ends; flat caps take
// texture coordinates `capUvScale` per unit.
void addTube(Mesh& m, const Tube& t, double capUvScale = 1);

// Loop of a rounded rectangle in a plane: half sizes (a, b) along the unit axes e1, e2,
// corner radius r, `seg` segments per corner. Starts in the middle of the +e1 side.
std::vector<V3> roundedRect(V3 centre, V3 e1, V3 e2, double a, double b, double r, int seg);

// A straight bar along `axis` from `from` to `to`, rounded-rectangle section that may vary
// along it: sections(s) gives (half size along e1, half size along e2, centre offset along e1)
// for s in 0..1.
struct Section {
    double a, b, offset;
};
template <class F>
void addBar(Mesh& m, V3 from, V3 to, V3 e1, V3 e2, double r, int stations, F sections, double uScale,
            double vScale) {
    Tube t;
    V3 axis = to - from;
    for (int i = 0; i <= stations; ++i) {
        double s = static_cast<double>(i) / stations;
        Section sec = sections(s);
        V3 c = from + axis * s + e1 * sec.offset;
        t.rings.push_back(roundedRect(c, e1, e2, sec.a, sec.b, r, 4));
        t.centres.push_back(c);
        t.u.push_back(s * length(axis) * uScale);
    }
    t.vScale = vScale;
    addTube(m, t, uScale);
}

// A round body along the straight line from `from` to `to`, radius(s) for s in 0..1, `segs`
// around and `stations` + 1 rings; ends closed flat or, where the radius falls to 0, by an
// apex.
template <class F>
void addLathe(Mesh& m, V3 from, V3 to, int segs, int stations, F radius, End ends, double uScale, double vScale) {
    V3 axis = to - from, dir = normalized(axis);
    V3 e1 = normalized(cross(dir, std::fabs(dir.y) < 0.9 ? Y : X)), e2 = cross(dir, e1);
    Tube t;
    const int first = ends == End::Apex ? 1 : 0;
    for (int i = first; i <= stations - first; ++i) {
        double s = static_cast<double>(i) / stations;
        V3 c = from + axis * s;
        std::vector<V3> ring;
        for (int j = 0; j < segs; ++j) {
            double phi = 2 * PI * j / segs;
            ring.push_back(c + e1 * (radius(s) * std::cos(phi)) + e2 * (radius(s) * std::sin(phi)));
        }
        t.rings.push_back(ring);
        t.centres.push_back(c);
        t.u.push_back(s * length(axis) * uScale);
    }
    t.vScale = vScale;
    t.startEnd = t.endEnd = ends;
    t.startApex = from;
    t.endApex = to;
    addTube(m, t, uScale);
}

// Rounded box from a cube lattice: each lattice point on the cube's surface is pushed onto
// the inner box and out along its rounding direction, so faces, edges and corners share
// vertices and the normals come out smooth. Per axis, `band` lattice steps on each side bend
// the surface through the rounding and `flat` steps span the flat part.
template <class Shape>
void addRoundedBox(Mesh& m, V3 centre, V3 half, double r, int flat, int band, Shape shape) {
    const double w = 0.3;  // part of each half-face given to the rounding
    const int n = flat + 2 * band + 1;
    auto coord = [&](int i) {
        if (i < band) return -1 + w * i / band;
        if (i > band + flat) return (1 - w) + w * (i - band - flat) / band;
        return -(1 - w) + 2 * (1 - w) * (i - band) / flat;
    };
    auto surfacePoint = [&](double sx, double sy, double sz) {
        double s[3] = {sx, sy, sz};
        double h[3] = {half.x, half.y, half.z};
        double c[3], e[3];
        for (int k = 0; k < 3; ++k) {
            double inner = h[k] - r;
            c[k] = inner * clampd(s[k] / (1 - w), -1, 1);
            // tan keeps the angle even across the band: 0 at the flat part, 45 degrees at the edge.
            double into = clampd((std::fabs(s[k]) - (1 - w)) / w, 0, 1);
            e[k] = std::tan(into * PI / 4) * (s[k] < 0 ? -1 : 1);
        }
        V3 d = normalized(V3{e[0], e[1], e[2]});
        return shape(V3{c[0], c[1], c[2]} + d * r);
    };
    // Vertex of each lattice point on the surface, looked up by its lattice index.
    std::vector<int64_t> index(static_cast<size_t>(n * n * n), -1);
    auto at = [&](int i, int j, int k) -> uint32_t {
        int64_t& slot = index[static_cast<size_t>((i * n + j) * n + k)];
        if (slot < 0) slot = m.vert(centre + surfacePoint(coord(i), coord(j), coord(k)));
        return static_cast<uint32_t>(slot);
    };
    // The six faces: fixed axis, its value, then the two running axes.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            int fixed = side == 0 ? 0 : n - 1;
            for (int p = 0; p + 1 < n; ++p) {
                for (int q = 0; q + 1 < n; ++q) {
                    uint32_t v[4];
                    const int dp[4] = {0, 1, 1, 0}, dq[4] = {0, 0, 1, 1};
                    for (int c = 0; c < 4; ++c) {
                        int l[3];
                        l[axis] = fixed;
                        l[(axis + 1) % 3] = p + dp[c];
                        l[(axis + 2) % 3] = q + dq[c];
                        v[c] = at(l[0], l[1], l[2]);
                    }
                    V3 mid = (m.pos[v[0]] + m.pos[v[2]]) * 0.5;
                    m.quad(v[0], v[1], v[2], v[3], mid - centre);
                }
            }
        }
    }
}

}  // namespace samples
