#!/usr/bin/env python3
"""Writes assets/scenes/Meditation.json, the guided meditation: a quiet pond at
dusk seen from where the player sits, and the player of the guided track
(play and pause in one place, reset, the seek slider and the time left) with a
way back to the hub.

The controls sit on a canvas under the manager's object, so that they survive
scene loads with the manager that drives them. The track itself is made by the
build (tools/make_meditation_track.cpp) and streamed. Run this after changing
the layout."""

import json
import os

from scene_kit import button, call, fill_rect, image, label, mesh_renderer, node, rect, ref, screen_canvas, viewer_buttons

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "assets", "scenes")

BOX, SPHERE, CYLINDER, CONE, PLANE = 0, 1, 2, 4, 5
DIRECTIONAL = 0
SOFT_SHADOWS = 2
EXPONENTIAL_FOG = 2

TRACK = "audio/meditation_guide.wav"  # under the assets folder, written by the build
MANAGER = "MeditationSceneManager"
CONTROLS = MANAGER + "/Canvas/Controls"
EYE = (0, 1.15, 0)  # seated, on a cushion at the water's edge

SKY = "#C9B8D8"
FOG = "#D8C6D6"


def mesh(name, kind, color, position, scale, rotation=None, shadows=True):
    n = node(name, [mesh_renderer(kind, color, shadows)], position=list(position), scale=list(scale))
    if rotation:
        n["rotation"] = list(rotation)
    return n


def place():
    """The pond, its stones and reeds, a few lanterns, trees and far hills."""
    parts = [
        mesh("Ground", PLANE, "#6F8A5C", (0, 0, 20), (12, 1, 12), shadows=False),
        mesh("Pond", CYLINDER, "#7C93B8", (0, 0.02, 9), (12, 0.02, 8), shadows=False),
        mesh("Cushion", CYLINDER, "#8E5A7A", (0, 0.12, -0.2), (1.1, 0.12, 1.1)),
    ]
    for i, (x, z, s) in enumerate([(-6.2, 6.5, 1.0), (-4.8, 12.6, 0.7), (5.9, 7.8, 1.2), (4.2, 13.1, 0.8),
                                    (-1.5, 4.6, 0.5), (2.3, 4.9, 0.6)]):
        parts.append(mesh("Stone%d" % (i + 1), SPHERE, "#8C8797", (x, s * 0.25, z), (s * 1.5, s * 0.6, s * 1.2)))
    for i, (x, z) in enumerate([(-3.2, 5.2), (3.6, 5.4), (-6.8, 9.5), (6.9, 11.0)]):
        parts.append(node("Lantern%d" % (i + 1), [], [
            mesh("Post", CYLINDER, "#4A3B35", (0, 0.35, 0), (0.08, 0.35, 0.08)),
            mesh("Light", SPHERE, "#FFD58A", (0, 0.8, 0), (0.28, 0.28, 0.28), shadows=False),
        ], position=[x, 0, z]))
    for i in range(9):
        side = -1 if i % 2 == 0 else 1
        x = side * (9 + 2.5 * (i % 3))
        z = 8 + 3.1 * i
        h = 1.0 + 0.15 * (i % 4)
        parts.append(node("Tree%d" % (i + 1), [], [
            mesh("Trunk", CYLINDER, "#4E3B31", (0, 1.0 * h, 0), (0.3, 1.0 * h, 0.3)),
            mesh("Crown", CONE, "#3F6B52" if i % 3 else "#557A5A", (0, 3.4 * h, 0), (2.6 * h, 3.6 * h, 2.6 * h)),
        ], position=[round(x, 2), 0, round(z, 2)]))
    for i, (x, z, w, h) in enumerate([(-40, 80, 60, 14), (10, 95, 80, 18), (55, 75, 50, 11)]):
        parts.append(mesh("Hill%d" % (i + 1), SPHERE, "#7E8FA6", (x, 0, z), (w, h, w * 0.5), shadows=False))
    return node("Place", [], parts)


