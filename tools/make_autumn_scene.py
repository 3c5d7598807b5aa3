#!/usr/bin/env python3
"""Writes assets/scenes/AutumnDemo1.json, the first autumn environment, and
assets/scenes/Hall.json, the short stop that leads back to the start scene.

The forest is placed from a fixed seed, so running this again gives the same
scene. Run it after changing the layout."""

import json
import os
import random

from scene_kit import call, node, rect, ref, text

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "assets", "scenes")

# Enum values as the scene files store them.
CONE, SPHERE, CYLINDER, BOX = 4, 1, 2, 0
DIRECTIONAL = 0
SOFT_SHADOWS = 2
EXPONENTIAL_FOG = 2

SIZE = 240  # terrain side, world units
CLEARING = 18  # no trees this close to the viewpoint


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
GROUND = {(0, -6): 3.521, (-7, 9): 2.749, (8, 11): 2.524, (-12, -3): 3.372, (4, 6): 2.979, (-3, 14): 3.076,
          (11, -2): 2.593}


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
        ], position=[x, GROUND[(x, z)], z]))
    for i, (x, z, s) in enumerate([(4, 6, 0.9), (-3, 14, 1.3), (11, -2, 0.7)]):
        parts.append(node("Stone%d" % (i + 1), [{"type": "MeshRenderer", "fields": {"mesh": SPHERE, "color": "#8D8478"}},
                                                {"type": "SphereCollider", "fields": {"radius": 0.5}}],
                          position=[x, round(GROUND[(x, z)] + s * 0.3, 3), z], scale=[s * 1.4, s * 0.8, s]))
    return node("Landmarks", [], parts)


def autumn():
    rng = random.Random(1)
    prototypes, instances = forest(rng)
    return {"nodes": [
        node("Main Camera", [{"type": "Camera", "fields": {"farClipPlane": 400, "fieldOfView": 60,
                                                            "clearFlags": 1, "backgroundColor": "#D9C8B0"}}],
             tag="MainCamera", position=[0, round(GROUND[(0, -6)] + 2.2, 3), -6], rotation=[6, 0, 0]),
        node("Directional Light", [{"type": "Light", "fields": {"type": DIRECTIONAL, "color": "#FFD9A8",
                                                                "intensity": 1.1, "shadows": SOFT_SHADOWS,
                                                                "shadowStrength": 0.6}}],
             rotation=[35, -40, 0]),
        node("RenderSettings", [{"type": "SceneRenderSettings", "fields": {
            "fog": True, "fogColor": "#D9C8B0", "fogMode": EXPONENTIAL_FOG, "fogDensity": 0.012,
            "ambientLight": "#6B5A4A", "skyColor": "#E8CFA8"}}]),
        node("Terrain", [{"type": "Terrain", "fields": {
            "size": [SIZE, 14, SIZE], "heightmapResolution": 129, "seed": 11, "noiseScale": 0.012, "octaves": 4,
            "color": "#8A6A2F", "steepColor": "#6D5B45", "detailObjectDensity": 0.8, "detailObjectDistance": 70,
            "treeDistance": 400, "treePrototypes": prototypes, "treeInstances": instances,
            "detailPrototypes": [{"color": "#A67C36", "minHeight": 0.2, "maxHeight": 0.5, "width": 0.3,
                                  "perSquareUnit": 3},
                                 {"color": "#7A8A3A", "minHeight": 0.15, "maxHeight": 0.4, "width": 0.25,
                                  "perSquareUnit": 2}]}}],
             position=[-SIZE / 2, 0, -SIZE / 2]),
        landmarks(),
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
    write("AutumnDemo1", autumn())
    write("Hall", hall())
