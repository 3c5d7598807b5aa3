#!/usr/bin/env python3
"""Writes every walkable place of the shop's catalogue (assets/scenes/<name>.json
and its height map assets/terrain/<name>.png) from the descriptions below, and
assets/scenes/Hall.json, the short stop that leads back to the start scene.

Each place is a small description on the shared templates of
tools/environment_kit.py: its ground, forest, palette, sky, water, clouds, fire
and props. Run this after changing one."""

import math
import random

from environment_kit import (BOX, CONE, CYLINDER, SPHERE, Forest, Ground, Place, basin, build, collider_of, fire, node,
                             prop, slope, valley, write_scene)
from scene_kit import box_collider, mesh_renderer, rect, text


def autumn_landmarks(heights):
    """A few trees and stones near the start point, drawn as meshes of their own, with colliders that gaze rays meet."""
    parts = []
    for i, (x, z, crown) in enumerate([(-7, 9, "#D98B26"), (8, 11, "#C0501E"), (-12, -3, "#E3B23C")]):
        parts.append(node("Tree%d" % (i + 1), [], [
            node("Trunk", [mesh_renderer(CYLINDER, "#5D4037"), {"type": "CapsuleCollider", "fields": {"radius": 0.5,
                                                                                              "height": 2}}],
                 position=[0, 1.5, 0], scale=[0.4, 1.5, 0.4]),
            node("Crown", [mesh_renderer(SPHERE, crown)], position=[0, 4.2, 0], scale=[3.4, 3.0, 3.4]),
        ], position=[x, 0, z]))
    for i, (x, z, s) in enumerate([(4, 6, 0.9), (-3, 14, 1.3), (11, -2, 0.7)]):
        parts.append(node("Stone%d" % (i + 1), [mesh_renderer(SPHERE, "#8D8478"), box_collider((1, 1, 1))],
                          position=[x, s * 0.3, z], scale=[s * 1.4, s * 0.8, s]))
    return [node("Landmarks", [], parts)]


def stones(heights, seed, count, area, color="#8D8478"):
    """Boulders half sunk into the ground, scattered in `area` (x0, x1, z0, z1)."""
    rng = random.Random(seed)
    parts = []
    while len(parts) < count:
        x, z = round(rng.uniform(area[0], area[1]), 1), round(rng.uniform(area[2], area[3]), 1)
        s = round(rng.uniform(0.6, 1.5), 2)
        # Not in the player's way at the start point, nor in front of the sign.
        if abs(x) < 6 and -12 < z < 6:
            continue
        i = len(parts)
        parts.append(prop("Stone%d" % (i + 1), x, z, [("Rock", SPHERE, color, (0, s * 0.25, 0),
                                                       (s * 1.4, s * 0.8, s))], heights, footprint=s * 0.5,
                          solid=True))
    return node("Stones", [], parts)


def boat():
    """A rowing boat at anchor on the lake, rocking a little where it lies
    (CameraShake sways any object about its start point), so it never leaves the water.
    It casts no shadow: a caster that moves would have the sun's shadow map drawn anew
    every frame for all the still ones."""
    return node("Boat", [{"type": "CameraShake", "fields": {"bigRadius": 0.12, "bigSpeed": 0.2,
                                                            "smallRadius": 0.03, "smallSpeed": 0.7}}], [
        node("Hull", [mesh_renderer(BOX, "#6D4C41", shadows=False), box_collider((1, 1, 1))],
             position=[0, 0.15, 0], scale=[1.4, 0.5, 3.6]),
        node("Seat", [mesh_renderer(BOX, "#8D6E63", shadows=False)], position=[0, 0.45, 0],
             scale=[1.3, 0.1, 0.4]),
    ], position=[4, -0.75, 30], rotation=[0, 20, 0])


def lake_props(heights):
    jetty = [("Deck", BOX, "#7B5B3A", (0, 0.55, 0), (2.2, 0.2, 9))]
    jetty += [("Post%d" % i, CYLINDER, "#5D4037", (sx, 0.0, pz), (0.25, 1.2, 0.25))
              for i, (sx, pz) in enumerate([(-1, -3.5), (1, -3.5), (-1, 3.5), (1, 3.5)])]
    return [prop("Jetty", 4, 17, jetty, heights, footprint=0.3, solid=True),
            boat(),
            stones(heights, 21, 8, (-30, 30, -30, 8))]


