"""The player's rig in a walkable place: what every environment scene puts where
the player starts, so every place walks the same way, flat and in the viewer.

`player_rig` gives the first-person rig:
- "PlayerCapsule" (tag "Player"): the character controller, the input state and
  input actions, the first-person controller and the turn to the head's yaw;
  its children are "PlayerCameraRoot" at eye height and the movement icon
  lying on the ground ahead, which the gaze rests on to walk.
- "CameraRig": follows "PlayerCameraRoot" and carries the gaze switch; its
  child "Main Camera VR" (tag "MainCamera") is the camera the head turns, with
  the gaze pointer in front of it.
- "InteractiveManager": shows the icon only when neither auto-move nor the
  gamepad is chosen.
- with `ground`, "TerrainBoundary": walls along the terrain's edges, so the
  player stays on it (`boundary` gives them alone, for a scene whose rigs
  share one set).

The capsule sits on the "Ignore Raycast" layer: the gaze ray passes through the
player's own body, and the ground check looks for the Default layer only. The
walls are there too, so the gaze never rests on them."""

import math
import os

from scene_kit import node, png_bytes, ref

EYE_HEIGHT = 2.2  # above the ground under the start point
CAPSULE_HEIGHT = 2.0
CAPSULE_RADIUS = 0.4
ICON_AHEAD = 2.0  # on level ground the movement icon lies this far ahead of the feet: about 48 degrees down
IGNORE_RAYCAST = 2
SPHERE, BOX = 1, 0
WALL_HEIGHT = 10.0  # TerrainBoundary's settings: the walls rise this far above the highest ground
WALL_THICKNESS = 1.0
ICON_SPRITE = "sprites/movement_icon.png"  # under the assets folder; write_movement_icon makes it
ICON_PIXELS = 100  # a side, at 100 pixels per unit: one unit on the ground before the node's scale


def _path(root, name):
    return root + "/" + name if root else name


def _camera(far_clip, background, children):
    pointer = node("Pointer", [{"type": "MeshRenderer", "fields": {"mesh": SPHERE, "color": "#FFFFFF",
                                                                    "castShadows": False}},
                               {"type": "PointerVisibility", "fields": {}}],
                   position=[0, 0, 3.0], scale=[0.035, 0.035, 0.035])
    return node("Main Camera VR", [{"type": "Camera", "fields": {"farClipPlane": far_clip, "fieldOfView": 60,
                                                                  "clearFlags": 1, "backgroundColor": background}}],
                [pointer, *children], tag="MainCamera")


def _movement_icon(eye):
    """A round pad on the ground ahead; red, green while the gaze walks. It
    lies where the look down from the eye at node path `eye` meets the
    ground, however the ground rises or falls."""
    return node("MovementIcon", [
        {"type": "SpriteRenderer", "fields": {"color": "#FF0000", "sprite": ICON_SPRITE}},
        {"type": "MovementIcon", "fields": {}},
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1, 1, 0.05]}},
        {"type": "MovementIconPlacement", "fields": {
            "eye": ref(eye), "lookDown": round(math.degrees(math.atan2(EYE_HEIGHT, ICON_AHEAD)), 2)}},
    ], tag="MovementIcon", position=[0, 0.03, ICON_AHEAD], rotation=[90, 0, 0], scale=[0.8, 0.8, 0.8])


