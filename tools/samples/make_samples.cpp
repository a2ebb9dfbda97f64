// make-samples OUTDIR: writes the viewer's two sample models, bed29.3ds and Banana.3ds, and
// the 24-bit bitmaps their materials name, into OUTDIR.
//
// Everything is generated: geometry from swept profiles and rounded boxes, bitmaps from a
// fixed-seed hash noise, so every run writes the same bytes. Shapes are built in the held
// frame (y up, as the viewer draws) and stored z up: a held point (x, y, z) is written to the
// file as (x, -z, y), which the importer turns back into (x, y, z).
//
// Sizes follow the viewer's fixed placement: the bed is drawn scaled by 4 at (1.5, 6, 0), so
// it is about 2.6 units wide; the banana is drawn scaled by 0.1 near the origin, so it is
// about 120 units long. Both are centred on their own vertical axis, about which they spin.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "chunk_writer.h"

namespace {

constexpr double PI = 3.14159265358979323846;

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
V3 normalized(V3 a) {
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : V3{0, 0, 0};
}
const V3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
double mix(double a, double b, double t) { return a + (b - a) * t; }
double smoothstep(double e0, double e1, double x) {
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

void addCap(Mesh& m, const std::vector<V3>& ring, V3 centre, V3 outward, double u0, double v0,
            double uvScale, V3 axisU, V3 axisV) {
    // A planar mapping of the cap keeps its texture undistorted.
    auto uvOf = [&](V3 p) {
        V3 d = p - centre;
        return std::pair<double, double>{u0 + dot(d, axisU) * uvScale, v0 + dot(d, axisV) * uvScale};
    };
    auto [cu, cv] = uvOf(centre);
    uint32_t c = m.vert(centre, cu, cv);
    uint32_t first = static_cast<uint32_t>(m.pos.size());
    for (const V3& p : ring) {
        auto [pu, pv] = uvOf(p);
        m.vert(p, pu, pv);
    }
    uint32_t n = static_cast<uint32_t>(ring.size());
    for (uint32_t j = 0; j < n; ++j) m.tri(c, first + j, first + (j + 1) % n, outward);
}

void addTube(Mesh& m, const Tube& t, double capUvScale = 1) {
    const size_t ni = t.rings.size();
    const size_t nj = t.rings[0].size();
    std::vector<uint32_t> base(ni);
    for (size_t i = 0; i < ni; ++i) {
        const std::vector<V3>& ring = t.rings[i];
        // v follows the arc length around the ring.
        std::vector<double> arc(nj + 1, 0.0);
        for (size_t j = 1; j <= nj; ++j) arc[j] = arc[j - 1] + length(ring[j % nj] - ring[j - 1]);
        base[i] = static_cast<uint32_t>(m.pos.size());
        for (size_t j = 0; j <= nj; ++j) {
            double v = arc[nj] > 0 ? arc[j] / arc[nj] * t.vScale : 0;
            m.vert(ring[j % nj], t.u[i], v);
        }
    }
    for (size_t i = 0; i + 1 < ni; ++i) {
        for (size_t j = 0; j < nj; ++j) {
            uint32_t a = base[i] + static_cast<uint32_t>(j), b = base[i + 1] + static_cast<uint32_t>(j);
            V3 mid = (m.pos[a] + m.pos[b + 1]) * 0.5;
            V3 axis = (t.centres[i] + t.centres[i + 1]) * 0.5;
            m.quad(a, b, b + 1, a + 1, mid - axis);
        }
    }
    auto closeEnd = [&](size_t i, End kind, V3 apex, V3 outward) {
        if (kind == End::Apex) {
            uint32_t c = m.vert(apex, t.u[i] + (t.u[i] - t.u[i == 0 ? 1 : i - 1]) * 0.5, t.vScale * 0.5);
            for (size_t j = 0; j < nj; ++j)
                m.tri(c, base[i] + static_cast<uint32_t>(j), base[i] + static_cast<uint32_t>(j + 1), outward);
        } else {
            V3 axisU = normalized(t.rings[i][0] - t.centres[i]);
            V3 axisV = normalized(cross(outward, axisU));
            addCap(m, t.rings[i], t.centres[i], outward, t.u[i], 0, capUvScale, axisU, axisV);
        }
    };
    closeEnd(0, t.startEnd, t.startApex, t.centres[0] - t.centres[1]);
    closeEnd(ni - 1, t.endEnd, t.endApex, t.centres[ni - 1] - t.centres[ni - 2]);
}

// Loop of a rounded rectangle in a plane: half sizes (a, b) along the unit axes e1, e2,
// corner radius r, `seg` segments per corner. Starts in the middle of the +e1 side.
std::vector<V3> roundedRect(V3 centre, V3 e1, V3 e2, double a, double b, double r, int seg) {
    std::vector<V3> pts;
    const double cx[4] = {a - r, -(a - r), -(a - r), a - r};
    const double cy[4] = {b - r, b - r, -(b - r), -(b - r)};
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= seg; ++s) {
            double ang = (k + static_cast<double>(s) / seg) * PI / 2;
            double x = cx[k] + r * std::cos(ang), y = cy[k] + r * std::sin(ang);
            pts.push_back(centre + e1 * x + e2 * y);
        }
    }
    // The texture seam of a tube falls on its first point: on a flat face, the seam's doubled
    // vertices get the same normal on both sides.
    pts.insert(pts.begin(), centre + e1 * a);
    return pts;
}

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

