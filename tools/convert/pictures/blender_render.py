# SPDX-License-Identifier: MIT
# Blender (background mode) draws a converted GLB: imported with Blender's own glTF reader,
# framed from a three-quarter view above like 3ds-snapshot's pictures, rendered by Cycles
# on the CPU with a transparent background.
# Usage: blender -b --factory-startup --python blender_render.py -- IN.glb OUT.png SIZE
import math
import sys

import bpy
import numpy
from mathutils import Vector

# Debian's Blender 3.4 glTF reader still names numpy.bool, which numpy 1.24 removed.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

glb, out, size = sys.argv[sys.argv.index("--") + 1:][:3]
size = int(size)

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=glb)
scene = bpy.context.scene

points = []
for obj in scene.objects:
    if obj.type == "MESH":
        points += [obj.matrix_world @ Vector(corner) for corner in obj.bound_box]
low = Vector((min(p.x for p in points), min(p.y for p in points), min(p.z for p in points)))
high = Vector((max(p.x for p in points), max(p.y for p in points), max(p.z for p in points)))
centre = (low + high) / 2
radius = max((p - centre).length for p in points) or 1.0

# Blender stands on z: the GLB's y up comes back as z up. A view from 30 degrees above,
# turned 35 degrees, at the distance that fits the bounding sphere in a 40 degree view.
fov = math.radians(40)
distance = radius / math.sin(fov / 2) * 1.05
yaw, pitch = math.radians(-35), math.radians(30)
direction = Vector((math.sin(yaw) * math.cos(pitch), -math.cos(yaw) * math.cos(pitch), math.sin(pitch)))
camera_data = bpy.data.cameras.new("view")
camera_data.angle = fov
camera_data.clip_start = radius * 0.01
camera_data.clip_end = radius * 100
camera = bpy.data.objects.new("view", camera_data)
scene.collection.objects.link(camera)
camera.location = centre + direction * distance
camera.rotation_euler = (centre - camera.location).to_track_quat("-Z", "Y").to_euler()
scene.camera = camera

# A white key light from above right of the camera and a weaker fill from the lower left.
for name, energy, offset in (("key", 3.0, Vector((0.6, 0.0, 0.8))), ("fill", 1.0, Vector((-0.7, 0.0, -0.3)))):
    light_data = bpy.data.lights.new(name, "SUN")
    light_data.energy = energy
    light = bpy.data.objects.new(name, light_data)
    scene.collection.objects.link(light)
    light.location = camera.location
    light.rotation_euler = (-(direction + camera.matrix_world.to_3x3() @ offset)).to_track_quat("-Z", "Y").to_euler()

world = bpy.data.worlds.new("world")
world.use_nodes = True
world.node_tree.nodes["Background"].inputs[0].default_value = (0.25, 0.25, 0.25, 1)
scene.world = world
scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = 32
scene.cycles.use_denoising = False
scene.render.film_transparent = True
scene.render.resolution_x = size
scene.render.resolution_y = size
scene.render.image_settings.file_format = "PNG"
scene.render.image_settings.color_mode = "RGBA"
scene.render.filepath = out
bpy.ops.render.render(write_still=True)
