// SPDX-License-Identifier: MIT
// The banana: a peel swept along a bent spine and its stem, drawn by the viewer scaled by
// 0.1 near the origin; its peel and stem bitmaps.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sample_models.h"
#include "sample_scene.h"

namespace samples {

namespace {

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

}  // namespace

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
    s.keyframer = headerOnlyKeyframer();
    s.materials.push_back({"Banana Peel", {236, 200, 60}, "peel.bmp", true});
    s.materials.push_back({"Banana Stem", {92, 84, 38}, "stem.bmp", false});
    SceneObject po, so;
    if (!toObject("Banana", peel, "Banana Peel", true, po) || !toObject("Stem", stem, "Banana Stem", true, so))
        return false;
    s.objects.push_back(std::move(po));
    s.objects.push_back(std::move(so));
    return writeBytes(dir + "/Banana.3ds", writeScene(s)) && writeImage(dir, "peel.bmp", makePeelImage()) &&
           writeImage(dir, "stem.bmp", makeStemImage());
}

}  // namespace samples