def fence(heights, name, x, z0, z1, step=4):
    posts = []
    z = z0
    i = 0
    while z <= z1:
        posts.append(prop("Post%d" % (i + 1), x, z, [("Pole", CYLINDER, "#6D4C41", (0, 0.6, 0), (0.18, 0.6, 0.18)),
                                                      ("Rail", BOX, "#8D6E63", (0, 0.9, step / 2), (0.1, 0.12, step))],
                          heights, footprint=0.1, solid=True))
        z += step
        i += 1
    return node(name, [], posts)


def valley_props(heights):
    cairns = []
    for i, (x, z) in enumerate([(-5, 16), (6, 30), (-4, 48)]):
        cairns.append(prop("Cairn%d" % (i + 1), x, z, [
            ("Base", SPHERE, "#7D7468", (0, 0.3, 0), (1.6, 0.7, 1.4)),
            ("Middle", SPHERE, "#9A9185", (0, 0.85, 0), (1.1, 0.55, 1.0)),
            ("Top", SPHERE, "#B3AA9E", (0, 1.25, 0), (0.6, 0.4, 0.6))], heights, footprint=0.7,
            collider=box_collider((1.6, 1.5, 1.4), (0, 0.7, 0))))
    return [fence(heights, "Fence", 9, 6, 54), node("Cairns", [], cairns), stones(heights, 31, 6, (-25, 25, -20, 20))]


def balloon():
    """A hot-air balloon hanging far over the hills, swaying on the wind (CameraShake);
    like the boat it casts no shadow, so that its sway leaves the shadow map alone."""
    return node("Balloon", [{"type": "CameraShake", "fields": {"bigRadius": 3.0, "bigSpeed": 0.15,
                                                               "smallRadius": 0.4, "smallSpeed": 0.8}}], [
        node("Envelope", [mesh_renderer(SPHERE, "#C62828", shadows=False)], position=[0, 6, 0],
             scale=[9, 10, 9]),
        node("Band", [mesh_renderer(CYLINDER, "#FFD54F", shadows=False)], position=[0, 5, 0],
             scale=[9.1, 1.2, 9.1]),
        node("Basket", [mesh_renderer(BOX, "#6D4C41", shadows=False)], position=[0, -0.5, 0],
             scale=[2, 1.4, 2]),
    ], position=[25, 34, 70])


def hills_props(heights):
    bales = [prop("Bale%d" % (i + 1), x, z, [("Roll", CYLINDER, "#D4B05A", (0, 0.75, 0), (1.5, 0.9, 1.5))],
                  heights, footprint=0.7, solid=True)
             for i, (x, z) in enumerate([(7, 8), (9.5, 10), (-8, 12), (14, -4)])]
    tower = prop("Lookout", -14, 22, [
        ("Leg1", CYLINDER, "#5D4037", (-1.2, 2.5, -1.2), (0.3, 2.5, 0.3)),
        ("Leg2", CYLINDER, "#5D4037", (1.2, 2.5, -1.2), (0.3, 2.5, 0.3)),
        ("Leg3", CYLINDER, "#5D4037", (-1.2, 2.5, 1.2), (0.3, 2.5, 0.3)),
        ("Leg4", CYLINDER, "#5D4037", (1.2, 2.5, 1.2), (0.3, 2.5, 0.3)),
        ("Floor", BOX, "#8D6E63", (0, 5.1, 0), (3.2, 0.25, 3.2)),
        ("Roof", CONE, "#8E2B1B", (0, 6.8, 0), (4, 1.6, 4))], heights, footprint=1.3,
        collider=box_collider((3, 5, 3), (0, 2.5, 0)))
    return [node("Bales", [], bales), tower, balloon()]


def path_props(heights):
    slabs = []
    rng = random.Random(5)
    for i in range(26):
        z = -2 + i * 3.2
        x = round(3 * math.sin(z / 14), 2)
        slabs.append(prop("Slab%d" % (i + 1), x + round(rng.uniform(-0.3, 0.3), 2), round(z, 1),
                          [("Top", CYLINDER, "#9E9283", (0, 0.02, 0), (1.6, 0.06, 1.3))], heights, footprint=0.6))
    lanterns = []
    for i, z in enumerate([8, 24, 40, 56, 72]):
        x = round(3 * math.sin(z / 14), 2) + (2.2 if i % 2 == 0 else -2.2)
        lanterns.append(node("Lantern%d" % (i + 1), [], [
            node("Pole", [mesh_renderer(CYLINDER, "#3E2723"), collider_of(CYLINDER, (0.12, 1.1, 0.12))],
                 position=[0, 1.1, 0], scale=[0.12, 1.1, 0.12]),
            node("Lamp", [mesh_renderer(BOX, "#FFCC66", shadows=False)], position=[0, 2.35, 0], scale=[0.35, 0.45, 0.35]),
            node("FireLight", [{"type": "Light", "fields": {"type": 1, "color": "#FFB347", "intensity": 1.0,
                                                            "range": 8}},
                               {"type": "FireLightControl", "fields": {"minIntensity": 0.8, "maxIntensity": 1.4}}],
                 position=[0, 2.4, 0]),
        ], position=[x, round(heights.lowest(x, z, 0.2), 3), z]))
    return [node("Path", [], slabs), node("Lanterns", [], lanterns)]