// ---------------------------------------------------------------------------------------
// Noise and bitmaps.

uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
double hash01(int32_t x, int32_t y, uint32_t seed) { return (hash3(x, y, seed) & 0xFFFFFF) / double(0x1000000); }

// Value noise that tiles with period (px, py) lattice cells, so textures repeat seamlessly.
double valueNoise(double x, double y, int px, int py, uint32_t seed) {
    double fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto g = [&](int32_t a, int32_t b) {
        return hash01(((a % px) + px) % px, ((b % py) + py) % py, seed);
    };
    return mix(mix(g(ix, iy), g(ix + 1, iy), tx), mix(g(ix, iy + 1), g(ix + 1, iy + 1), tx), ty);
}
double fbm(double x, double y, int px, int py, uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, px, py, seed + static_cast<uint32_t>(o));
        norm += amp;
        x *= 2;
        y *= 2;
        px *= 2;
        py *= 2;
        amp *= 0.5;
    }
    return sum / norm;
}

struct Image {
    int w, h;
    std::vector<uint8_t> rgb;  // row 0 is texture t = 0 (the bitmap's bottom row)
    Image(int width, int height) : w(width), h(height), rgb(static_cast<size_t>(width * height * 3)) {}
    void set(int x, int y, double r, double g, double b) {
        uint8_t* p = &rgb[static_cast<size_t>((y * w + x) * 3)];
        p[0] = static_cast<uint8_t>(clampd(r, 0, 255) + 0.5);
        p[1] = static_cast<uint8_t>(clampd(g, 0, 255) + 0.5);
        p[2] = static_cast<uint8_t>(clampd(b, 0, 255) + 0.5);
    }
};

// Wood grain running along x: growth rings bent by low-frequency noise, long fine streaks,
// and a dark seam between planks every quarter of the height.
Image makeWoodImage() {
    Image img(256, 256);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            double u = x / double(img.w), v = y / double(img.h);
            double warp = fbm(u * 3, v * 2, 3, 2, 11, 3);
            double rings = v * 16 + warp * 1.6;
            double f = rings - std::floor(rings);
            double band = std::pow(0.5 + 0.5 * std::cos(f * 2 * PI), 4.0);
            double streaks = fbm(u * 4, v * 96, 4, 96, 23, 2);
            double tone = 0.5 * band + 0.35 * (streaks - 0.5) + 0.2 * fbm(u * 4, v * 4, 4, 4, 37, 3);
            double plank = v * 4 - std::floor(v * 4);
            double seam = std::exp(-std::pow((plank < 0.5 ? plank : 1 - plank) / 0.012, 2));
            tone = mix(tone, 1.25, seam);
            img.set(x, y, mix(214, 110, tone), mix(156, 66, tone), mix(98, 32, tone));
        }
    }
    return img;
}

