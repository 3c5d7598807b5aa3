"""The pieces every walkable place is made of: the height map and its ground,
the forest, props standing on the ground, water, drifting clouds, the sun and
the render settings, the sign with its Back button, the viewer buttons and the
view-distance machinery on the camera.

A place is a `Place` description (tools/make_places_scene.py holds them); `build`
turns one into a scene and its height map. Everything comes from fixed seeds,
so running the generator again gives the same files."""

import math
import os
import random
import struct
from dataclasses import dataclass, field

from player_rig import player_rig
from scene_kit import (box_collider, button, call, fill_rect, image, label, mesh_renderer, node, png_bytes, rect,
                       screen_canvas, text, viewer_buttons)

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "assets", "scenes")
TERRAIN_DIR = os.path.join(HERE, "..", "assets", "terrain")

# Enum values as the scene files store them.
BOX, SPHERE, CYLINDER, CAPSULE, CONE, PLANE = 0, 1, 2, 3, 4, 5
DIRECTIONAL, POINT = 0, 1
SKYBOX = 0  # a camera's clearFlags
IGNORE_RAYCAST = 2
NO_SHADOWS, HARD_SHADOWS, SOFT_SHADOWS = 0, 1, 2
EXPONENTIAL_FOG = 2

RESOLUTION = 129  # height samples along each side

# How far the camera sees, by the averaged frame rate: this renderer holds
# 60 frames a second on a phone-class GPU at the high levels with everything
# on, so the full distance is kept from 55 up, and the view closes in (and the
# shadows go) only when the frame rate really drops.
FRAMERATE_LEVELS = [15, 22, 30, 40, 50, 55, 1000]
DETAIL_DENSITY_LEVELS = [0.2, 0.35, 0.5, 0.65, 0.8, 0.9, 1.0]
DETAIL_DISTANCE_LEVELS = [25, 35, 45, 55, 65, 70, 80]
HARD_SHADOW_LEVEL = 2  # from 30 fps
SOFT_SHADOW_LEVEL = 5  # from 55 fps
FOG_FRAME_LEVEL = 0  # the fog hides the terrain's edge: always on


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


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


@dataclass
class Ground:
    """The height field: fractal noise around a level clearing at the centre,
    rising towards the edges; optional shapes carved into it."""
    seed: int = 11
    size: float = 240  # terrain side, world units
    height: float = 14  # of the highest point above the lowest
    clearing: float = 18  # level radius around the start point
    frequency: float = 0.012
    edge_rise: float = 0.25
    # Extra shapes, each a function (x, z) -> offset in 0..1 units, x and z from the centre.
    shapes: tuple = ()
    color: str = "#8A6A2F"
    steep_color: str = "#6D5B45"


def basin(cx, cz, radius, depth):
    """A round dip (a lake's bed) centred at cx, cz."""
    def shape(x, z):
        r = math.hypot(x - cx, z - cz) / radius
        return -depth * (1 - smoothstep(r))
    return shape


def valley(width, depth):
    """A long dip along z; the sides rise beyond `width`."""
    def shape(x, z):
        return -depth * (1 - smoothstep(abs(x) / width)) + 0.0 * z
    return shape


def slope(direction, start, drop):
    """The ground falls by `drop` beyond `start` units along `direction` (a unit x, z pair): a shore."""
    dx, dz = direction

    def shape(x, z):
        d = x * dx + z * dz
        return -drop * smoothstep((d - start) / 40)
    return shape