def wall_segment(heights, name, x, z, length, yaw, height=6):
    return prop(name, x, z, [
        ("Wall", BOX, "#8C8A83", (0, height / 2 - 1, 0), (length, height + 2, 1.6)),
        *[("Merlon%d" % i, BOX, "#7E7C75", (-length / 2 + 0.6 + i * 1.6, height + 0.5, 0), (0.9, 1.0, 1.7))
          for i in range(int(length / 1.6))]], heights, footprint=0.8, yaw=yaw,
        collider=box_collider((length, height + 2, 1.6), (0, height / 2 - 1, 0)))


def tower(heights, name, x, z, radius=2.6, height=10, roof="#5B3A29"):
    return prop(name, x, z, [
        ("Body", CYLINDER, "#908E86", (0, height / 2 - 1, 0), (radius * 2, height / 2 + 1, radius * 2)),
        ("Roof", CONE, roof, (0, height + 1.8, 0), (radius * 2.4, 3.6, radius * 2.4))], heights,
        footprint=radius, solid=("Body",))


def torch(heights, name, x, z):
    return node(name, [], [
        node("Pole", [mesh_renderer(CYLINDER, "#3E2723"), collider_of(CYLINDER, (0.15, 1.0, 0.15))],
             position=[0, 1.0, 0], scale=[0.15, 1.0, 0.15]),
        node("Flame", [mesh_renderer(CONE, "#FFB13B", shadows=False)], position=[0, 2.2, 0], scale=[0.35, 0.5, 0.35]),
        node("FireLight", [{"type": "Light", "fields": {"type": 1, "color": "#FF9A3C", "intensity": 1.5,
                                                        "range": 10}},
                           {"type": "FireLightControl", "fields": {"minIntensity": 1.5, "maxIntensity": 2.5}}],
             position=[0, 2.6, 0]),
    ], position=[x, round(heights.lowest(x, z, 0.2), 3), z])


def castle_props(heights):
    # A square curtain wall ahead of the start point, its gate facing the clearing.
    cz, half = 44, 18
    walls = [wall_segment(heights, "WallWest", -half, cz, 2 * half, 90),
             wall_segment(heights, "WallEast", half, cz, 2 * half, 90),
             wall_segment(heights, "WallNorth", 0, cz + half, 2 * half, 0),
             wall_segment(heights, "WallSouthLeft", -11, cz - half, 14, 0),
             wall_segment(heights, "WallSouthRight", 11, cz - half, 14, 0)]
    towers = [tower(heights, "Tower%d" % (i + 1), x, z) for i, (x, z) in
              enumerate([(-half, cz - half), (half, cz - half), (-half, cz + half), (half, cz + half)])]
    gate = [tower(heights, "GateLeft", -4.5, cz - half, radius=1.8, height=8, roof="#6D3B2A"),
            tower(heights, "GateRight", 4.5, cz - half, radius=1.8, height=8, roof="#6D3B2A")]
    torches = [torch(heights, "Torch%d" % (i + 1), x, cz - half - 3) for i, x in enumerate((-3, 3))]
    return [node("Castle", [], walls + towers + gate), node("Torches", [], torches),
            stones(heights, 41, 6, (-25, 25, -25, 12), "#7F7B72")]