// The stem: olive brown with dark fibres along it (x along the stem).
Image makeStemImage() {
    Image img(48, 40);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            double u = x / double(img.w), v = y / double(img.h);
            double fibre = fbm(u * 2, v * 20, 2, 20, 53, 2);
            double k = 0.35 + 0.65 * fibre;
            img.set(x, y, mix(128, 62, k), mix(116, 52, k), mix(48, 22, k));
        }
    }
    return img;
}

// A woven tartan: red ground, green and cream bands, thin dark lines, in both directions,
// with a twill texture. 192 x 160: not a power of two on purpose.
Image makeBlanketImage() {
    Image img(192, 160);
    auto stripe = [](double t, double& r, double& g, double& b) {
        // One repeat of the sett, t in [0, 1).
        r = 168, g = 34, b = 38;
        if (t < 0.22) r = 40, g = 92, b = 58;
        else if (t > 0.30 && t < 0.36) r = 236, g = 220, b = 170;
        else if (t > 0.52 && t < 0.56) r = 30, g = 26, b = 30;
        else if (t > 0.74 && t < 0.80) r = 236, g = 220, b = 170;
    };
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            double r1, g1, b1, r2, g2, b2;
            stripe(std::fmod(x / 96.0, 1.0), r1, g1, b1);
            stripe(std::fmod(y / 80.0, 1.0), r2, g2, b2);
            // Twill: warp and weft show on alternating diagonals.
            bool warpOnTop = ((x + y) / 2) % 2 == 0;
            double k = warpOnTop ? 0.65 : 0.35;
            double fuzz = 0.9 + 0.2 * hash01(x, y, 5);
            img.set(x, y, mix(r2, r1, k) * fuzz, mix(g2, g1, k) * fuzz, mix(b2, b1, k) * fuzz);
        }
    }
    return img;
}

// Banana peel, laid out with x along the fruit (stem end at x = 0) and y around it. Five
// faint ridges at y = k/5 match the corners of the pentagonal section; brown speckles; the
// stem end turns green-brown and the blossom end dark brown.
Image makePeelImage() {
    Image img(256, 128);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            double u = (x + 0.5) / img.w, v = (y + 0.5) / img.h;
            double r = 240, g = 204, b = 58;
            double streak = fbm(u * 8, v * 16, 8, 16, 71, 3);
            r -= 22 * streak;
            g -= 26 * streak;
            double facet = v * 5 - std::floor(v * 5);
            double ridge = std::exp(-std::pow((facet < 0.5 ? facet : 1 - facet) / 0.035, 2));
            r -= 40 * ridge;
            g -= 34 * ridge;
            b -= 10 * ridge;
            double toStem = 1 - smoothstep(0.02, 0.16, u);
            r = mix(r, 120, toStem * 0.85);
            g = mix(g, 118, toStem * 0.85);
            b = mix(b, 40, toStem * 0.85);
            double toTip = smoothstep(0.93, 0.985, u);
            r = mix(r, 60, toTip);
            g = mix(g, 42, toTip);
            b = mix(b, 20, toTip);
            img.set(x, y, r, g, b);
        }
    }
    // Speckles: soft brown dots at hashed places, kept off the dark ends.
    for (int s = 0; s < 260; ++s) {
        double cx = 0.08 + 0.85 * hash01(s, 1, 91), cy = hash01(s, 2, 91);
        double rad = 0.6 + 1.8 * hash01(s, 3, 91) * hash01(s, 4, 91);
        double px = cx * img.w, py = cy * img.h;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                int x = static_cast<int>(px) + dx, y = static_cast<int>(py) + dy;
                if (x < 0 || x >= img.w) continue;
                y = ((y % img.h) + img.h) % img.h;  // wraps around the fruit
                double d = std::hypot(x + 0.5 - px, (static_cast<int>(py) + dy) + 0.5 - py) / rad;
                double a = clampd(1.2 - d, 0, 1) * 0.8;
                if (a <= 0) continue;
                uint8_t* p = &img.rgb[static_cast<size_t>((y * img.w + x) * 3)];
                img.set(x, y, mix(p[0], 98, a), mix(p[1], 64, a), mix(p[2], 26, a));
            }
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------
// Scene assembly.