def heights_of(ground):
    """Rows along +z from the terrain's near edge, each 0..1."""
    noise = perlin(ground.seed)
    size, centre = ground.size, ground.size / 2
    rows = []
    for iz in range(RESOLUTION):
        row = []
        for ix in range(RESOLUTION):
            x, z = size * ix / (RESOLUTION - 1), size * iz / (RESOLUTION - 1)
            v, amp, freq, total = 0.0, 1.0, ground.frequency, 0.0
            for _ in range(4):
                v += amp * noise(x * freq + 37.1, z * freq + 91.7)
                total += amp
                amp *= 0.5
                freq *= 2
            v /= total
            r = math.hypot(x - centre, z - centre)
            # Level inside the clearing, hills blending in beyond it, higher towards the edges.
            blend = smoothstep((r - ground.clearing) / (ground.clearing * 1.5))
            v = 0.5 + (v - 0.5 + ground.edge_rise * min(r / centre, 1.0)) * blend
            for shape in ground.shapes:
                v += shape(x - centre, z - centre) * blend
            row.append(v)
        rows.append(row)
    lo = min(min(r) for r in rows)
    hi = max(max(r) for r in rows)
    # As the 16-bit height map stores them, so heights sampled here match the game's.
    return [[round((v - lo) / (hi - lo) * 65535) / 65535 for v in row] for row in rows]


def write_heightmap(heights, path):
    """A 16-bit grey PNG; image rows run top to bottom, so the far edge comes first."""
    rows = [b"".join(struct.pack(">H", round(v * 65535)) for v in row) for row in reversed(heights)]
    with open(path, "wb") as f:
        f.write(png_bytes(RESOLUTION, RESOLUTION, rows, bit_depth=16, colour_type=0))


class Heights:
    """World heights of a place whose clearing lies at y = 0, sampled as the
    terrain does (bilinear between samples), so props stand on the ground."""

    def __init__(self, ground):
        self.ground = ground
        self.rows = heights_of(ground)
        mid = (RESOLUTION - 1) // 2
        self.level = self.rows[mid][mid] * ground.height

    def at(self, x, z):
        g = self.ground
        fx = min(max((x + g.size / 2) / g.size * (RESOLUTION - 1), 0), RESOLUTION - 1)
        fz = min(max((z + g.size / 2) / g.size * (RESOLUTION - 1), 0), RESOLUTION - 1)
        ix, iz = min(int(fx), RESOLUTION - 2), min(int(fz), RESOLUTION - 2)
        tx, tz = fx - ix, fz - iz
        r0, r1 = self.rows[iz], self.rows[iz + 1]
        a = r0[ix] + (r0[ix + 1] - r0[ix]) * tx
        b = r1[ix] + (r1[ix + 1] - r1[ix]) * tx
        return (a + (b - a) * tz) * g.height - self.level

    def lowest(self, x, z, radius):
        """The lowest ground under a footprint: a prop set there sinks in rather than floats."""
        return min(self.at(x + dx * radius, z + dz * radius) for dx, dz in
                   ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7), (0.7, -0.7), (-0.7, -0.7)))


@dataclass
class Forest:
    crowns: list  # crown colours; even ones are cones, odd ones spheres
    count: int = 260
    trunk: str = "#4E342E"
    seed: int = 1
    cone_scale: tuple = (2.6, 4.0, 2.6)
    sphere_scale: tuple = (3.2, 3.0, 3.2)
    trunk_scale: tuple = (0.35, 1.2, 0.35)
    crown_height: float = 3.6
    # Tree-free areas besides the clearing: (x, z, radius) from the centre.
    keep_clear: tuple = ()
    grass: tuple = (("#A67C36", 0.2, 0.5, 0.3, 3), ("#7A8A3A", 0.15, 0.4, 0.25, 2))


