#!/usr/bin/env python3
"""Writes assets/scenes/CoinHunt.json, the coin hunt, and its height map
assets/terrain/CoinHunt.png.

The terrain's corner sits at the world origin, as the level manager places
coins at world x and z from 0 to the terrain's size. The player starts in a
level patch at the middle. Both rigs, the flat one and the viewer's, are
first-person rigs, so both follow the "Automove" and "Gamepad" settings; the
walls along the terrain's edges stand apart from them and hold whichever is
on. Coins, the navigation arrow and its hidden
arrow model are templates the level instantiates. Run it after changing the
layout."""

import json
import math
import os

from environment_kit import RESOLUTION, write_heightmap
from player_rig import boundary, player_rig, write_movement_icon
from scene_kit import button, call, fill_rect, image, label, node, rect, screen_canvas, text, viewer_buttons

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "assets", "scenes")
TERRAIN_DIR = os.path.join(HERE, "..", "assets", "terrain")
HEIGHTMAP = "terrain/CoinHunt.png"

SIZE = 100  # terrain side, world units
HEIGHT = 6  # of the highest rise above the lowest dip
PATCH = 6  # level ground this close to the start point
START = (SIZE / 2, SIZE / 2 - 4)
DIRECTIONAL, SOFT_SHADOWS, EXPONENTIAL_FOG = 0, 2, 2
CYLINDER, CONE = 2, 4
COINS_COMING = "Coins coming soon"  # the guide before the level places them, flat


def ground():
    """Gentle swells around a level patch at the middle: rows along +z, each 0..1."""
    rows = []
    cx, cz = SIZE / 2, SIZE / 2
    for iz in range(RESOLUTION):
        row = []
        for ix in range(RESOLUTION):
            x, z = SIZE * ix / (RESOLUTION - 1), SIZE * iz / (RESOLUTION - 1)
            swell = 0.5 * math.sin(x * 0.11) * math.cos(z * 0.09) + 0.3 * math.sin((x + z) * 0.05)
            r = math.hypot(x - cx, z - cz)
            t = min(max((r - PATCH) / PATCH, 0.0), 1.0)
            row.append(0.5 + 0.5 * swell / 0.8 * t * t * (3 - 2 * t))
        rows.append(row)
    return rows


def start_height():
    """World height of the level patch (the sample 0.5 as the 16-bit map stores it)."""
    return round(round(0.5 * 65535) / 65535 * HEIGHT, 4)


def hud(guide=""):
    """Head-locked labels above the view's centre: the balance and the guide
    to the nearest coin (the distance, or `guide` until the coins are there;
    two lines fit, for the word that the hunt is done). The camera carries
    it, so it is drawn over the world; its board is opaque, so what
    the player walks up to does not show through the labels."""
    return node("HUD", [{"type": "Canvas", "fields": {"renderMode": "WorldSpace", "sortingOrder": 1}},
                        rect((0, 0), (420, 160))], [
        node("Board", [fill_rect(), image("#10202A", raycast=False)]),
        node("CoinsValueFromPrefs", [rect((0, 44), (400, 56)), text("Coins: 0", 40, "#FFD54F"),
                                     {"type": "CoinUIUpdater", "fields": {}}]),
        label("Distance", guide, (0, -30), (400, 84), 32, "#FFFFFF"),
    ], position=[0, 0.62, 2.0], scale=[0.0025, 0.0025, 0.0025])


def back_canvas():
    """A corner button that returns to the hub through the level manager."""
    return screen_canvas([
        node("Back", [rect((90, -45), (150, 56), (0, 1)), image("#3E2723C0"),
                      {"type": "Button", "fields": {"onClick": [
                          call("LevelSceneManager", "LevelSceneManager", "LoadStartScene")]}}],
             [node("Text", [rect((0, 0), (150, 56), (0.5, 0.5)), text("Back", 24)])]),
    ])