bool toObject(const std::string& name, const Mesh& m, const std::string& material, bool textured,
              SceneObject& out) {
    if (m.pos.size() > 65535 || m.tris.size() / 3 > 65535) {
        std::fprintf(stderr, "make-samples: %s has %zu vertices and %zu faces, over 65535\n", name.c_str(),
                     m.pos.size(), m.tris.size() / 3);
        return false;
    }
    if (m.signedVolume6() <= 0) {
        std::fprintf(stderr, "make-samples: %s is wound inward\n", name.c_str());
        return false;
    }
    out.name = name;
    out.materialName = material;
    for (const V3& p : m.pos) {
        // Held (x, y, z) is stored as (x, -z, y).
        out.positions.push_back(static_cast<float>(p.x));
        out.positions.push_back(static_cast<float>(-p.z));
        out.positions.push_back(static_cast<float>(p.y));
    }
    for (uint32_t i : m.tris) out.faces.push_back(static_cast<uint16_t>(i));
    if (textured)
        for (double t : m.uv) out.texCoords.push_back(static_cast<float>(t));
    return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

SceneMaterial material(const std::string& name, uint8_t r, uint8_t g, uint8_t b, const std::string& bitmap,
                       bool secondColor) {
    SceneMaterial m;
    m.name = name;
    m.rgb[0] = r;
    m.rgb[1] = g;
    m.rgb[2] = b;
    m.bitmapFile = bitmap;
    m.secondColor = secondColor;
    return m;
}

// Bed dimensions, held units. Floor at FLOOR; the head end is at -z.
constexpr double FLOOR = -0.86;
constexpr double BASE_TOP = -0.38;
constexpr double MATTRESS_TOP = 0.02;

Mesh makeLeg(double x, double z) {
    Mesh m;
    // Tapered square post, rounded corners, from the floor up into the base.
    addBar(m, V3{x, FLOOR, z}, V3{x, BASE_TOP - 0.1, z}, X, Z, 0.018, 4,
           [](double s) { return Section{mix(0.045, 0.065, s), mix(0.045, 0.065, s), 0}; }, 1.2, 0.5);
    return m;
}

Mesh makeFrame() {
    Mesh m;
    // The divan base: a box with rounded long edges, grain along the bed.
    const double halfH = 0.12;
    addBar(m, V3{0, BASE_TOP - halfH, -1.58}, V3{0, BASE_TOP - halfH, 1.58}, X, Y, 0.05, 8,
           [&](double) { return Section{1.16, halfH, 0}; }, 0.45, 1.6);
    return m;
}

Mesh makeHeadboard() {
    Mesh m;
    // A panel across the head end with an arched top, planks running across the bed, between
    // two round posts with a ball on each.
    const double z = -1.70, halfT = 0.05, px = 1.25;
    auto top = [](double x) { return 0.42 + 0.2 * std::cos(x / 1.2 * PI / 2); };
    addBar(m, V3{-1.2, 0, z}, V3{1.2, 0, z}, Y, Z, 0.035, 40,
           [&](double s) {
               double t = top(mix(-1.2, 1.2, s));
               return Section{(t - FLOOR) / 2, halfT, (t + FLOOR) / 2};
           },
           0.5, 1.4);
    const double postTop = 0.60, ball = 0.075;
    for (double x : {-px, px}) {
        addLathe(m, V3{x, FLOOR, z}, V3{x, postTop, z}, 16, 6, [](double) { return 0.05; }, End::Flat, 1.5, 0.5);
        addLathe(m, V3{x, postTop - 0.02, z}, V3{x, postTop + 2 * ball - 0.02, z}, 16, 10,
                 [&](double s) { return 2 * ball * std::sqrt(std::max(0.0, s * (1 - s))); }, End::Apex, 0.3, 0.5);
    }
    return m;
}

Mesh makeMattress() {
    Mesh m;
    addRoundedBox(m, V3{0, (BASE_TOP + MATTRESS_TOP) / 2, 0.0}, V3{1.18, (MATTRESS_TOP - BASE_TOP) / 2, 1.56},
                  0.08, 10, 4, [](V3 p) { return p; });
    return m;
}

Mesh makePillow() {
    Mesh m;
    const V3 half{0.9, 0.15, 0.3};
    addRoundedBox(m, V3{0, MATTRESS_TOP + 0.11, -1.18}, half, 0.12, 10, 4, [&](V3 p) {
        // Puff: full thickness in the middle, thin at the seams.
        double fx = std::fabs(p.x) / half.x, fz = std::fabs(p.z) / half.z;
        double f = std::sqrt(clampd((1 - std::pow(fx, 4)) * (1 - std::pow(fz, 3)), 0, 1));
        p.y *= 0.28 + 0.72 * f;
        return p;
    });
    return m;
}

// The cover lies on the mattress from below the pillow to the foot and hangs over both long
// sides and the foot end. A flat sheet in plan coordinates (X, Z) is draped over the
// mattress's rounded top edge: points inside the top rectangle stay flat, points beyond it
// wrap round the edge and then hang straight down. The distance beyond the rectangle is
// measured as max(|dx|, |dz|) so that the hem stays level round the foot corners.
Mesh makeCover() {
    Mesh m;
    const double ix = 1.10, izFoot = 1.48, zHead = -0.84;  // flat top rectangle
    const double edgeY = MATTRESS_TOP - 0.08;              // centre line of the rounded edge
    const double rOut = 0.14, rIn = 0.10;                  // sheet thickness 0.04
    const double hang = 0.46;                              // straight drop below the edge
    const double wrap = rOut * PI / 2;
    const double reach = wrap + hang;
    const int nx = 64, nz = 56;
    auto plan = [&](int i, int j) {
        return std::pair<double, double>{mix(-(ix + reach), ix + reach, i / double(nx)),
                                         mix(zHead, izFoot + reach, j / double(nz))};
    };
    // outward: the direction from the inner to the outer surface at that point.
    auto drape = [&](double px, double pz, double r, V3* outward) {
        double qx = clampd(px, -ix, ix), qz = std::min(pz, izFoot);
        double dx = px - qx, dz = pz - qz;
        double rho = std::max(std::fabs(dx), std::fabs(dz));
        double dl = std::hypot(dx, dz);
        double ux = dl > 0 ? dx / dl : 0, uz = dl > 0 ? dz / dl : 0;
        V3 p;
        if (rho <= wrap) {
            double a = rho / rOut;
            p = V3{qx + ux * r * std::sin(a), edgeY + r * std::cos(a), qz + uz * r * std::sin(a)};
            *outward = V3{ux * std::sin(a), std::cos(a), uz * std::sin(a)};
        } else {
            // The hanging part flares out a little towards the hem.
            double drop = rho - wrap;
            double out = r + 0.05 * (drop / hang) * (drop / hang);
            p = V3{qx + ux * out, edgeY - drop, qz + uz * out};
            *outward = V3{ux, 0, uz};
        }
        return p;
    };
    const double uvScale = 0.9;  // texture repeats per held unit of sheet
    std::vector<uint32_t> outer((nx + 1) * (nz + 1)), inner((nx + 1) * (nz + 1));
    std::vector<V3> dirs((nx + 1) * (nz + 1));
    auto idx = [&](int i, int j) { return static_cast<size_t>(j * (nx + 1) + i); };
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            auto [px, pz] = plan(i, j);
            V3 d;
            V3 po = drape(px, pz, rOut, &d);
            V3 pi = drape(px, pz, rIn, &d);
            double u = px * uvScale, v = pz * uvScale;
            outer[idx(i, j)] = m.vert(po, u, v);
            inner[idx(i, j)] = m.vert(pi, u, v);
            dirs[idx(i, j)] = d;
        }
    }
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            size_t a = idx(i, j), b = idx(i + 1, j), c = idx(i + 1, j + 1), d = idx(i, j + 1);
            V3 out = dirs[a] + dirs[c];
            m.quad(outer[a], outer[b], outer[c], outer[d], out);
            m.quad(inner[a], inner[b], inner[c], inner[d], out * -1);
        }
    }
    // The sheet's four edges: strips joining outer and inner surface, with vertices of their
    // own so that the edge stays crisp.
    auto edgeStrip = [&](std::vector<size_t> loop, V3 (*away)(V3, V3)) {
        for (size_t k = 0; k + 1 < loop.size(); ++k) {
            size_t a = loop[k], b = loop[k + 1];
            uint32_t o0 = m.vert(m.pos[outer[a]], m.uv[2 * outer[a]], m.uv[2 * outer[a] + 1]);
            uint32_t o1 = m.vert(m.pos[outer[b]], m.uv[2 * outer[b]], m.uv[2 * outer[b] + 1]);
            uint32_t i1 = m.vert(m.pos[inner[b]], m.uv[2 * inner[b]], m.uv[2 * inner[b] + 1] + 0.02);
            uint32_t i0 = m.vert(m.pos[inner[a]], m.uv[2 * inner[a]], m.uv[2 * inner[a] + 1] + 0.02);
            m.quad(o0, o1, i1, i0, away(m.pos[o1] - m.pos[o0], dirs[a] + dirs[b]));
        }
    };
    std::vector<size_t> head, foot, left, right;
    for (int i = 0; i <= nx; ++i) head.push_back(idx(i, 0)), foot.push_back(idx(i, nz));
    for (int j = 0; j <= nz; ++j) left.push_back(idx(0, j)), right.push_back(idx(nx, j));
    // Away from the sheet: perpendicular to the edge and to the sheet's normal. Each edge
    // runs with the sheet on a known side, which fixes the sign.
    edgeStrip(head, [](V3 t, V3 n) { return cross(n, t); });
    edgeStrip(foot, [](V3 t, V3 n) { return cross(t, n); });
    edgeStrip(left, [](V3 t, V3 n) { return cross(t, n); });
    edgeStrip(right, [](V3 t, V3 n) { return cross(n, t); });
    return m;
}