def write_movement_icon(assets_dir):
    """The icon's image: a ring round an arrow pointing ahead (the image's top
    lies ahead on the ground), white on clear, so the renderer tints it red or
    green. A 32-bit RGBA PNG, edges smoothed over a pixel."""
    n = ICON_PIXELS
    rows = []
    for iy in range(n):
        row = bytearray()
        for ix in range(n):
            x, y = (ix + 0.5) / n * 2 - 1, 1 - (iy + 0.5) / n * 2  # -1..1, y up
            r = math.hypot(x, y)
            ring = 0.06 - abs(r - 0.86)
            # A chevron: two strokes from the tip at (0, 0.55) down to (+-0.45, -0.15), and a stem.
            def stroke(ax, ay, bx, by, half):
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
                return half - math.hypot(x - ax - t * dx, y - ay - t * dy)
            arrow = max(stroke(0, 0.55, -0.42, 0.1, 0.09), stroke(0, 0.55, 0.42, 0.1, 0.09),
                        stroke(0, 0.5, 0, -0.5, 0.09))
            d = max(ring, arrow) * n / 2  # pixels inside the nearest edge
            a = max(0, min(255, round((d + 0.5) * 255)))
            row += bytes((255, 255, 255, a))
        rows.append(row)
    path = os.path.join(assets_dir, ICON_SPRITE)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png_bytes(n, n, rows))


def boundary(ground):
    """Walls along the four edges of a terrain whose corner is (x, y, z) and size (sx, sy, sz)."""
    x, y, z, sx, sy, sz = ground
    bottom, top = y - 2, y + sy + WALL_HEIGHT
    h, t = top - bottom, WALL_THICKNESS
    mid = (bottom + top) / 2

    def wall(name, cx, cz, size):
        return node(name, [{"type": "BoxCollider", "fields": {"size": size}}], position=[cx, mid, cz],
                    layer=IGNORE_RAYCAST)

    return node("TerrainBoundary", [{"type": "TerrainBoundary", "fields": {
        "boundaryOffset": 10.0, "wallHeight": WALL_HEIGHT, "wallThickness": WALL_THICKNESS}}], [
        wall("West", x - t / 2, z + sz / 2, [t, h, sz + 2 * t]),
        wall("East", x + sx + t / 2, z + sz / 2, [t, h, sz + 2 * t]),
        wall("South", x + sx / 2, z - t / 2, [sx + 2 * t, h, t]),
        wall("North", x + sx / 2, z + sz + t / 2, [sx + 2 * t, h, t]),
    ], layer=IGNORE_RAYCAST)


def player_rig(position=(0, 0, 0), yaw=0, far_clip=400, background="#D9C8B0", root="", camera_children=(),
               ground=None):
    """Nodes to add at the top level of the scene (or under the node at path
    `root`, for a scene that switches rigs); `position` is on the ground.
    `camera_children` are placed under the camera (a head-locked display);
    `ground` = (x, y, z, size x, size y, size z) of the terrain adds its walls."""
    x, y, z = position
    rotation = [0, yaw, 0]
    capsule = node("PlayerCapsule", [
        {"type": "CharacterController", "fields": {"height": CAPSULE_HEIGHT, "radius": CAPSULE_RADIUS,
                                                   "center": [0, CAPSULE_HEIGHT / 2, 0]}},
        {"type": "StarterAssetsInputs", "fields": {"cursorInputForLook": False}},
        {"type": "PlayerInput", "fields": {}},
        {"type": "FirstPersonController", "fields": {
            "GroundLayers": ["Default"], "CameraTarget": ref(_path(root, "PlayerCapsule/PlayerCameraRoot"))}},
        {"type": "PlayerCapsuleRotation", "fields": {}},
    ], [
        node("PlayerCameraRoot", [], position=[0, EYE_HEIGHT, 0]),
        _movement_icon(_path(root, "PlayerCapsule/PlayerCameraRoot")),
    ], tag="Player", layer=IGNORE_RAYCAST, position=[x, y, z], rotation=rotation)
    camera_rig = node("CameraRig", [
        {"type": "UpdateTransformPosition", "fields": {}},
        {"type": "UIActions", "fields": {}},
    ], [_camera(far_clip, background, list(camera_children))], position=[x, y + EYE_HEIGHT, z], rotation=rotation)
    manager = node("InteractiveManager", [{"type": "InteractiveManager", "fields": {
        "MoveIcon": ref(_path(root, "PlayerCapsule/MovementIcon"))}}])
    nodes = [capsule, camera_rig, manager]
    if ground:
        nodes.append(boundary(ground))
    return nodes
