// SPDX-License-Identifier: MIT
#include "sample_geometry.h"

namespace samples {

namespace {

// Fans triangles from a new centre vertex to fresh copies of the ring's points. The copies let the
// cap carry its own texture coordinates, apart from those on the tube's side.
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
    // The modulo joins the last point to the first. No doubled seam is needed here, since the
    // planar mapping has no jump around the ring.
    for (uint32_t j = 0; j < n; ++j) m.tri(c, first + j, first + (j + 1) % n, outward);
}

}  // namespace

// Needs at least two rings of equal, nonzero size, with one centre and one u for each: the end
// caps take their direction and the apex its u from the neighbouring ring.
void addTube(Mesh& m, const Tube& t, double capUvScale) {
    const size_t ni = t.rings.size();
    const size_t nj = t.rings[0].size();
    std::vector<uint32_t> base(ni);
    for (size_t i = 0; i < ni; ++i) {
        const std::vector<V3>& ring = t.rings[i];
        // v follows the arc length around the ring.
        std::vector<double> arc(nj + 1, 0.0);
        // At j = nj the index wraps to the first point, so arc[nj] is the whole perimeter. A unit
        // square gives 0, 1, 2, 3, 4 and, with vScale 1, v = 0, 0.25, 0.5, 0.75, 1.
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
            // The apex u goes half a ring step past the end: with u[0] = 0.1 and u[1] = 0.2, the
            // start apex gets 0.05.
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

std::vector<V3> roundedRect(V3 centre, V3 e1, V3 e2, double a, double b, double r, int seg) {
    std::vector<V3> pts;
    const double cx[4] = {a - r, -(a - r), -(a - r), a - r};
    const double cy[4] = {b - r, b - r, -(b - r), -(b - r)};
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= seg; ++s) {
            // Corner k sweeps quarter turn k, so with seg = 4, k = 1 and s = 2 the angle is 135
            // degrees. seg must be at least 1, as it divides here.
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

}  // namespace samples