// The banana: a pentagonal-rounded section swept along a circular arc that bends up at both
// ends, thickest in the middle, narrowing to a neck at the stem end and to a point at the
// blossom end. x along the fruit, y up.
constexpr double BANANA_CHORD = 104;
constexpr double BANANA_SAGITTA = 17;
constexpr double BANANA_RADIUS = 11;

struct Spine {
    double R, theta0;
    Spine() {
        R = (BANANA_CHORD * BANANA_CHORD / 4 + BANANA_SAGITTA * BANANA_SAGITTA) / (2 * BANANA_SAGITTA);
        theta0 = std::asin(BANANA_CHORD / 2 / R);
    }
    double theta(double t) const { return theta0 * (2 * t - 1); }
    V3 point(double t) const {
        double th = theta(t);
        return V3{R * std::sin(th), R * (1 - std::cos(th)), 0};
    }
    V3 tangent(double t) const {
        double th = theta(t);
        return V3{std::cos(th), std::sin(th), 0};
    }
    V3 normal(double t) const {  // towards the arc's centre
        double th = theta(t);
        return V3{-std::sin(th), std::cos(th), 0};
    }
};

double bananaRadius(double t) {
    double neck = 0.30 + 0.70 * smoothstep(0.0, 0.32, t);
    double tip = t > 0.78 ? std::sqrt(std::max(0.0, 1 - std::pow((t - 0.78) / 0.22, 2))) : 1.0;
    return BANANA_RADIUS * neck * std::max(tip, 0.0);
}