def sign(y):
    """A board by the start point that the gaze presses to go back to the hub."""
    x, z = START
    return node("Sign", [
        {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "sortingOrder": 0}},
        {"type": "GraphicRaycaster", "fields": {}},
        rect((0, 0), (300, 160)),
    ], [
        node("Board", [fill_rect(), image("#1B3A4B")]),
        label("Title", "Coin Hunt", (0, 35), (280, 70), 48, "#FFE082"),
        button("Back", "Back", (75, -40), (130, 56), [call("LevelSceneManager", "LevelSceneManager",
                                                            "LoadStartScene")], color="#C77D1A", font=30),
    ], position=[x, y + 2.0, z + 8.5], scale=[0.01, 0.01, 0.01])


def templates():
    coin = node("Coin", [
        {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.6}},
        {"type": "CoinCollectible", "fields": {}},
    ], [node("Disc", [{"type": "MeshRenderer", "fields": {"mesh": CYLINDER, "color": "#FFC107"}}],
             position=[0, 0.35, 0], rotation=[90, 0, 0], scale=[0.7, 0.06, 0.7])])
    arrow_model = node("Arrow", [{"type": "MeshRenderer", "fields": {"mesh": CONE, "color": "#FFEB3B"}}],
                       scale=[0.1, 0.1, 0.25])
    arrow = node("NavigationArrow", [
        {"type": "LineRenderer", "fields": {"startWidth": 0.06, "endWidth": 0.06, "color": "#FFEB3B",
                                            "positions": [[0, 0, 0], [0, 0, 0]]}},
        {"type": "NavigationArrow", "fields": {"arrowStamp": {"template": "Arrow"}, "verticalOffset": -0.4}},
    ])
    return [coin, arrow_model, arrow]


def coin_hunt():
    y = start_height()
    x, z = START
    return {"nodes": [
        node("Directional Light", [{"type": "Light", "fields": {"type": DIRECTIONAL, "color": "#FFF1D6",
                                                                "intensity": 1.1, "shadows": SOFT_SHADOWS,
                                                                "shadowStrength": 0.5}}],
             rotation=[40, -30, 0]),
        # The level manager switches the fog off when it starts.
        node("RenderSettings", [{"type": "SceneRenderSettings", "fields": {
            "fog": True, "fogColor": "#BFD8E8", "fogMode": EXPONENTIAL_FOG, "fogDensity": 0.01,
            "ambientLight": "#5E6B73", "skyColor": "#A9CDE6"}}]),
        node("Terrain", [{"type": "Terrain", "fields": {
            "size": [SIZE, HEIGHT, SIZE], "heightmapPath": HEIGHTMAP, "color": "#6E9A45", "steepColor": "#7D6B4F",
            "detailObjectDensity": 0.6, "detailObjectDistance": 50,
            "detailPrototypes": [{"color": "#86B04E", "minHeight": 0.15, "maxHeight": 0.4, "width": 0.25,
                                  "perSquareUnit": 2}]}}]),
        node("MobileSetup", [], player_rig(position=(x, y, z), far_clip=300, background="#A9CDE6",
                                            root="MobileSetup", camera_children=[hud(COINS_COMING)])),
        node("VRSetup", [], player_rig(position=(x, y, z), far_clip=300, background="#A9CDE6",
                                       root="VRSetup", camera_children=[hud()]), active=False),
        boundary((0, 0, 0, SIZE, HEIGHT, SIZE)),
        node("LevelSceneManager", [{"type": "LevelSceneManager", "fields": {
            "VRSetup": {"node": "VRSetup"}, "MobileSetup": {"node": "MobileSetup"},
            "coinStamp": {"template": "Coin"}, "navigationArrowStamp": {"template": "NavigationArrow"},
            "terrain": {"node": "Terrain", "component": "Terrain"}}}]),
        sign(y),
        node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False}}]),
        back_canvas(),
        viewer_buttons(),
    ], "templates": templates()}


def write(name, scene):
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    os.makedirs(TERRAIN_DIR, exist_ok=True)
    write_heightmap(ground(), os.path.join(TERRAIN_DIR, "CoinHunt.png"))
    write_movement_icon(os.path.join(HERE, "..", "assets"))
    write("CoinHunt", coin_hunt())
