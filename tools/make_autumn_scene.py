#!/usr/bin/env python3
"""Writes assets/scenes/AutumnDemo1.json, the first autumn environment, its
height map assets/terrain/AutumnDemo1.png, and assets/scenes/Hall.json, the
short stop that leads back to the start scene.

The ground and the forest come from fixed seeds, so running this again gives
the same scene. Run it after changing the layout."""

import json
import math
import os
import random
import struct
import zlib

from scene_kit import button, call, fill_rect, image, label, node, rect, ref, text

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "assets", "scenes")
TERRAIN_DIR = os.path.join(HERE, "..", "assets", "terrain")
HEIGHTMAP = "terrain/AutumnDemo1.png"  # under the assets folder

# Enum values as the scene files store them.
CONE, SPHERE, CYLINDER, BOX = 4, 1, 2, 0
DIRECTIONAL = 0
SOFT_SHADOWS = 2
EXPONENTIAL_FOG = 2

SIZE = 240  # terrain side, world units
CLEARING = 18  # no trees this close to the viewpoint
HEIGHT = 14  # of the highest hill above the lowest dip
RESOLUTION = 129  # height samples along each side


def perlin(seed):
    """2D gradient noise in 0..1 with a lattice shuffled from `seed`."""
    perm = list(range(256))
    random.Random(seed).shuffle(perm)
    perm += perm
    grads = [(1, 1), (-1, 1), (1, -1), (-1, -1), (1, 0), (-1, 0), (0, 1), (0, -1)]

    def fade(t):
        return t * t * t * (t * (t * 6 - 15) + 10)

    def noise(x, y):
        xi, yi = math.floor(x), math.floor(y)
        xf, yf = x - xi, y - yi
        xi, yi = xi & 255, yi & 255

        def dot(ix, iy, dx, dy):
            g = grads[perm[perm[ix] + iy] & 7]
            return g[0] * dx + g[1] * dy

        u, v = fade(xf), fade(yf)
        a = dot(xi, yi, xf, yf) + u * (dot(xi + 1, yi, xf - 1, yf) - dot(xi, yi, xf, yf))
        b = dot(xi, yi + 1, xf, yf - 1) + u * (dot(xi + 1, yi + 1, xf - 1, yf - 1) - dot(xi, yi + 1, xf, yf - 1))
        return 0.5 + 0.5 * (a + v * (b - a))

    return noise


def ground():
    """Rolling hills, rising towards the edges, around a level clearing at the
    viewpoint: rows along +z from the terrain's near edge, each 0..1."""
    noise = perlin(11)
    heights = []
    centre = SIZE / 2
    for iz in range(RESOLUTION):
        row = []
        for ix in range(RESOLUTION):
            x, z = SIZE * ix / (RESOLUTION - 1), SIZE * iz / (RESOLUTION - 1)
            v, amp, freq, total = 0.0, 1.0, 0.012, 0.0
            for _ in range(4):
                v += amp * noise(x * freq + 37.1, z * freq + 91.7)
                total += amp
                amp *= 0.5
                freq *= 2
            v /= total
            r = math.hypot(x - centre, z - centre)
            # Level inside the clearing, hills blending in beyond it, higher towards the edges.
            t = min(max((r - CLEARING) / (CLEARING * 1.5), 0.0), 1.0)
            blend = t * t * (3 - 2 * t)
            v = 0.5 + (v - 0.5 + 0.25 * min(r / centre, 1.0)) * blend
            row.append(v)
        heights.append(row)
    lo = min(min(r) for r in heights)
    hi = max(max(r) for r in heights)
    return [[(v - lo) / (hi - lo) for v in row] for row in heights]


def write_heightmap(heights, path):
    """A 16-bit grey PNG; image rows run top to bottom, so the far edge comes first."""
    raw = b"".join(b"\0" + b"".join(struct.pack(">H", round(v * 65535)) for v in row) for row in reversed(heights))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", RESOLUTION, RESOLUTION, 16, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def clearing_level(heights):
    """The height of the level clearing, in world units above the terrain's node."""
    mid = (RESOLUTION - 1) // 2
    return round(heights[mid][mid] * 65535) / 65535 * HEIGHT


def back_canvas():
    """A corner button that returns to the hub through the scene controller."""
    return node("Canvas", [
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 0}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                                            "matchWidthOrHeight": 0.5}},
        {"type": "GraphicRaycaster", "fields": {}},
    ], [
        node("Back", [rect((90, -45), (150, 56), (0, 1)), {"type": "Image", "fields": {"color": "#3E2723C0"}},
                      {"type": "Button", "fields": {"onClick": [
                          call("SceneController", "MainSceneController", "LoadScene", "Start")]}}],
             [node("Text", [rect((0, 0), (150, 56), (0.5, 0.5)), text("Back", 24)])]),
    ])


def sign():
    """A board standing in the clearing, a world-space canvas: the environment's
    name and a button back to the hub that the gaze presses."""
    return node("Sign", [
        {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "sortingOrder": 0}},
        {"type": "GraphicRaycaster", "fields": {}},
        rect((0, 0), (300, 160)),
    ], [
        node("Board", [fill_rect(), image("#30473A")]),
        label("Title", "Autumn", (0, 35), (280, 70), 56, "#FFF3E0"),
        button("Back", "Back", (75, -40), (130, 56), [call("SceneController", "MainSceneController", "LoadScene",
                                                            "Start")], color="#A0522D", font=30),
    ], position=[0, 2.0, 2.5], scale=[0.01, 0.01, 0.01])