Mesh makePeel(const Spine& sp) {
    Mesh m;
    Tube t;
    const int rings = 110, around = 45;  // a multiple of 5 puts a vertex on every ridge
    const double tEnd = 0.99;
    for (int i = 0; i < rings; ++i) {
        double s = tEnd * i / (rings - 1);
        V3 c = sp.point(s), n = sp.normal(s);
        double r = bananaRadius(s);
        std::vector<V3> ring;
        for (int j = 0; j < around; ++j) {
            double phi = 2 * PI * j / around;
            // Rounded pentagon: corners (ridges) at phi = 2 pi k / 5.
            double rr = r * (1 + 0.045 * std::cos(5 * phi));
            ring.push_back(c + n * (rr * std::cos(phi)) + Z * (rr * std::sin(phi)));
        }
        t.rings.push_back(ring);
        t.centres.push_back(c);
        t.u.push_back(s);
    }
    t.vScale = 1;
    t.startEnd = End::Apex;
    t.startApex = sp.point(0) - sp.tangent(0) * 1.0;
    t.endEnd = End::Apex;
    t.endApex = sp.point(1.0) + sp.tangent(1.0) * 0.6;
    addTube(m, t);
    return m;
}

Mesh makeStem(const Spine& sp) {
    Mesh m;
    // Continues the fruit's axis backwards from the stem end, starting inside the neck, and
    // bends slightly down; flared at its cut end.
    V3 start = sp.point(0.02), dir = sp.tangent(0) * -1;
    Tube t;
    const int rings = 10;
    for (int i = 0; i < rings; ++i) {
        double s = i / double(rings - 1);
        V3 c = start + dir * (s * 16) + Y * (-1.5 * s * s);
        double r = mix(3.6, 2.4, s) + (s > 0.85 ? (s - 0.85) * 6 : 0);
        std::vector<V3> ring;
        for (int j = 0; j < 12; ++j) {
            double phi = 2 * PI * j / 12;
            V3 n = normalized(cross(dir, Z));
            ring.push_back(c + n * (r * std::cos(phi)) + Z * (r * std::sin(phi)));
        }
        t.rings.push_back(ring);
        t.centres.push_back(c);
        t.u.push_back(s);
    }
    addTube(m, t, 0.1);
    return m;
}