def keep_props(heights):
    keep = prop("Keep", 0, 34, [
        ("Body", BOX, "#6F6A62", (0, 6, 0), (11, 14, 11)),
        *[("Merlon%d" % i, BOX, "#625E57", (x, 13.6, z), (1.2, 1.2, 1.2))
          for i, (x, z) in enumerate([(-5, -5), (-2.5, -5), (0, -5), (2.5, -5), (5, -5), (-5, 5), (-2.5, 5),
                                      (0, 5), (2.5, 5), (5, 5), (-5, -2.5), (-5, 0), (-5, 2.5), (5, -2.5),
                                      (5, 0), (5, 2.5)])],
        ("Door", BOX, "#3E2723", (0, 1.4, -5.55), (2.2, 3.2, 0.2)),
        ("Window1", BOX, "#FFB74D", (-2.5, 7, -5.55), (0.8, 1.4, 0.1)),
        ("Window2", BOX, "#FFB74D", (2.5, 7, -5.55), (0.8, 1.4, 0.1))], heights, footprint=5,
        collider=box_collider((11, 14, 11), (0, 6, 0)))
    hut = prop("Hut", -14, 18, [
        ("Walls", BOX, "#8D6E63", (0, 1.3, 0), (4, 3, 3.4)),
        ("Roof", CONE, "#4E342E", (0, 3.6, 0), (5.6, 2.2, 5.0))], heights, footprint=1.8, yaw=25,
        collider=box_collider((4, 3, 3.4), (0, 1.3, 0)))
    return [keep, hut, fire("Bonfire", 3, 9, heights, light_range=16),
            stones(heights, 51, 6, (-25, 25, -20, 20), "#6E6A62")]


def bay_props(heights):
    hut = prop("BeachHut", -12, 14, [
        ("Floor", BOX, "#A1887F", (0, 1.0, 0), (4, 0.2, 4)),
        *[("Stilt%d" % i, CYLINDER, "#6D4C41", (sx, 0.5, sz), (0.2, 0.6, 0.2))
          for i, (sx, sz) in enumerate([(-1.8, -1.8), (1.8, -1.8), (-1.8, 1.8), (1.8, 1.8)])],
        ("Walls", BOX, "#D7B98E", (0, 2.2, 0), (3.6, 2.2, 3.6)),
        ("Roof", CONE, "#9C7A3C", (0, 4.3, 0), (5.4, 2.0, 5.4))], heights, footprint=2,
        collider=box_collider((4, 4, 4), (0, 2, 0)))
    umbrella = prop("Umbrella", 6, 12, [
        ("Pole", CYLINDER, "#EEEEEE", (0, 1.4, 0), (0.1, 1.4, 0.1)),
        ("Canopy", CONE, "#E53935", (0, 3.0, 0), (3.2, 0.6, 3.2))], heights, footprint=0.2, solid=("Pole",))
    return [hut, umbrella, stones(heights, 61, 7, (-30, 30, -25, 15), "#A59882")]


def meadow_props(heights):
    bench = prop("Bench", 4, 7, [
        ("Seat", BOX, "#8D6E63", (0, 0.5, 0), (2.2, 0.12, 0.6)),
        ("Back", BOX, "#8D6E63", (0, 0.95, 0.28), (2.2, 0.5, 0.08)),
        ("LegL", BOX, "#5D4037", (-0.95, 0.22, 0), (0.12, 0.45, 0.55)),
        ("LegR", BOX, "#5D4037", (0.95, 0.22, 0), (0.12, 0.45, 0.55))], heights, footprint=0.5, yaw=-20,
        collider=box_collider((2.2, 1.2, 0.6), (0, 0.6, 0)))
    flowers = []
    rng = random.Random(71)
    for i in range(30):
        x, z = round(rng.uniform(-14, 14), 1), round(rng.uniform(-2, 16), 1)
        if abs(x) < 2.5 and z < 4:
            continue
        color = rng.choice(["#F06292", "#FFF176", "#BA68C8", "#FFFFFF"])
        flowers.append(prop("Flower%d" % (i + 1), x, z, [
            ("Stem", CYLINDER, "#558B2F", (0, 0.2, 0), (0.05, 0.2, 0.05)),
            ("Bloom", SPHERE, color, (0, 0.45, 0), (0.3, 0.22, 0.3))], heights, footprint=0.05))
    return [bench, node("Flowers", [], flowers), stones(heights, 81, 5, (-25, 25, -10, 25), "#9E9E9E")]


GREEN_GRASS = (("#5E7F34", 0.2, 0.5, 0.3, 3), ("#7A9A40", 0.15, 0.4, 0.25, 2))
DUNE_GRASS = (("#9C8A48", 0.25, 0.6, 0.2, 0.8), ("#7F9040", 0.2, 0.45, 0.25, 0.6))


# The bay's sea reaches the horizon: its surface spreads well past any far clipping distance.
SEA = 12000


