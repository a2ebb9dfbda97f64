// SPDX-License-Identifier: MIT
#include "scene3ds/track_splines.h"

#include <cmath>

using namespace import3ds;

namespace {

// The frame within the track's keys: a repeating or looping track wraps past its last key.
float trackFrame(const Track& track, float frame) {
    const float first = static_cast<float>(track.keys[0].frame);
    const float last = static_cast<float>(track.keys[track.keyCount - 1].frame);
    if ((track.flags & TRACK_REPEAT_MASK) >= 2 && last > first && frame > last)
        return first + std::fmod(frame - first, last - first);
    return frame;
}

// The segment [k, k+1] holding `frame` and the parameter within it, or false when the frame
// lies at or before the first key (k = 0) or at or after the last (k = last).
bool findSegment(const Track& track, float frame, int32_t& k, float& t) {
    const int32_t n = track.keyCount;
    if (frame <= static_cast<float>(track.keys[0].frame)) {
        k = 0;
        return false;
    }
    if (frame >= static_cast<float>(track.keys[n - 1].frame)) {
        k = n - 1;
        return false;
    }
    int32_t lo = 0, hi = n - 1;  // keys[lo].frame < frame < keys[hi].frame
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (static_cast<float>(track.keys[mid].frame) <= frame) lo = mid;
        else hi = mid;
    }
    const float f0 = static_cast<float>(track.keys[lo].frame), f1 = static_cast<float>(track.keys[hi].frame);
    k = lo;
    t = f1 > f0 ? (frame - f0) / (f1 - f0) : 0.0f;
    return true;
}

// Ease: the first key's ease-from (a) and the next key's ease-to (b) slow the start and the
// end of the segment; a + b above 1 is scaled down to 1.
float ease(float t, float a, float b) {
    const float sum = a + b;
    if (!(sum > 0)) return t;
    if (sum > 1) {
        a /= sum;
        b /= sum;
    }
    const float k = 1.0f / (2.0f - a - b);
    if (t < a) return k / a * t * t;
    if (t < 1.0f - b) return k * (2.0f * t - a);
    const float u = 1.0f - t;
    return 1.0f - k / b * u * u;
}

struct Tcb {
    float inA, inB, outA, outB;  // weights of the previous and next differences
};

// The Kochanek-Bartels weights of key k, with the adjustment for unequal spacing of frames.
Tcb weights(const Track& track, int32_t k) {
    const Key& key = track.keys[k];
    const float t = key.tension, c = key.continuity, b = key.bias;
    Tcb w{(1 - t) * (1 - c) * (1 + b) / 2, (1 - t) * (1 + c) * (1 - b) / 2, (1 - t) * (1 + c) * (1 + b) / 2,
          (1 - t) * (1 - c) * (1 - b) / 2};
    const float before = static_cast<float>(key.frame - track.keys[k - 1].frame);
    const float after = static_cast<float>(track.keys[k + 1].frame - key.frame);
    if (before + after > 0) {
        const float in = 2 * before / (before + after), out = 2 * after / (before + after);
        w.inA *= in;
        w.inB *= in;
        w.outA *= out;
        w.outB *= out;
    }
    return w;
}

// Incoming and outgoing tangents of key k, for `n` components of difference vectors given by
// `diff(j, out)` = value(j + 1) - value(j). The end keys of an open track take the tangent
// that makes the spline's second derivative vanish there; a track of two keys is a line.
template <typename Diff>
void tangents(const Track& track, int32_t k, int n, Diff diff, float* in, float* out) {
    const int32_t last = track.keyCount - 1;
    float g1[3] = {}, g3[3] = {};
    if (k > 0 && k < last) {
        diff(k - 1, g1);
        diff(k, g3);
        const Tcb w = weights(track, k);
        for (int i = 0; i < n; ++i) {
            in[i] = w.inA * g1[i] + w.inB * g3[i];
            out[i] = w.outA * g1[i] + w.outB * g3[i];
        }
        return;
    }
    const float tension = 1 - track.keys[k].tension;
    float g[3] = {};
    diff(k == 0 ? 0 : last - 1, g);
    if (last == 1) {
        for (int i = 0; i < n; ++i) in[i] = out[i] = tension * g[i];
        return;
    }
    // The neighbour's tangent toward this end key.
    float nin[3], nout[3];
    tangents(track, k == 0 ? 1 : last - 1, n, diff, nin, nout);
    for (int i = 0; i < n; ++i) {
        const float v = tension * (1.5f * g[i] - 0.5f * (k == 0 ? nin[i] : nout[i]));
        in[i] = out[i] = v;
    }
}

}  // namespace

