#!/usr/bin/env python3
"""Writes assets/scenes/Shooter.json, the target range: a walled range with
round targets on posts, the player's character with its follow camera, the
bullet and the two hit effects, and a button back to the start scene.

The player starts at the firing line looking down the range, with the first
target under the centre of the screen. Run it after changing the layout."""

import json
import os

from scene_kit import box_collider, call, image, mesh_renderer, node, rect, screen_canvas, text, viewer_buttons

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "scenes", "Shooter.json")

# Enum values as the scene files store them.
BOX, SPHERE, CYLINDER, CAPSULE = 0, 1, 2, 3
DIRECTIONAL = 0
SOFT_SHADOWS = 2

PLAYER_LAYER, ENEMY_LAYER = 8, 9
PLAYER = "PlayerArmature"
START = (0, 0, -6)
# The follow camera: over the right shoulder, this far behind.
PIVOT_HEIGHT = 1.5
SHOULDER = (0.75, 0.35, 0)
DISTANCE = 4.0
EYE = (START[0] + SHOULDER[0], START[1] + PIVOT_HEIGHT + SHOULDER[1], START[2] - DISTANCE)

# Targets: where each board's centre is. The first lies on the line of sight at the start.
TARGETS = [(EYE[0], EYE[1], 10), (-4, 1.4, 7), (5, 2.0, 12), (-7, 2.4, 16), (8.5, 1.3, 17), (-1.5, 2.6, 19)]
BOARD = 1.4  # diameter
BOARD_DEPTH = 0.2  # of its collider; the rings lie inside it, so the aim marker shows on the face

# The range: ground from x -15 to 15 and z -16 to 24, walled all round.
HALF_WIDTH, NEAR, FAR, WALL_HEIGHT = 15, -16, 24, 5


def solid(name, position, size, color):
    """A box that is seen and hit: ground, walls, barriers."""
    return node(name, [mesh_renderer(BOX, color), box_collider((1, 1, 1))], position=list(position), scale=list(size))


def target(i, x, y, z):
    """A round board on a post: the board is the target, the post is not."""
    rings = [(BOARD, "#FAFAFA"), (BOARD * 0.72, "#D32F2F"), (BOARD * 0.44, "#FAFAFA"), (BOARD * 0.18, "#D32F2F")]
    faces = [node("Ring%d" % (k + 1), [mesh_renderer(CYLINDER, color)], position=[0, 0, -0.03 - 0.012 * k],
                  rotation=[90, 0, 0], scale=[d, 0.02 + 0.001 * k, d]) for k, (d, color) in enumerate(rings)]
    post_height = y - BOARD / 2
    post = node("Post", [mesh_renderer(CYLINDER, "#6D4C41"), {"type": "CapsuleCollider", "fields": {
        "radius": 0.5, "height": 2}}], position=[0, -BOARD / 2 - post_height / 2, 0.05],
        scale=[0.12, post_height / 2, 0.12])
    return node("Target%d" % i, [box_collider((BOARD, BOARD, BOARD_DEPTH)), {"type": "BulletTarget", "fields": {}}],
                faces + [post], layer=ENEMY_LAYER, position=[x, y, z])