def slider(name, pos, size, path):
    w, h = size
    return node(name, [rect(pos, size), image("#00000001"),
                       {"type": "Slider", "fields": {"minValue": 0, "maxValue": 1, "value": 0,
                                                     "fillRect": ref(path + "/Fill Area/Fill", "RectTransform"),
                                                     "handleRect": ref(path + "/Handle Area/Handle",
                                                                       "RectTransform")}},
                       {"type": "SliderDragHandler", "fields": {
                           "meditationSceneManager": ref(MANAGER, "MeditationSceneManager")}}], [
        node("Background", [rect((0, 0), (w, 10)), image("#FFFFFF55", raycast=False)]),
        node("Fill Area", [rect((0, 0), (w, 10))], [
            node("Fill", [fill_rect(), image("#FFE3A8", raycast=False)]),
        ]),
        node("Handle Area", [rect((0, 0), (w, h))], [
            node("Handle", [rect((0, 0), (22, -12)), image("#FFFFFF", raycast=False)]),
        ]),
    ])


def controls():
    """The player of the track, along the bottom: play or pause, reset, the
    slider and the time left."""
    manage = lambda method: [call(MANAGER, "MeditationSceneManager", method)]
    return node("Controls", [rect((0, 40), (660, 150), (0.5, 0), pivot=(0.5, 0)), image("#2B2340B0")], [
        label("Hint", "Breathe in as the tone rises, out as it falls", (0, 50), (620, 34), 20, "#EDE3F5"),
        button("Play", "Play", (-250, -10), (120, 52), manage("PlayAudio"), color="#6A5A9C", font=24),
        button("Pause", "Pause", (-250, -10), (120, 52), manage("PauseAudio"), color="#6A5A9C", font=24,
               active=False),
        button("Reset", "Reset", (-120, -10), (120, 52), manage("StopAudio"), color="#4A4270", font=24),
        slider("Slider", (95, -10), (270, 40), CONTROLS + "/Slider"),
        label("Time", "00:00", (275, -10), (80, 40), 24, "#FFFFFF"),
    ])


def canvas():
    return screen_canvas([
        label("Title", "Guided meditation", (0, -50), (380, 60), 40, "#FFFFFF", amin=(0.5, 1)),
        button("Back", "Back", (90, -45), (150, 56), [call(MANAGER, "MeditationSceneManager", "LoadSceneByName",
                                                           "Start")], amin=(0, 1), color="#3B3152C0"),
        controls(),
    ])


def manager():
    return node(MANAGER, [
        {"type": "AudioSource", "fields": {"clip": TRACK, "playOnAwake": False, "loop": False, "volume": 0.8}},
        {"type": "MeditationSceneManager", "fields": {
            "playButtonObj": ref(CONTROLS + "/Play"), "pauseButtonObj": ref(CONTROLS + "/Pause"),
            "resetButtonObj": ref(CONTROLS + "/Reset"),
            "progressSlider": ref(CONTROLS + "/Slider", "Slider"), "timeObj": ref(CONTROLS + "/Time")}},
    ], [canvas()])


def meditation():
    return {"nodes": [
        node("Main Camera", [{"type": "Camera", "fields": {"farClipPlane": 200, "fieldOfView": 60, "clearFlags": 1,
                                                           "backgroundColor": SKY}}],
             tag="MainCamera", position=list(EYE), rotation=[6, 0, 0]),
        node("Directional Light", [{"type": "Light", "fields": {"type": DIRECTIONAL, "color": "#FFC9A0",
                                                                "intensity": 0.95, "shadows": SOFT_SHADOWS,
                                                                "shadowStrength": 0.45}}],
             rotation=[22, 150, 0]),
        node("RenderSettings", [{"type": "SceneRenderSettings", "fields": {
            "fog": True, "fogColor": FOG, "fogMode": EXPONENTIAL_FOG, "fogDensity": 0.018,
            "ambientLight": "#6A5E78", "skyColor": SKY}}]),
        place(),
        manager(),
        node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False}}]),
        viewer_buttons(),
    ]}


def write(name, scene):
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("Meditation", meditation())
