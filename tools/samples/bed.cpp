// SPDX-License-Identifier: MIT
// The bed: frame, four legs, headboard, mattress, pillow and a cover draped over the
// mattress, drawn by the viewer scaled by 4 at (1.5, 6, 0); its wood and blanket bitmaps.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sample_models.h"
#include "sample_scene.h"

namespace samples {

namespace {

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

}  // namespace

bool writeBed(const std::string& dir) {
    Scene s;
    s.keyframer = headerOnlyKeyframer();
    s.materials.push_back({"Bed Wood", {150, 96, 52}, "bedwood.bmp", true});
    s.materials.push_back({"Blanket", {168, 34, 38}, "blanket.bmp", false});
    s.materials.push_back({"Mattress", {236, 226, 204}, "", true});
    s.materials.push_back({"Pillow", {250, 250, 244}, "", false});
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
    return writeBytes(dir + "/bed29.3ds", writeScene(s)) && writeImage(dir, "bedwood.bmp", makeWoodImage()) &&
           writeImage(dir, "blanket.bmp", makeBlanketImage());
}

}  // namespace samples