def forest(rng):
    """Autumn crowns in four colours, scattered over the terrain around a clearing."""
    crowns = ["#C0501E", "#D98B26", "#E3B23C", "#8E2B1B"]
    prototypes = [{"mesh": CYLINDER, "color": "#4E342E", "scale": [0.35, 1.2, 0.35], "hasCrown": True,
                   "crownMesh": CONE if i % 2 == 0 else SPHERE, "crownColor": c,
                   "crownScale": [2.6, 4.0, 2.6] if i % 2 == 0 else [3.2, 3.0, 3.2], "crownHeight": 3.6}
                  for i, c in enumerate(crowns)]
    instances = []
    centre = SIZE / 2
    while len(instances) < 260:
        x, z = rng.uniform(4, SIZE - 4), rng.uniform(4, SIZE - 4)
        if (x - centre) ** 2 + (z - centre) ** 2 < CLEARING ** 2:
            continue
        scale = rng.uniform(0.8, 1.35)
        instances.append({"position": [round(x, 2), 0, round(z, 2)], "prototypeIndex": rng.randrange(len(crowns)),
                          "heightScale": round(scale, 2), "widthScale": round(scale * rng.uniform(0.9, 1.1), 2),
                          "rotation": round(rng.uniform(0, 360), 1)})
    return prototypes, instances


# The terrain's ground height (seed 11, as Terrain::SampleHeight gives it) at
# the viewpoint and the landmarks, so that they stand on the ground.
def landmarks():
    """A few trees and stones near the viewpoint, drawn as meshes of their own, with colliders that gaze rays meet."""
    parts = []
    for i, (x, z, crown) in enumerate([(-7, 9, "#D98B26"), (8, 11, "#C0501E"), (-12, -3, "#E3B23C")]):
        parts.append(node("Tree%d" % (i + 1), [], [
            node("Trunk", [{"type": "MeshRenderer", "fields": {"mesh": CYLINDER, "color": "#5D4037"}},
                           {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}}],
                 position=[0, 1.5, 0], scale=[0.4, 1.5, 0.4]),
            node("Crown", [{"type": "MeshRenderer", "fields": {"mesh": SPHERE, "color": crown}}],
                 position=[0, 4.2, 0], scale=[3.4, 3.0, 3.4]),
        ], position=[x, 0, z]))
    for i, (x, z, s) in enumerate([(4, 6, 0.9), (-3, 14, 1.3), (11, -2, 0.7)]):
        parts.append(node("Stone%d" % (i + 1), [{"type": "MeshRenderer", "fields": {"mesh": SPHERE, "color": "#8D8478"}},
                                                {"type": "SphereCollider", "fields": {"radius": 0.5}}],
                          position=[x, s * 0.3, z], scale=[s * 1.4, s * 0.8, s]))
    return node("Landmarks", [], parts)


def autumn(heights):
    rng = random.Random(1)
    prototypes, instances = forest(rng)
    return {"nodes": [
        node("Main Camera", [{"type": "Camera", "fields": {"farClipPlane": 400, "fieldOfView": 60,
                                                            "clearFlags": 1, "backgroundColor": "#D9C8B0"}}],
             tag="MainCamera", position=[0, 2.2, -6]),
        node("Directional Light", [{"type": "Light", "fields": {"type": DIRECTIONAL, "color": "#FFD9A8",
                                                                "intensity": 1.1, "shadows": SOFT_SHADOWS,
                                                                "shadowStrength": 0.6}}],
             rotation=[35, -40, 0]),
        node("RenderSettings", [{"type": "SceneRenderSettings", "fields": {
            "fog": True, "fogColor": "#D9C8B0", "fogMode": EXPONENTIAL_FOG, "fogDensity": 0.012,
            "ambientLight": "#6B5A4A", "skyColor": "#E8CFA8"}}]),
        node("Terrain", [{"type": "Terrain", "fields": {
            "size": [SIZE, HEIGHT, SIZE], "heightmapPath": HEIGHTMAP,
            "color": "#8A6A2F", "steepColor": "#6D5B45", "detailObjectDensity": 0.8, "detailObjectDistance": 70,
            "treeDistance": 400, "treePrototypes": prototypes, "treeInstances": instances,
            "detailPrototypes": [{"color": "#A67C36", "minHeight": 0.2, "maxHeight": 0.5, "width": 0.3,
                                  "perSquareUnit": 3},
                                 {"color": "#7A8A3A", "minHeight": 0.15, "maxHeight": 0.4, "width": 0.25,
                                  "perSquareUnit": 2}]}}],
             # The clearing lies at y = 0, where the viewpoint and the landmarks stand.
             position=[-SIZE / 2, -round(clearing_level(heights), 4), -SIZE / 2]),
        landmarks(),
        sign(),
        node("SceneController", [{"type": "MainSceneController", "fields": {}}]),
        node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False}}]),
        back_canvas(),
    ]}


def hall():
    return {"nodes": [
        node("Main Camera", [{"type": "Camera", "fields": {"clearFlags": 1, "backgroundColor": "#1E2A38"}}],
             tag="MainCamera"),
        node("HallSceneManager", [{"type": "HallSceneManager", "fields": {}}]),
        node("Canvas", [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay"}}],
             [node("Text", [rect((0, 0), (600, 80), (0.5, 0.5)), text("Solvane", 40)])]),
    ]}


def write(name, scene):
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    heights = ground()
    os.makedirs(TERRAIN_DIR, exist_ok=True)
    write_heightmap(heights, os.path.join(TERRAIN_DIR, "AutumnDemo1.png"))
    write("AutumnDemo1", autumn(heights))
    write("Hall", hall())
