"""Building blocks of the scene files the generators in this folder write:
references, control wiring, nodes, the common components and UI pieces, and
the PNG files that go with them."""

import struct
import zlib

WHITE = "#FFFFFF"
ACCENT = "#1976D2"


def ref(node, component=None):
    r = {"node": node}
    if component:
        r["component"] = component
    return r


def call(node, component, method, arg=None):
    c = {"target": ref(node, component), "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def rect(pos=(0, 0), size=(100, 40), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def fill_rect(inset=0):
    return rect((0, 0), (-2 * inset, -2 * inset), (0, 0), (1, 1))


def image(color, sprite=None, raycast=True, **extra):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(value, size=24, color=WHITE, align="MiddleCenter", rich=False):
    f = {"text": value, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if not rich:
        f["font"] = "Arial.ttf"
    return {"type": "RichLabel" if rich else "Text", "fields": f}


def node(name, components=(), children=(), active=True, **extra):
    n = {"name": name, "active": active, "components": list(components), "children": list(children)}
    n.update(extra)
    return n


def screen_canvas(children=(), name="Canvas", sorting=0):
    """A screen-space canvas that scales with the screen from 1280x720 and takes clicks."""
    return node(name, [
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": sorting}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                                            "matchWidthOrHeight": 0.5}},
        {"type": "GraphicRaycaster", "fields": {}},
    ], children)


def viewer_buttons():
    """The viewer's buttons in a scene away from the hub: the close button
    returns to the hub, VR off in the settings opens the scene flat, and the
    chosen quality level holds in a scene started on its own."""
    return node("Cardboard", [{"type": "CardboardManager", "fields": {}}, {"type": "PlaceVRMode", "fields": {}},
                              {"type": "StoredQualityLevel", "fields": {}}])


def label(name, value, pos, size, font=24, color=WHITE, align="MiddleCenter", amin=(0.5, 0.5), rich=False):
    return node(name, [rect(pos, size, amin), text(value, font, color, align, rich)])


def button(name, caption, pos, size, on_click, amin=(0.5, 0.5), color=ACCENT, font=24, active=True):
    return node(name, [rect(pos, size, amin), image(color),
                       {"type": "Button", "fields": {"onClick": on_click}}],
                [node("Text", [fill_rect(), text(caption, font)])], active=active)


def toggle(name, caption, pos, size, path, on_change=(), is_on=False, amin=(0.5, 0.5), font=22):
    """An on/off switch as one row: a box with its check and a caption. The
    whole row takes the click; `path` is the row's own path, for the check."""
    w, h = size
    box = h - 12
    return node(name, [rect(pos, size, amin), image("#00000001"),
                       {"type": "Toggle", "fields": {"isOn": is_on, "graphic": ref(path + "/Box/Check"),
                                                     "onValueChanged": list(on_change)}}], [
        node("Box", [rect((-w / 2 + box / 2 + 4, 0), (box, box)), image(WHITE, raycast=False)], [
            node("Check", [fill_rect(box // 6), image(ACCENT, raycast=False)]),
        ]),
        label("Label", caption, (box / 2 + 8, 0), (w - box - 16, h - 4), font, WHITE, "MiddleLeft"),
    ])


def mesh_renderer(kind, color, shadows=True):
    """A MeshRenderer of a built-in mesh; castShadows is written only when off."""
    fields = {"mesh": kind, "color": color}
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def box_collider(size, center=(0, 0, 0), trigger=False):
    fields = {"size": list(size), "center": list(center)}
    if trigger:
        fields["isTrigger"] = True
    return {"type": "BoxCollider", "fields": fields}


def png_bytes(width, height, rows, bit_depth=8, colour_type=6):
    """A PNG file's bytes: `rows` are the image's rows top to bottom, each its
    pixels' bytes (colour type 6: RGBA, 0: grey), unfiltered."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
