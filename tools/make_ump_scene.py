#!/usr/bin/env python3
"""Writes assets/scenes/GoogleUmpScene.json, the consent test screen that the
debug area of the start scene opens.

The screen reads the consent status, updates it with a test geography and the
child tag, loads and shows the consent form, and goes back to the start scene.
Run it after changing the layout."""

import json
import os

from scene_kit import button, call, fill_rect, image, label, node, rect, ref, text, toggle

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "scenes", "GoogleUmpScene.json")

DARK = "#1E2A38"
PANEL = "#263238"
GREY = "#455A64"

CONTROLLER = "GoogleUmpController"
SCREEN = "Canvas/Screen"

# The dropdown's options in the order of the debug geography's values.
GEOGRAPHIES = ["No test geography", "Inside the EEA", "Outside the EEA"]


def op(method):
    return [call(CONTROLLER, "GoogleUmpController", method)]


def closed(n):
    """A button that takes no clicks until the controller opens it, drawn faded
    as the controller draws a closed one."""
    for c in n["components"]:
        if c["type"] == "Button":
            c["fields"]["interactable"] = False
        if c["type"] == "Image":
            c["fields"]["color"] = c["fields"]["color"] + "59"
    return n


def geography_dropdown():
    path = SCREEN + "/DebugGeography"
    return node("DebugGeography", [rect((170, 95), (320, 52)), image("#37474F"),
                                   {"type": "Dropdown", "fields": {
                                       "options": [{"text": g} for g in GEOGRAPHIES], "value": 0,
                                       "itemHeight": 44, "captionText": ref(path + "/Label")}}], [
        node("Label", [fill_rect(), text(GEOGRAPHIES[0], 22)]),
    ])


def screen():
    return node("Screen", [rect((0, 0), (900, 600)), image(PANEL)], [
        label("Title", "Consent test", (0, 255), (800, 56), 38),
        label("TextConsent", "Consent status: press Update", (0, 200), (820, 44), 28, "#FFD54F"),
        label("TextStatus", "", (0, 155), (840, 40), 20, "#B0BEC5"),
        toggle("ChildUser", "Child user", (-190, 95), (300, 52), SCREEN + "/ChildUser", font=24),
        geography_dropdown(),
        button("Update", "Update", (-210, 10), (380, 64), op("UpdateConsentInformation")),
        button("Reset", "Reset", (210, 10), (380, 64), op("ResetConsentInformation"), color=GREY),
        button("Load", "Load form", (-210, -74), (380, 64), op("LoadConsentForm")),
        closed(button("Show", "Show form", (210, -74), (380, 64), op("ShowConsentForm"))),
        button("LoadAndShow", "Load and show", (0, -158), (800, 64), op("LoadAndShowConsentForm")),
        button("Back", "Back", (0, -245), (240, 60), op("LoadMainScene"), color=GREY),
    ])


def debug_overlay():
    return [
        node("DebugLog", [rect((0, 0), (-40, -160), (0, 0), (1, 1)), image("#000000B0"),
                          {"type": "DebugLogComponent", "fields": {"LogOutput": ref("Canvas/DebugLog/Output")}}],
             [node("Output", [fill_rect(12), text("", 16, "#B9F6CA", "LowerLeft")])]),
        button("DebugToggle", "Log", (-50, 40), (80, 44),
               [call("Canvas/DebugLog", "DebugLogComponent", "ToggleLogVisibility")], (1, 0), "#37474F", 18),
    ]


def main():
    canvas = node("Canvas", [
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 0}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                            "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}},
        {"type": "GraphicRaycaster", "fields": {}},
    ], [node("Background", [fill_rect(), image(DARK)]), screen()] + debug_overlay())
    controller = node(CONTROLLER, [{"type": "GoogleUmpController", "fields": {
        "DebugLogComponent": ref("Canvas/DebugLog"),
        "TextConsent": ref(SCREEN + "/TextConsent"),
        "TextStatus": ref(SCREEN + "/TextStatus"),
        "SelectChildUser": ref(SCREEN + "/ChildUser"),
        "SelectDebugGeography": ref(SCREEN + "/DebugGeography"),
        "BtnLoadConsentForm": ref(SCREEN + "/Load"),
        "BtnShowConsentForm": ref(SCREEN + "/Show"),
    }}])
    scene = {"nodes": [
        node("Main Camera", [{"type": "Camera", "fields": {"backgroundColor": "#101820"}}], tag="MainCamera"),
        node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False}}]),
        # Reached from the hub's debug area: flat or in the viewer as the settings say.
        node("VRMode", [{"type": "PlaceVRMode", "fields": {}}]),
        controller,
        canvas,
    ]}
    with open(OUT, "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