namespace {

// The Hermite curve of one segment at eased parameter s, from the tangents of its two keys.
void hermite(const float* p0, const float* p1, const float* out0, const float* in1, float s, int components,
             float* out) {
    const float s2 = s * s, s3 = s2 * s;
    const float h1 = 2 * s3 - 3 * s2 + 1, h2 = -2 * s3 + 3 * s2, h3 = s3 - 2 * s2 + s, h4 = s3 - s2;
    for (int i = 0; i < components; ++i) out[i] = h1 * p0[i] + h2 * p1[i] + h3 * out0[i] + h4 * in1[i];
}

}  // namespace

void trackTangents(const Track& track, int components, KeyTangents* out) {
    auto diff = [&](int32_t j, float* d) {
        for (int i = 0; i < components; ++i) d[i] = track.keys[j + 1].value[i] - track.keys[j].value[i];
    };
    for (int32_t k = 0; k < track.keyCount; ++k) {
        out[k] = KeyTangents{};
        if (track.keyCount > 1) tangents(track, k, components, diff, out[k].in, out[k].out);
    }
}

void trackValue(const Track& track, const KeyTangents* tangent, float frame, int components, float* out) {
    if (track.keyCount <= 0) return;
    int32_t k = 0;
    float t = 0;
    if (!findSegment(track, trackFrame(track, frame), k, t)) {
        for (int i = 0; i < components; ++i) out[i] = track.keys[k].value[i];
        return;
    }
    const float s = ease(t, track.keys[k].easeFrom, track.keys[k + 1].easeTo);
    hermite(track.keys[k].value, track.keys[k + 1].value, tangent[k].out, tangent[k + 1].in, s, components, out);
}

void trackValue(const Track& track, float frame, int components, float* out) {
    if (track.keyCount <= 0) return;
    int32_t k = 0;
    float t = 0;
    if (!findSegment(track, trackFrame(track, frame), k, t)) {
        for (int i = 0; i < components; ++i) out[i] = track.keys[k].value[i];
        return;
    }
    auto diff = [&](int32_t j, float* d) {
        for (int i = 0; i < components; ++i) d[i] = track.keys[j + 1].value[i] - track.keys[j].value[i];
    };
    float in0[3], out0[3], in1[3], out1[3];
    tangents(track, k, components, diff, in0, out0);
    tangents(track, k + 1, components, diff, in1, out1);
    const float s = ease(t, track.keys[k].easeFrom, track.keys[k + 1].easeTo);
    hermite(track.keys[k].value, track.keys[k + 1].value, out0, in1, s, components, out);
}

namespace {

// Key k's own turn as a quaternion's log: half its angle about its unit axis.
Vec3 turnLog(const Key& key, float angleSign) {
    const float x = key.value[1], y = key.value[2], z = key.value[3];
    const float len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 1e-20f) || !std::isfinite(len) || !std::isfinite(key.value[0])) return {0, 0, 0};
    const float half = 0.5f * angleSign * key.value[0] / len;
    return {x * half, y * half, z * half};
}

}  // namespace

void accumulateRotations(const Track& track, float angleSign, Quat* out) {
    Quat q{1, 0, 0, 0};
    for (int32_t k = 0; k < track.keyCount; ++k) {
        q = quatNormalize(quatMultiply(q, quatExp(turnLog(track.keys[k], angleSign))));
        out[k] = q;
    }
}

void rotationTangents(const Track& track, float angleSign, KeyTangents* out) {
    // Differences between keys are the turns of the later key (as logs), so a turn of more
    // than half a revolution is followed as stored instead of the short way round.
    auto diff = [&](int32_t j, float* d) {
        const Vec3 g = turnLog(track.keys[j + 1], angleSign);
        d[0] = g.x;
        d[1] = g.y;
        d[2] = g.z;
    };
    for (int32_t k = 0; k < track.keyCount; ++k) {
        out[k] = KeyTangents{};
        const Vec3 g = turnLog(track.keys[k], angleSign);
        out[k].turn[0] = g.x;
        out[k].turn[1] = g.y;
        out[k].turn[2] = g.z;
        if (track.keyCount > 1) tangents(track, k, 3, diff, out[k].in, out[k].out);
    }
}

Quat trackRotation(const Track& track, const Quat* accumulated, const KeyTangents* tangent, float frame) {
    if (track.keyCount <= 0) return {1, 0, 0, 0};
    int32_t k = 0;
    float t = 0;
    if (!findSegment(track, trackFrame(track, frame), k, t)) return accumulated[k];
    // A Hermite curve of turns from the earlier key, in its frame: 0 at the earlier key, the
    // later key's own turn at the later one, the spline's tangents in between.
    const float s = ease(t, track.keys[k].easeFrom, track.keys[k + 1].easeTo);
    const float zero[3] = {0, 0, 0};
    float turn[3];
    hermite(zero, tangent[k + 1].turn, tangent[k].out, tangent[k + 1].in, s, 3, turn);
    return quatNormalize(quatMultiply(accumulated[k], quatExp({turn[0], turn[1], turn[2]})));
}