def forest(f, size, clearing, heights=None, below=None):
    """Trees scattered over the terrain around the clearing; `below` skips
    ground under that height (water)."""
    rng = random.Random(f.seed)
    prototypes = [{"mesh": CYLINDER, "color": f.trunk, "scale": list(f.trunk_scale), "hasCrown": True,
                   "crownMesh": CONE if i % 2 == 0 else SPHERE, "crownColor": c,
                   "crownScale": list(f.cone_scale if i % 2 == 0 else f.sphere_scale),
                   "crownHeight": f.crown_height}
                  for i, c in enumerate(f.crowns)]
    instances = []
    centre = size / 2
    tries = 0
    while len(instances) < f.count and tries < f.count * 40:
        tries += 1
        x, z = rng.uniform(4, size - 4), rng.uniform(4, size - 4)
        if (x - centre) ** 2 + (z - centre) ** 2 < clearing ** 2:
            continue
        if any((x - centre - cx) ** 2 + (z - centre - cz) ** 2 < r * r for cx, cz, r in f.keep_clear):
            continue
        if below is not None and heights.at(x - centre, z - centre) < below + 0.4:
            continue
        scale = rng.uniform(0.8, 1.35)
        instances.append({"position": [round(x, 2), 0, round(z, 2)], "prototypeIndex": rng.randrange(len(f.crowns)),
                          "heightScale": round(scale, 2), "widthScale": round(scale * rng.uniform(0.9, 1.1), 2),
                          "rotation": round(rng.uniform(0, 360), 1)})
    return prototypes, instances


def collider_of(kind, scale):
    """A collider for one built-in mesh on a node of `scale`, as big as the mesh
    is drawn: an upright cylinder taller than it is wide is a capsule of its
    radius and height, a sphere of even scale a sphere, anything else the box
    of its bounds."""
    sx, sy, sz = scale
    if kind == CYLINDER and 2 * sy >= max(sx, sz):
        return {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}}
    if kind == CYLINDER:
        return box_collider((1, 2, 1))
    if kind == SPHERE and sx == sy == sz:
        return {"type": "SphereCollider", "fields": {"radius": 0.5}}
    return box_collider((1, 1, 1))


def prop(name, x, z, parts, heights, footprint=0.5, yaw=0, collider=None, solid=()):
    """A prop standing on the ground at x, z: `parts` are (name, mesh, colour,
    position, scale) of its pieces, positioned from its foot. `collider` is one
    for the whole prop; the parts named in `solid` (all of them: True) get one
    each, matching the part."""
    children = [node(pname, [mesh_renderer(kind, color)] +
                     ([collider_of(kind, scl)] if solid is True or pname in solid else []),
                     position=list(pos), scale=list(scl))
                for pname, kind, color, pos, scl in parts]
    components = [collider] if collider else []
    extra = {"rotation": [0, yaw, 0]} if yaw else {}
    return node(name, components, children, position=[x, round(heights.lowest(x, z, footprint), 3), z], **extra)


def water(level, centre, size, color):
    """A still water surface at `level`: a plane reaching under the banks, and
    its underside turned down, so it is there from below as well as from above."""
    cx, cz = centre
    return node("Water", [mesh_renderer(PLANE, color, shadows=False)], [
        node("Underside", [mesh_renderer(PLANE, color, shadows=False)], rotation=[180, 0, 0]),
    ], position=[cx, level, cz], scale=[size[0] / 10, 1, size[1] / 10])


DEEP = 0.6  # water deeper than this is not waded into
SHORE_STEP = 2.0  # the shore follows the ground at this spacing


def shore(heights, level, centre, size):
    """Invisible walls filling the deep part of the water, on "Ignore Raycast"
    so the gaze passes over them: the walker stops where the water gets deep.
    One box per run of deep ground along x in each strip along z."""
    g = heights.ground
    half = g.size / 2
    x0, x1 = max(centre[0] - size[0] / 2, -half), min(centre[0] + size[0] / 2, half)
    z0, z1 = max(centre[1] - size[1] / 2, -half), min(centre[1] + size[1] / 2, half)
    walls = []
    z = z0 + SHORE_STEP / 2
    while z < z1:
        run = None
        x = x0 + SHORE_STEP / 2
        while x < x1 + SHORE_STEP:
            # The deepest ground under the cell: the wall starts where any of it is deep.
            deep = x < x1 and min(heights.at(x + dx, z + dz) for dx in (-1, 0, 1) for dz in (-1, 0, 1)) < level - DEEP
            if deep and run is None:
                run = x - SHORE_STEP / 2
            elif not deep and run is not None:
                end = x - SHORE_STEP / 2
                walls.append(node("Deep%d" % (len(walls) + 1), [box_collider((round(end - run, 2), 12, SHORE_STEP))],
                                  layer=IGNORE_RAYCAST, position=[round((run + end) / 2, 2), level + 2, round(z, 2)]))
                run = None
            x += SHORE_STEP
        z += SHORE_STEP
    return node("DeepWater", [], walls, layer=IGNORE_RAYCAST)