def path_clearance():
    return tuple((round(3 * math.sin(z / 14), 2), z, 4.5) for z in range(0, 90, 3))


PLACES = [
    Place("AutumnDemo1", "Autumn", Ground(seed=11), Forest(["#C0501E", "#D98B26", "#E3B23C", "#8E2B1B"]),
          sky="#E8CFA8", fog="#D9C8B0", fog_density=0.012, ambient="#6B5A4A", sun_color="#FFD9A8",
          props=autumn_landmarks,
          gaze_zones=(("DeepForest", (0, 6, -75), (140, 12, 8), 180),),
          cap_zones=(("Thicket", (-60, 4, 40), (30, 10, 30), 120),)),
    Place("AutumnDemo2", "Lake", Ground(seed=23, shapes=(basin(12, 34, 34, 0.5),), edge_rise=0.3, clearing=14,
                                        color="#8F7A3E", steep_color="#6E6450"),
          Forest(["#D98B26", "#E8A33D", "#B5541C", "#F0C24B"], count=230, seed=2),
          sky="#DCE6EC", fog="#C9D3D6", fog_density=0.009, ambient="#5E6468", sun_color="#FFE6C0",
          sun_rotation=(30, -20, 0), water=(-0.6, (12, 36), (110, 100), "#4F7E92"), clouds=(16, 45, 1.2, 0.4),
          props=lake_props, board="#2E4A55", accent="#B5541C",
          gaze_zones=(("OverTheLake", (0, 4, 60), (80, 10, 40), 450),
                      ("ForestBehind", (0, 6, -70), (140, 12, 8), 160)),
          cap_zones=(("Shore", (30, 4, 30), (20, 10, 20), 150),)),
    Place("AutumnDemo3", "Valley", Ground(seed=37, height=26, shapes=(valley(40, 0.35),), edge_rise=0.35,
                                          color="#7E5A2C", steep_color="#5E5040"),
          Forest(["#A8321E", "#C4471F", "#7E2418", "#D86A2A"], count=300, seed=3),
          sky="#EAC9A4", fog="#D7B99A", fog_density=0.01, ambient="#5F4A3C", sun_color="#FFCF99",
          sun_rotation=(28, -60, 0), sun_speed=(0, 1.5), props=valley_props, board="#4A2A20", accent="#C4471F",
          gaze_zones=(("ValleyEnd", (0, 6, 90), (60, 14, 8), 400),),
          cap_zones=(("Slopes", (45, 6, 0), (20, 14, 60), 140),)),
    Place("AutumnDemo4", "Hills", Ground(seed=41, height=30, frequency=0.018, edge_rise=0.4,
                                         color="#9A8240", steep_color="#73664C"),
          Forest(["#E3B23C", "#F2CF5B", "#C98A2A", "#A86A22"], count=150, seed=4),
          sky="#F2DDB5", fog="#E6D2AA", fog_density=0.008, ambient="#6E6048", sun_color="#FFE2B0",
          sun_rotation=(40, -30, 0), props=hills_props, board="#5A4A24", accent="#C98A2A",
          clouds=(8, 50, 0.8, 0.2),
          gaze_zones=(("HillTops", (0, 12, 95), (160, 20, 8), 420),),
          cap_zones=(("Hollow", (-40, 4, -30), (26, 10, 26), 130),)),
    Place("AutumnDemo5", "Path", Ground(seed=53, edge_rise=0.2, color="#7C5A33", steep_color="#5B4A3A"),
          Forest(["#B8501E", "#D67D27", "#8E2B1B", "#6E7A2A"], count=380, seed=5, keep_clear=path_clearance()),
          sky="#D9C2A0", fog="#C7B193", fog_density=0.016, ambient="#55483C", sun_color="#FFD09A",
          sun_rotation=(25, -50, 0), props=path_props, board="#3B2A1E", accent="#D67D27", far=300,
          gaze_zones=(("PathAhead", (0, 4, 70), (12, 8, 6), 300),),
          cap_zones=(("DeepWood", (-35, 4, 30), (30, 10, 40), 100),)),
    Place("MedievalEnv1", "Castle", Ground(seed=61, color="#6B7F4A", steep_color="#6A6558", edge_rise=0.3),
          Forest(["#2F5E2E", "#3F6F35", "#27502A", "#4D7A3A"], count=140, seed=6, keep_clear=((0, 44, 30),),
                 trunk="#4A3B2E", grass=GREEN_GRASS),
          sky="#C7D2DA", fog="#B8C4CC", fog_density=0.009, ambient="#56606A", sun_color="#FFF4E0",
          sun_rotation=(45, -35, 0), props=castle_props, board="#3C4650", accent="#7A2E2E",
          clouds=(10, 50, 0.6, 0.6),
          gaze_zones=(("Battlements", (0, 8, 62), (40, 16, 6), 350),),
          cap_zones=(("Courtyard", (0, 4, 44), (30, 10, 30), 120),)),
    Place("MedievalEnv4", "Old Keep", Ground(seed=67, color="#55603C", steep_color="#56524A", edge_rise=0.3),
          Forest(["#1F3D24", "#2C4A2A", "#3A5530", "#24422C"], count=200, seed=7, keep_clear=((0, 34, 14),),
                 trunk="#3B2F25", cone_scale=(2.2, 5.0, 2.2), crown_height=4.2, grass=GREEN_GRASS),
          sky="#E2A878", fog="#B98A6E", fog_density=0.013, ambient="#4A3A3A", sun_color="#FFB070",
          sun_rotation=(12, -25, 0), sun_intensity=0.8, props=keep_props, board="#3A2B26", accent="#B0452A",
          gaze_zones=(("KeepWall", (0, 7, 28), (12, 14, 2), 250),),
          cap_zones=(("ByTheFire", (3, 3, 9), (10, 6, 10), 90),)),
    Place("TropicalNature1", "Bay", Ground(seed=71, shapes=(slope((0, 1), 18, 0.55),), edge_rise=0.15,
                                           color="#C2A670", steep_color="#9E8660", height=16),
          Forest(["#3E8E2F", "#4FA33A", "#2E7D32", "#66A83A"], count=240, seed=8, trunk="#8D6E4A",
                 trunk_scale=(0.25, 3.2, 0.25), cone_scale=(4.4, 1.4, 4.4), sphere_scale=(4.8, 1.2, 4.8),
                 crown_height=6.6, grass=DUNE_GRASS),
          sky="#A8DCF2", fog="#C4E8F4", fog_density=0.006, ambient="#6A8290", sun_color="#FFF8E8",
          sun_rotation=(55, -30, 0), sun_intensity=0.95, water=(-1.0, (0, 95), (SEA, SEA), "#2790A6"),
          clouds=(14, 48, 1.5, 0.3), props=bay_props, board="#1F5F6B", accent="#E57A3A", far=450,
          gaze_zones=(("OpenSea", (0, 4, 80), (120, 10, 30), 500),),
          cap_zones=(("PalmGrove", (-40, 4, -20), (30, 10, 30), 140),)),
    Place("QnQ", "Quiet", Ground(seed=83, frequency=0.01, edge_rise=0.2, color="#7FA050", steep_color="#6F7A58",
                                 shapes=(basin(-24, 22, 12, 0.25),)),
          Forest(["#E8A0C0", "#F4F0E8", "#9CCC65", "#F8BBD0"], count=180, seed=9, keep_clear=((-24, 22, 16),),
                 grass=GREEN_GRASS),
          sky="#D6ECF5", fog="#CFE3EA", fog_density=0.008, ambient="#66707A", sun_color="#FFFBEF",
          sun_rotation=(50, -45, 0), sun_speed=(0, 0.8), water=(-0.6, (-24, 22), (26, 26), "#6FA8C0"),
          clouds=(9, 45, 0.7, 0.5), props=meadow_props, board="#4A6B50", accent="#C2185B",
          gaze_zones=(("Pond", (-24, 2, 22), (22, 4, 22), 300),),
          cap_zones=(("Orchard", (35, 4, 35), (26, 10, 26), 120),)),
]


def hall():
    return {"nodes": [
        node("Main Camera", [{"type": "Camera", "fields": {"clearFlags": 1, "backgroundColor": "#1E2A38"}}],
             tag="MainCamera"),
        node("HallSceneManager", [{"type": "HallSceneManager", "fields": {}}]),
        # Flat or in the viewer as the settings say, as the places it stands between.
        node("VRMode", [{"type": "PlaceVRMode", "fields": {}}]),
        node("Canvas", [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay"}}],
             [node("Text", [rect((0, 0), (600, 80), (0.5, 0.5)), text("Solvane", 40)])]),
    ]}


if __name__ == "__main__":
    for place in PLACES:
        build(place)
    write_scene("Hall", hall())