bool writeBed(const std::string& dir) {
    Scene s;
    s.keyframer = true;
    s.materials.push_back(material("Bed Wood", 150, 96, 52, "bedwood.bmp", true));
    s.materials.push_back(material("Blanket", 168, 34, 38, "blanket.bmp", false));
    s.materials.push_back(material("Mattress", 236, 226, 204, "", true));
    s.materials.push_back(material("Pillow", 250, 250, 244, "", false));
    struct Part {
        const char* name;
        Mesh mesh;
        const char* material;
        bool textured;
    };
    const double lx = 1.04, lz = 1.44;
    std::vector<Part> parts;
    parts.push_back({"Frame", makeFrame(), "Bed Wood", true});
    parts.push_back({"LegFL", makeLeg(-lx, lz), "Bed Wood", true});
    parts.push_back({"LegFR", makeLeg(lx, lz), "Bed Wood", true});
    parts.push_back({"LegBL", makeLeg(-lx, -lz), "Bed Wood", true});
    parts.push_back({"LegBR", makeLeg(lx, -lz), "Bed Wood", true});
    parts.push_back({"Headboard", makeHeadboard(), "Bed Wood", true});
    parts.push_back({"Mattress", makeMattress(), "Mattress", false});
    parts.push_back({"Pillow", makePillow(), "Pillow", false});
    parts.push_back({"Cover", makeCover(), "Blanket", true});
    for (const Part& p : parts) {
        SceneObject o;
        if (!toObject(p.name, p.mesh, p.material, p.textured, o)) return false;
        s.objects.push_back(std::move(o));
    }
    return writeBytes(dir + "/bed29.3ds", writeScene(s));
}

bool writeBanana(const std::string& dir) {
    Spine sp;
    // Centre the fruit, stem included, on its own origin so that it spins in place.
    Mesh peel = makePeel(sp), stem = makeStem(sp);
    V3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const Mesh* m : {&peel, &stem}) {
        for (const V3& p : m->pos) {
            lo = V3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = V3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    V3 shift = (lo + hi) * -0.5;
    for (Mesh* m : {&peel, &stem})
        for (V3& p : m->pos) p = p + shift;

    Scene s;
    s.keyframer = true;
    s.materials.push_back(material("Banana Peel", 236, 200, 60, "peel.bmp", true));
    s.materials.push_back(material("Banana Stem", 92, 84, 38, "stem.bmp", false));
    SceneObject po, so;
    if (!toObject("Banana", peel, "Banana Peel", true, po) || !toObject("Stem", stem, "Banana Stem", true, so))
        return false;
    s.objects.push_back(std::move(po));
    s.objects.push_back(std::move(so));
    return writeBytes(dir + "/Banana.3ds", writeScene(s));
}

bool writeImage(const std::string& dir, const char* name, const Image& img) {
    return writeBmp24(dir + "/" + name, img.w, img.h, img.rgb);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = writeBed(dir) && writeBanana(dir) && writeImage(dir, "bedwood.bmp", makeWoodImage()) &&
              writeImage(dir, "blanket.bmp", makeBlanketImage()) && writeImage(dir, "peel.bmp", makePeelImage()) &&
              writeImage(dir, "stem.bmp", makeStemImage());
    if (!ok) {
        std::fprintf(stderr, "make-samples: could not write the samples into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