def clouds(seed, count, height, spread, speed, color="#FFFFFF"):
    """Flattened white clumps high above, drifting together (CloudsControl)."""
    rng = random.Random(seed)
    parts = []
    for i in range(count):
        # Mostly ahead of the start point, where the player first looks.
        x, z = rng.uniform(-spread, spread), rng.uniform(-spread * 0.3, spread)
        s = rng.uniform(8, 18)
        parts.append(node("Cloud%d" % (i + 1), [mesh_renderer(SPHERE, color, shadows=False)],
                          position=[round(x, 1), round(height + rng.uniform(-6, 6), 1), round(z, 1)],
                          scale=[round(s * 1.8, 1), round(s * 0.35, 1), round(s, 1)]))
    return node("Clouds", [{"type": "CloudsControl", "fields": {"cloudsMoveSpeed_x": speed[0],
                                                                  "cloudsMoveSpeed_z": speed[1]}}], parts)


def fire(name, x, z, heights, min_intensity=1.5, max_intensity=2.5, color="#FF9A3C", light_range=14):
    """A fire bowl on a stone ring with a flickering point light above it; the
    walker meets the ring and the flames."""
    return node(name, [box_collider((1.6, 1.4, 1.6), (0, 0.7, 0))], [
        node("Ring", [mesh_renderer(CYLINDER, "#5A544C")], position=[0, 0.2, 0], scale=[1.6, 0.2, 1.6]),
        node("Embers", [mesh_renderer(CONE, "#E25822", shadows=False)], position=[0, 0.7, 0], scale=[0.9, 0.8, 0.9]),
        node("Flame", [mesh_renderer(CONE, "#FFC247", shadows=False)], position=[0, 0.9, 0], scale=[0.5, 1.0, 0.5]),
        node("FireLight", [{"type": "Light", "fields": {"type": POINT, "color": color, "intensity": min_intensity,
                                                        "range": light_range}},
                           {"type": "FireLightControl", "fields": {"minIntensity": min_intensity,
                                                                    "maxIntensity": max_intensity}}],
             position=[0, 1.8, 0]),
    ], position=[x, round(heights.lowest(x, z, 0.8), 3), z])


SIGN_AT = (0, 2.0, 2.5)  # the middle of the board
SIGN_SIZE = (3.0, 1.6)  # the canvas's 300 x 160 at 0.01


def sign_post(color="#5D4037"):
    """What the sign stands on: two posts from the ground and a plain board
    just behind the canvas, so from behind the sign is a blank back, and a
    collider around it all that the walker meets."""
    x, y, z = SIGN_AT
    w, h = SIGN_SIZE
    depth = 0.08
    back = z + 0.02 + depth / 2
    top = y + h / 2 + 0.05
    return node("SignPost", [box_collider((w + 0.1, top, depth), (0, top / 2, 0))], [
        node("Back", [mesh_renderer(BOX, color)], position=[0, y, 0], scale=[w + 0.1, h + 0.1, depth]),
        *[node("Post%d" % (i + 1), [mesh_renderer(CYLINDER, color)], position=[px, (y - h / 2) / 2, 0],
               scale=[0.12, (y - h / 2) / 2, 0.12]) for i, px in enumerate((-w / 2 + 0.3, w / 2 - 0.3))],
    ], position=[x, 0, back])


def sign(title, board, accent, text_color="#FFF3E0"):
    """A board standing in the clearing, a world-space canvas: the place's name
    and a button back to the hub that the gaze presses."""
    return node("Sign", [
        {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "sortingOrder": 0}},
        {"type": "GraphicRaycaster", "fields": {}},
        rect((0, 0), (300, 160)),
    ], [
        node("Board", [fill_rect(), image(board)]),
        label("Title", title, (0, 35), (280, 70), 56 if len(title) <= 10 else 40, text_color),
        button("Back", "Back", (75, -40), (130, 56), [call("SceneController", "MainSceneController", "LoadScene",
                                                            "Start")], color=accent, font=30),
    ], position=list(SIGN_AT), scale=[0.01, 0.01, 0.01])