def player():
    return node(PLAYER, [
        {"type": "CharacterController", "fields": {"center": [0, 0.9, 0], "height": 1.8, "radius": 0.35}},
        {"type": "StarterAssetsInputs", "fields": {}},
        {"type": "PlayerInput", "fields": {}},
        {"type": "ThirdPersonController", "fields": {"moveSpeed": 2.5, "sprintSpeed": 5.3}},
        # Layer 1 is the aiming layer; the range's character starts with it raised.
        {"type": "Animator", "fields": {"layerWeights": [1, 1]}},
        {"type": "ThirdPersonShooterController", "fields": {
            "normalSensivity": 1.0, "aimColliderMask": ["Default", "Enemy"],
            "debugTransform": {"node": "AimMarker"},
            "pfBulletProjectile": {"template": "BulletProjectile"},
            "spawnBulletPosition": {"node": PLAYER + "/SpawnBulletPosition"},
            "crosshair": {"node": "Canvas/Crosshair"}}},
    ], [
        node("Body", [mesh_renderer(CAPSULE, "#3949AB")], position=[0, 0.75, 0], scale=[0.6, 0.7, 0.6]),
        node("Head", [mesh_renderer(SPHERE, "#FFCC80")], position=[0, 1.62, 0], scale=[0.36, 0.36, 0.36]),
        node("Visor", [mesh_renderer(BOX, "#263238")], position=[0, 1.65, 0.15], scale=[0.28, 0.09, 0.1]),
        node("Gun", [mesh_renderer(BOX, "#37474F")], position=[0.3, 1.2, 0.45], scale=[0.1, 0.12, 0.6]),
        node("SpawnBulletPosition", [], position=[0.3, 1.2, 0.85]),
    ], layer=PLAYER_LAYER, position=list(START))


def follow_camera():
    return node("PlayerFollowCamera", [{"type": "FollowCamera", "fields": {
        "target": {"node": PLAYER, "component": "ThirdPersonController"},
        "camera": {"node": "PlayerFollowCamera/Main Camera", "component": "Camera"},
        "pivotHeight": PIVOT_HEIGHT, "shoulderOffset": list(SHOULDER), "cameraDistance": DISTANCE,
        "collisionMask": ["Default"]}}], [
        # A near plane close to the eye, so that the camera pulled in beside a
        # wall (or to the character's head) keeps it out of the wall.
        node("Main Camera", [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.1,
                                                            "farClipPlane": 300, "clearFlags": 1,
                                                            "backgroundColor": "#A9CBE8"}}], tag="MainCamera"),
    ], position=list(EYE))


def bullet():
    return node("BulletProjectile", [
        {"type": "SphereCollider", "fields": {"radius": 0.12, "isTrigger": True}},
        {"type": "Rigidbody", "fields": {"mass": 0.1, "useGravity": False, "freezeRotation": True}},
        {"type": "BulletProjectile", "fields": {"vfxHitGreen": {"template": "vfxHitGreen"},
                                                "vfxHitRed": {"template": "vfxHitRed"}}},
        {"type": "PlayerAction", "fields": {"enemyLayer": ["Enemy"]}},
    ], [node("Visual", [mesh_renderer(CAPSULE, "#FFC107", False)], rotation=[90, 0, 0], scale=[0.12, 0.16, 0.12])],
        layer="Ignore Raycast")


def effect(name, color):
    """A burst: a core and sparks around it that fly apart as the burst
    swells, so some come out in front of the board the bullet went into."""
    sparks = []
    for k, (dx, dy, dz) in enumerate([(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1),
                                      (0.6, 0.6, -0.6), (-0.6, 0.6, -0.6), (0.6, -0.6, -0.6), (-0.6, -0.6, -0.6),
                                      (0.6, 0.6, 0.6), (-0.6, 0.6, 0.6), (0.6, -0.6, 0.6), (-0.6, -0.6, 0.6)]):
        sparks.append(node("Spark%d" % (k + 1), [mesh_renderer(SPHERE, color, False)], position=[dx, dy, dz],
                           scale=[0.35, 0.35, 0.35]))
    return node(name, [{"type": "HitEffect", "fields": {"lifetime": 1.2, "peakScale": 5}}],
                [node("Core", [mesh_renderer(SPHERE, color, False)], scale=[0.8, 0.8, 0.8])] + sparks,
                scale=[0.25, 0.25, 0.25])


