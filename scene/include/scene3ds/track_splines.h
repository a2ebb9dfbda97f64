// SPDX-License-Identifier: MIT
// The value of a keyframer track at a frame. Between two keys the track follows a
// Kochanek-Bartels (tension, continuity, bias) Hermite spline, its time eased by the first
// key's ease-from and the second key's ease-to; before the first key it holds the first value,
// after the last the last one, unless the track repeats or loops. Rotation keys turn
// relative to the key before them and are accumulated first; between two keys the rotation
// is the earlier key's followed by a spline of turns (quaternion logarithms) from none to the
// later key's own turn, so a key of more than half a turn keeps its direction and its size.
#pragma once

#include <cstdint>

#include "import3ds/keyframer.h"
#include "scene3ds/scene_math.h"

// A key's incoming and outgoing tangents, and for rotations its own turn (a quaternion's
// log). They depend on the track alone, so they are made once per track.
struct KeyTangents {
    float in[3];
    float out[3];
    float turn[3];
};

// The tangents of every key of a track of `components` (1 to 3) floats, into out (one per key).
void trackTangents(const import3ds::Track& track, int components, KeyTangents* out);

// `components` floats of the track at `frame` into out; out is left as it is when the track
// has no keys.
void trackValue(const import3ds::Track& track, const KeyTangents* tangents, float frame, int components, float* out);
// The same without tangents made beforehand (they are made for the two keys around `frame`).
void trackValue(const import3ds::Track& track, float frame, int components, float* out);

// The absolute rotation at each key: key k's turn applied after the rotations before it.
// `angleSign` is +1 or -1: which way a key's angle turns about its axis.
void accumulateRotations(const import3ds::Track& track, float angleSign, Quat* out);
// The tangents of every rotation key, over the keys' turns.
void rotationTangents(const import3ds::Track& track, float angleSign, KeyTangents* out);

// The rotation at `frame` from the accumulated key rotations and their tangents (the
// identity without keys).
Quat trackRotation(const import3ds::Track& track, const Quat* accumulated, const KeyTangents* tangents, float frame);