def back_canvas(color="#3E2723C0"):
    """A corner button that returns to the hub through the scene controller."""
    return screen_canvas([
        node("Back", [rect((90, -45), (150, 56), (0, 1)), image(color),
                      {"type": "Button", "fields": {"onClick": [
                          call("SceneController", "MainSceneController", "LoadScene", "Start")]}}],
             [node("Text", [rect((0, 0), (150, 56), (0.5, 0.5)), text("Back", 24)])]),
    ])


def view_labels():
    """The frame-rate and far-distance readouts of the adaptive view distance:
    3D labels under the camera, seen at the top of the view when switched on."""
    def readout(name, y):
        return node(name, [{"type": "TextMesh", "fields": {"text": "", "fontSize": 10, "characterSize": 0.05,
                                                           "color": "#FFFFFF", "anchor": "MiddleCenter"}}],
                    position=[0, y, 3])
    return [readout("FPSInfo", 1.05), readout("FarView", 0.9)]


def far_view_limit(far, show=False):
    """The adaptive view distance on an environment camera. `far` is the full
    distance of the place; lower frame rates see less of it."""
    distances = [round(far * f) for f in (0.3, 0.4, 0.5, 0.65, 0.8, 0.9, 1.0)]
    return {"type": "FarViewLimit", "fields": {
        "FramerateLevels": FRAMERATE_LEVELS, "DistanceLevels": distances,
        "DetailDensityLevels": DETAIL_DENSITY_LEVELS, "DetailDistanceLevels": DETAIL_DISTANCE_LEVELS,
        "TurnOnHardShadowLevel": HARD_SHADOW_LEVEL, "TurnOnSoftShadowLevel": SOFT_SHADOW_LEVEL,
        "showFPS": show, "showFarClipPlane": show, "manageShadow": True, "stepChangeDistance": True,
        "step": 0.5, "detailStep": 0.5, "updateDistanceInterval": 1.0, "averageFpsInterval": 5,
        "manageFog": True, "FogFrameLevel": FOG_FRAME_LEVEL}}


def gaze_zone(name, position, size, max_distance):
    """A gaze zone: looking at it sets how far the camera sees."""
    return node(name, [box_collider(size, trigger=True),
                       {"type": "DistanceView", "fields": {"maxDistance": max_distance, "disableTime": 0.25}}],
                tag="DistanceView", position=list(position))


def cap_zone(name, position, size, limit):
    """A cap zone: while the player is inside, the view reaches at most `limit`."""
    return node(name, [box_collider(size, trigger=True),
                       {"type": "DistanceLimiter", "fields": {"distanceLimit": limit}}], position=list(position))


def camera_of(nodes):
    """The rig's camera node (tagged "MainCamera"), wherever the rig puts it."""
    for n in nodes:
        if n.get("tag") == "MainCamera":
            return n
        found = camera_of(n.get("children", []))
        if found:
            return found
    return None


@dataclass
class Place:
    name: str
    title: str  # on the sign
    ground: Ground
    forest: Forest
    sky: str
    fog: str
    fog_density: float
    ambient: str
    sun_color: str
    sun_rotation: tuple = (35, -40, 0)
    sun_intensity: float = 1.1
    sun_speed: tuple = (0, 0)  # degrees per second (SunControl) when not zero
    board: str = "#30473A"
    accent: str = "#A0522D"
    start: tuple = (0, 0, -6)
    start_yaw: float = 0
    far: float = 400
    water: tuple = None  # (level, centre, size, colour)
    clouds: tuple = None  # (count, height, speed x, speed z)
    # Further nodes: a function (heights) -> list of nodes.
    props: object = None
    # Gaze zones (name, position, size, maxDistance) and cap zones (name, position, size, limit).
    gaze_zones: tuple = ()
    cap_zones: tuple = ()