def range_geometry():
    width, length = 2 * HALF_WIDTH, FAR - NEAR
    mid_z = (FAR + NEAR) / 2
    concrete, berm = "#A1A1A1", "#B08D5B"
    return node("Range", [], [
        solid("Ground", (0, -0.5, mid_z), (width, 1, length), "#7C8B5A"),
        solid("WallBack", (0, WALL_HEIGHT / 2, FAR + 0.5), (width + 2, WALL_HEIGHT, 1), berm),
        solid("WallFront", (0, WALL_HEIGHT / 2, NEAR - 0.5), (width + 2, WALL_HEIGHT, 1), concrete),
        solid("WallLeft", (-HALF_WIDTH - 0.5, WALL_HEIGHT / 2, mid_z), (1, WALL_HEIGHT, length), concrete),
        solid("WallRight", (HALF_WIDTH + 0.5, WALL_HEIGHT / 2, mid_z), (1, WALL_HEIGHT, length), concrete),
        solid("BarrierLeft", (-5, 0.45, 4), (3, 0.9, 0.6), "#8D6E63"),
        solid("BarrierRight", (6, 0.45, 6), (2.5, 0.9, 0.6), "#8D6E63"),
        solid("FiringLine", (0, 0.01, -4.5), (8, 0.02, 0.15), "#FFF59D"),
    ])


def crosshair():
    """Where a click aims, flat: the centre of the screen. Four dark-edged
    bars round a gap and a dot; it takes no clicks, so a click on it shoots."""
    bars = []
    for name, pos, size in (("Left", (-17, 0), (16, 3)), ("Right", (17, 0), (16, 3)),
                            ("Up", (0, 17), (3, 16)), ("Down", (0, -17), (3, 16)), ("Dot", (0, 0), (4, 4))):
        edge = (size[0] + 2, size[1] + 2)
        bars.append(node(name + "Edge", [rect(pos, edge), image("#263238C0", raycast=False)]))
        bars.append(node(name, [rect(pos, size), image("#FFFFFF", raycast=False)]))
    return node("Crosshair", [rect((0, 0), (56, 56))], bars)


def canvas():
    """The way back to the hub, the range's name and the crosshair."""
    return screen_canvas([
        crosshair(),
        node("Back", [rect((100, -50), (170, 64), (0, 1)), {"type": "Image", "fields": {"color": "#263238D0"}},
                      {"type": "Button", "fields": {"onClick": [
                          call("SceneController", "MainSceneController", "LoadScene", "Start")]}}],
             [node("Text", [rect((0, 0), (170, 64), (0.5, 0.5)), text("Back", 28)])]),
        node("Title", [rect((0, -40), (400, 50), (0.5, 1)), text("Target Range", 30, "#263238")]),
    ])


def shooter():
    return {
        "layers": {str(PLAYER_LAYER): "Player", str(ENEMY_LAYER): "Enemy"},
        "nodes": [
            player(),
            follow_camera(),
            node("AimMarker", [mesh_renderer(SPHERE, "#FFEB3B", False)], position=[EYE[0], EYE[1], TARGETS[0][2]],
                 scale=[0.25, 0.25, 0.25]),
            node("Directional Light", [{"type": "Light", "fields": {"type": DIRECTIONAL, "color": "#FFF4E0",
                                                                    "intensity": 1.1, "shadows": SOFT_SHADOWS,
                                                                    "shadowStrength": 0.55}}],
                 rotation=[50, -30, 0]),
            node("RenderSettings", [{"type": "SceneRenderSettings", "fields": {
                "ambientLight": "#6A7380", "skyColor": "#A9CBE8"}}]),
            range_geometry(),
            node("Targets", [], [target(i + 1, *t) for i, t in enumerate(TARGETS)]),
            node("SceneController", [{"type": "MainSceneController", "fields": {}}]),
            node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False}}]),
            canvas(),
            viewer_buttons(),
        ],
        "templates": [bullet(), effect("vfxHitGreen", "#00E676"), effect("vfxHitRed", "#FF3B3B")],
    }


if __name__ == "__main__":
    with open(OUT, "w") as f:
        json.dump(shooter(), f, indent=1, ensure_ascii=False)
        f.write("\n")