def environment_camera(nodes, place):
    """The place's camera gets the adaptive view distance, the gaze scan and the readouts."""
    cam = camera_of(nodes)
    # The place's sky overhead, going down into the fog at the horizon.
    for c in cam["components"]:
        if c["type"] == "Camera":
            c["fields"]["clearFlags"] = SKYBOX
    cam["components"] += [far_view_limit(place.far),
                          {"type": "CameraRaycaster", "fields": {"raycastInterval": 0.25}}]
    cam["children"] = list(cam.get("children", [])) + view_labels()


def scene_of(place, heights):
    g = place.ground
    below = place.water[0] if place.water else None
    prototypes, instances = forest(place.forest, g.size, g.clearing, heights, below)
    corner = (-g.size / 2, -round(heights.level, 4), -g.size / 2)
    rig = player_rig(position=place.start, yaw=place.start_yaw, far_clip=place.far, background=place.fog,
                     ground=(*corner, g.size, g.height, g.size))
    environment_camera(rig, place)
    sun = {"type": "Light", "fields": {"type": DIRECTIONAL, "color": place.sun_color, "intensity": place.sun_intensity,
                                       "shadows": SOFT_SHADOWS, "shadowStrength": 0.6}}
    sun_components = [sun]
    if any(place.sun_speed):
        sun_components.append({"type": "SunControl", "fields": {"sunRotationSpeed_x": place.sun_speed[0],
                                                                 "sunRotationSpeed_y": place.sun_speed[1]}})
    nodes = [
        *rig,
        node("Directional Light", sun_components, tag="Sun", rotation=list(place.sun_rotation)),
        node("RenderSettings", [{"type": "SceneRenderSettings", "fields": {
            "fog": True, "fogColor": place.fog, "fogMode": EXPONENTIAL_FOG, "fogDensity": place.fog_density,
            "ambientLight": place.ambient, "skyColor": place.sky}}]),
        node("Terrain", [{"type": "Terrain", "fields": {
            "size": [g.size, g.height, g.size], "heightmapPath": "terrain/%s.png" % place.name,
            "color": g.color, "steepColor": g.steep_color, "detailObjectDensity": 0.8, "detailObjectDistance": 70,
            "treeDistance": 400, "treePrototypes": prototypes, "treeInstances": instances,
            "detailPrototypes": [{"color": c, "minHeight": lo, "maxHeight": hi, "width": w, "perSquareUnit": n}
                                 for c, lo, hi, w, n in place.forest.grass]}}],
             # The clearing lies at y = 0, where the start point and the landmarks stand.
             position=list(corner)),
    ]
    nodes += place.props(heights) if place.props else []
    nodes += [
        sign(place.title, place.board, place.accent),
        sign_post(),
        node("SceneController", [{"type": "MainSceneController", "fields": {}}]),
        node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False}}]),
        back_canvas(),
        viewer_buttons(),
    ]
    if place.water:
        level, centre, size, color = place.water
        nodes.append(water(level, centre, size, color))
        nodes.append(shore(heights, level, centre, size))
    if place.clouds:
        count, height, sx, sz = place.clouds
        nodes.append(clouds(len(place.name), count, height, g.size * 0.45, (sx, sz)))
    if place.gaze_zones or place.cap_zones:
        nodes.append(node("ViewZones", [], [gaze_zone(*z) for z in place.gaze_zones] +
                          [cap_zone(*z) for z in place.cap_zones]))
    return {"nodes": nodes}


def write_scene(name, scene):
    import json
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


def build(place):
    """Writes the place's height map and scene."""
    heights = Heights(place.ground)
    os.makedirs(TERRAIN_DIR, exist_ok=True)
    write_heightmap(heights.rows, os.path.join(TERRAIN_DIR, place.name + ".png"))
    write_scene(place.name, scene_of(place, heights))
    return heights
