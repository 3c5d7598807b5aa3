#!/usr/bin/env python3
"""Writes assets/scenes/Start.json, the hub's start scene.

The scene is plain data; this script only keeps its repetitive parts (panels,
labels, buttons, shop entries) in one place. Run it after changing the layout."""

import json
import os

from scene_kit import ACCENT, WHITE, button, call, fill_rect, image, label, node, rect, ref, text

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "scenes", "Start.json")

# The catalogue: AppName, scene, title. Scenes not built yet are still listed
# so the shop shows every app; a launch of one of them says so and goes back.
ENVIRONMENTS = [
    ("AutumnDemo1", "AutumnDemo1", "Autumn Forest"),
    ("AutumnDemo2", "AutumnDemo2", "Autumn Lake"),
    ("AutumnDemo3", "AutumnDemo3", "Autumn Valley"),
    ("AutumnDemo4", "AutumnDemo4", "Autumn Hills"),
    ("AutumnDemo5", "AutumnDemo5", "Autumn Path"),
    ("MedievalEnv1", "MedievalEnv1", "Castle Walls"),
    ("MedievalEnv4", "MedievalEnv4", "Old Keep"),
    ("TropicalNature1", "TropicalNature1", "Tropical Bay"),
    ("QnQ", "QnQ", "Quiet and Quick"),
]
MINI_GAMES = [
    ("CoinHunt", "CoinHunt", "Coin Hunt"),
    ("Meditation", "Meditation", "Meditation"),
    ("Shooter", "Shooter", "Target Range"),
]


DARK = "#1E2A38"
PANEL = "#263238"
GOLD = "#F4C542"


MENU = "Canvas/Menu"
MANAGER = "StartSceneManager"


def consent_panel():
    return node("Consent", [fill_rect(), image(DARK), {"type": "Gdpr", "fields": {}}], [
        label("Title", "Welcome to Solvane", (0, 160), (900, 70), 44),
        label("Body", "We use your data to show ads and to improve the game. "
              "Read how in our privacy policy.", (0, 40), (900, 140), 26),
        button("Policy", "Privacy policy", (-170, -120), (300, 64),
               [call("Canvas/Menu/Consent", "Gdpr", "OpenURL", "https://solvane.example/privacy")], color="#455A64"),
        button("Accept", "Accept", (170, -120), (300, 64), [call(MENU, "StartSceneMenu", "GDPRAccept")]),
    ], active=False)


# Prices of the shop, coins and diamonds. The three free apps are unlocked on
# every start; the others are within reach of a new player's 4 coins after a
# rewarded top-up or two (each pays 1 to 5 coins and 0 or 1 diamond).
FREE_APPS = ("AutumnDemo1", "AutumnDemo2", "MedievalEnv4")
PRICES = {
    "AutumnDemo3": (5, 0), "AutumnDemo4": (6, 0), "AutumnDemo5": (6, 0), "MedievalEnv1": (7, 0),
    "TropicalNature1": (7, 0), "QnQ": (8, 0), "CoinHunt": (6, 1), "Meditation": (5, 1), "Shooter": (8, 1),
}
SHOP = "Canvas/Menu/MainView/Shop"


def shop_price(name):
    return (0, 0) if name in FREE_APPS else PRICES.get(name, (6, 0))


def balance_binder():
    """Keeps the top bar's balances equal to the manager's, which a purchase
    changes without refreshing the labels. The countdown label is the timed
    rewards' own, so it is not bound here."""
    bar = "Canvas/Menu/MainView/TopBar/"
    return node("BalanceBinder", [{"type": "UpdateUIText", "fields": {
        "coinText": ref(bar + "Coins", "RichLabel"), "diamondText": ref(bar + "Diamonds", "RichLabel")}}])


def shop_entry(i, app):
    """A card of the shop's grid: the entry's own image is the app's icon and
    its button buys or opens it. The title and the prices sit on a band at the
    top, outside the lock overlay, so a locked app's price stays readable, and
    clear of the daily reward strip, which may reach a bottom corner card."""
    name, _, title = app
    path = SHOP + "/" + name
    coins, diamonds = shop_price(name)
    free = name in FREE_APPS
    band = 58
    children = [
        node("Caption", [rect((0, -band / 2), (0, band), (0, 1), (1, 1)), image("#000000C8", raycast=False)]),
        label("Title", title, (0, 86), (172, 26), 18),
        node("Price", [rect((0, 61), (172, 24))], [
            node("CoinIcon", [rect((-64, 0), (18, 18)), image(WHITE, "icons/CoinHunt.png", raycast=False)]),
            label("Coins", str(coins), (-26, 0), (52, 24), 18, GOLD, "MiddleLeft", rich=True),
            node("DiamondIcon", [rect((16, 0), (14, 14)), image("#4FC3F7", raycast=False)]),
            label("Diamonds", str(diamonds), (50, 0), (52, 24), 18, "#4FC3F7", "MiddleLeft", rich=True),
        ]),
        node("Lock", [rect((0, -band / 2), (0, -band), (0, 0), (1, 1)), image("#000000AA", raycast=False)],
             [label("Text", "Locked", (0, 0), (160, 36), 24, GOLD)], active=not free),
    ]
    # The shop's GridLayout places and sizes the entries.
    return node(name, [
        rect((0, 0), (180, 200)),
        image(WHITE, "icons/" + name + ".png"),
        {"type": "Button", "fields": {"onClick": [call(path, "ShopItem", "Buy")]}},
        {"type": "ShopItem", "fields": {
            "coinsCost": coins, "diamondsCost": diamonds, "itemName": name, "unlocked": free,
            "StartSceneManager": ref(MANAGER), "StartSceneMenu": ref(MENU),
            "CoinsText": ref(path + "/Price/Coins"), "DiamondsText": ref(path + "/Price/Diamonds")}},
    ], children)


def main_view(apps):
    return node("MainView", [fill_rect(), image(DARK)], [
        node("TopBar", [rect((0, -45), (0, 90), (0, 1), (1, 1)), image("#102027")], [
            node("CoinIcon", [rect((40, 0), (44, 44), (0, 0.5)), image(WHITE, "icons/CoinHunt.png", raycast=False)]),
            label("Coins", "0", (125, 0), (100, 50), 34, GOLD, "MiddleLeft", (0, 0.5), rich=True),
            node("DiamondIcon", [rect((220, 0), (40, 40), (0, 0.5)), image("#4FC3F7", raycast=False)]),
            label("Diamonds", "0", (295, 0), (100, 50), 34, "#4FC3F7", "MiddleLeft", (0, 0.5), rich=True),
            label("Reward", "d:h:m:s", (-250, 0), (170, 50), 24, WHITE, "MiddleCenter", (1, 0.5), rich=True),
            button("Promotion", "More games", (-85, 0), (150, 56),
                   [call("Promotion", "PromotionButton", "ClickPromotionButton")], (1, 0.5), "#6D4C41", 18),
        ]),
        # The strip right under the top bar (90 to 134 units from the top) is
        # kept free for the VR switch's warning (vr/vr_manager.cpp) on every
        # panel; the title sits below it.
        label("ShopTitle", "Choose your place", (0, -165), (700, 50), 32, amin=(0.5, 1)),
        # Below the title and above the daily reward strip, whatever the screen's shape.
        node("Shop", [rect((0, -40), (-40, -320), (0, 0), (1, 1)),
                      {"type": "GridLayout", "fields": {"cellSize": [180, 184], "spacing": [16, 16], "padding": 8}}],
             [shop_entry(i, a) for i, a in enumerate(apps)]),
        balance_binder(),
        button("Settings", "Settings", (160, 70), (180, 56), [call(MENU, "StartSceneMenu", "ChangeState", "Settings")],
               (0, 0), "#455A64", 22),
        node("DailyRewardsLandscape", [rect((-170, 60), (300, 80), (1, 0)), image("#00695C")], [
            label("Text", "Daily reward", (-50, 0), (180, 40), 22),
            button("Open", "Open", (85, 0), (110, 52), [call(MANAGER, "StartSceneManager", "ShowRewardCanvas")],
                   color="#00897B", font=20),
        ], active=False),
    ], active=False)


def item_settings():
    sprites = [{"appName": n, "sprite": "icons/%s.png" % n} for n, _, _ in ENVIRONMENTS + MINI_GAMES]
    return node("ItemSettings", [fill_rect(), image(PANEL),
                                 {"type": "ItemSettings", "fields": {"StartSceneManager": ref(MANAGER)}}], [
        label("ItemTitle", "", (0, 200), (640, 60), 40, rich=True),
        node("ItemIcon", [rect((0, 60), (220, 220)), image(WHITE, raycast=False, preserveAspect=True)]),
        button("Play", "Play", (120, -150), (220, 70), [call(MANAGER, "StartSceneManager", "PlayGame")]),
        button("Back", "Back", (-120, -150), (220, 70), [call(MENU, "StartSceneMenu", "LastState")], color="#455A64"),
        node("SpritesManager", [{"type": "SpritesManager", "fields": {"sprites": sprites}}]),
    ], active=False)


POPUP = "Canvas/Menu/PopUp"


def hidden(n):
    n["active"] = False
    return n


def popup():
    """The shop's question. The ad controller finds it at POPUP; the relay
    that the shop entries call sits inside it."""
    box = POPUP + "/Box/"
    return node("PopUp", [fill_rect(), image("#000000C0"), {"type": "PopUp", "fields": {
        "DebugLogComponent": ref("Canvas/DebugLog"), "StartSceneManager": ref(MANAGER), "StartSceneMenu": ref(MENU),
        "NoButton": ref(box + "No"), "YesButton": ref(box + "Yes"), "OkButton": ref(box + "OK"),
        "TextMessage": ref(box + "Question"), "LoadingImg": ref(box + "LoadingImg"),
        "LoadingText": ref(box + "LoadingText")}}], [
        node("Box", [rect((0, 0), (680, 360)), image(PANEL)], [
            label("Question", "", (0, 60), (620, 160), 28, rich=True),
            button("Yes", "Yes", (-130, -110), (200, 64), [call(POPUP, "PopUp", "clickedYes")]),
            button("No", "No", (130, -110), (200, 64), [call(POPUP, "PopUp", "clickedNo")], color="#455A64"),
            button("OK", "OK", (0, -110), (200, 64), [call(POPUP, "PopUp", "clickedOk")], active=False),
            node("LoadingImg", [rect((0, 40), (90, 90)),
                                image(ACCENT, raycast=False, type="Filled", fillMethod="Radial360", fillAmount=0.75)],
                 active=False),
            hidden(label("LoadingText", "Loading ad...", (0, -70), (400, 40), 26)),
        ]),
        node("ShopManager", [{"type": "ShopManager", "fields": {"PopUp": ref(POPUP)}}]),
    ], active=False)


SCREEN = "Canvas/Menu/InterstitialLoader"
SETTINGS = SCREEN + "/GameSettings"
# The settings as a state of the start menu, reached from the main view.
MENU_SETTINGS = MENU + "/Settings"


def switch(panel, key, caption, y):
    """A yes/no pair storing 1 or 0 under `key`; the labels come from here."""
    path = panel + "/" + key

    def half(name, yes, x):
        return node(name, [rect((x, 0), (120, 52)), image(WHITE),
                           {"type": "Button", "fields": {"onClick": [
                               call(path + "/" + name, "ButtonManager", "setInt", 1 if yes else 0)]}},
                           {"type": "ButtonManager", "fields": {
                               "yesButton": yes, "prefVariableName": key, "text": "Yes" if yes else "No"}}],
                    [node("Text", [fill_rect(), text("Yes" if yes else "No", 22, "#000000")])])

    return node(key, [rect((0, y), (560, 56)), {"type": "ButtonsManagerWrapper", "fields": {}}], [
        label("Caption", caption, (-170, 0), (220, 52), 24, WHITE, "MiddleLeft"),
        half("ButtonManagerNo", False, 70),
        half("ButtonManagerYes", True, 200),
    ])


def settings_panel(path, active=False):
    """The settings panel (GameSettings) at `path`, the node it is written to."""
    return node("GameSettings", [rect((0, -10), (620, 380)), image(PANEL),
                                 {"type": "GameSettings", "fields": {
                                     "StartSceneMenu": ref(MENU),
                                     "VRMode": ref(path + "/VRMode"),
                                     "Gamepad": ref(path + "/Gamepad"),
                                     "GamepadChecking": ref(path + "/GamepadChecking"),
                                     "Automove": ref(path + "/Automove"),
                                     "ShowPointer": ref(path + "/Showpointer")}}], [
        switch(path, "VRMode", "VR mode", 150),
        switch(path, "Automove", "Auto-move", 85),
        switch(path, "Showpointer", "Pointer", 20),
        switch(path, "Gamepad", "Gamepad", -45),
        button("GamepadChecking", "Test gamepad", (-140, -120), (240, 52),
               [call(path, "GameSettings", "ShowGamepadTesting")], color="#455A64", font=20),
        # The quality selector's place, hidden until the selector exists with its
        # levels and wiring: an empty list that does nothing is no control.
        node("Quality", [rect((140, -120), (240, 52)), image("#37474F"),
                         {"type": "Dropdown", "fields": {"options": [], "captionText": ref(path + "/Quality/Label")}}],
             [node("Label", [fill_rect(), text("Quality", 20)])], active=False),
    ], active=active)


def menu_settings():
    """The settings in the start menu, opened from the main view. Back goes to the
    main view by name: the menu remembers one state, which the gamepad test
    (opened from here) would take."""
    return node("Settings", [fill_rect(), image(DARK)], [
        label("Title", "Settings", (0, 205), (600, 44), 36),
        settings_panel(MENU_SETTINGS + "/GameSettings", active=True),
        button("Back", "Back", (0, -260), (240, 70), [call(MENU, "StartSceneMenu", "ChangeState", "MainView")],
               color="#455A64"),
    ], active=False)


def interstitial_loader():
    # Waiting look from the scene: image and text shown, next control and settings hidden.
    return node("InterstitialLoader", [fill_rect(), image(DARK),
                                       {"type": "InterstitialLoader", "fields": {
                                           "GameSettings": ref(SETTINGS),
                                           "NextButton": ref(SCREEN + "/Next"),
                                           "LoadingImg": ref(SCREEN + "/LoadingImg"),
                                           "LoadingText": ref(SCREEN + "/LoadingText")}}], [
        node("LoadingImg", [rect((0, 120), (96, 96)), image(ACCENT, "icons/CoinHunt.png", raycast=False)]),
        label("LoadingText", "Loading ad...", (0, 30), (800, 60), 34),
        settings_panel(SETTINGS),
        button("Next", "Next", (0, -260), (240, 70),
               [call(MANAGER, "StartSceneManager", "LoadSceneAdditive")], active=False),
    ], active=False)


def loader():
    return node("Loader", [fill_rect(), image(DARK), {"type": "Loader", "fields": {"Debuger": ref("Canvas/Debugger")}}], [
        label("Text", "Loading...", (0, 60), (600, 60), 34),
        node("Bar", [rect((0, -20), (600, 28)), image("#37474F")], [
            node("Fill", [fill_rect(2), image(ACCENT, type="Filled", fillMethod="Horizontal", fillAmount=0)]),
        ]),
    ], active=False)


def gamepad_test():
    return node("GamepadTest", [fill_rect(), image(DARK)], [
        label("Text", "Press any gamepad button", (0, 40), (800, 60), 32),
        button("Back", "Back", (0, -120), (220, 64), [call(MENU, "StartSceneMenu", "LastState")], color="#455A64"),
    ], active=False)


def debug_overlay():
    return [
        node("DebugLog", [rect((0, 0), (-40, -160), (0, 0), (1, 1)), image("#000000B0"),
                          {"type": "DebugLogComponent", "fields": {"LogOutput": ref("Canvas/DebugLog/Output")}}],
             [node("Output", [fill_rect(12), text("", 16, "#B9F6CA", "LowerLeft")])]),
        button("DebugToggle", "Log", (-50, 40), (80, 44),
               [call("Canvas/DebugLog", "DebugLogComponent", "ToggleLogVisibility")], (1, 0), "#37474F", 18,
               active=False),
        node("Debugger", [rect((30, 30), (60, 60), (0, 0)),
                          {"type": "Debugger", "fields": {"unlockedObject": ref("Canvas/DebugToggle"),
                                                          "StartSceneManager": ref(MANAGER)}}],
             [node("Unlocker", [fill_rect(), image("#FFFFFF08"), {"type": "Button", "fields": {}}])]),
    ]


def rate_popup():
    return node("RatePopup", [fill_rect(), image("#000000C0")], [
        node("Box", [rect((0, 0), (640, 320)), image(PANEL)], [
            label("Text", "Enjoying Solvane? Rate us in the store!", (0, 60), (580, 120), 28),
            button("Rate", "Rate", (-120, -90), (200, 64), [call("RateAppPopup", "RateAppPopup", "RatePopOk")]),
            button("Later", "Later", (120, -90), (200, 64), [call("RateAppPopup", "RateAppPopup", "RatePopClose")],
                   color="#455A64"),
        ]),
    ], active=False)


def daily_rewards():
    days = [node("Day%d" % d, [rect((-330 + (d - 1) * 110, 0), (96, 120)), image("#37474F")],
                 [label("Text", "Day %d" % d, (0, 30), (96, 30), 18),
                  label("Prize", prize, (0, -20), (96, 40), 20, GOLD)])
            for d, prize in enumerate(["2 coins", "3 coins", "1 gem", "5 coins", "6 coins", "2 gems", "10 coins"], 1)]
    return node("DailyRewardsLandscapeCanvas", [fill_rect(), image("#000000C0"), {"type": "PanelToggle", "fields": {}}], [
        node("Box", [rect((0, 0), (860, 360)), image(PANEL)], [
            label("Title", "Daily rewards", (0, 130), (600, 50), 34),
            node("Days", [fill_rect()], days),
            button("Claim", "Claim", (-110, -130), (180, 56), [call("RewardManager", "DailyRewardCalendar", "ClaimToday")]),
            button("Close", "Close", (110, -130), (180, 56),
                   [call("Canvas/DailyRewardsLandscapeCanvas", "PanelToggle", "Hide")], color="#455A64"),
        ]),
    ], active=False)


def main():
    apps = ENVIRONMENTS + MINI_GAMES
    app_list = [{"AppName": n, "SceneName": s, "AppTitle": t, "AppIcon": "icons/%s.png" % n} for n, s, t in apps]
    canvas = node("Canvas", [
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 0}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                            "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}},
        {"type": "GraphicRaycaster", "fields": {}},
    ], [
        node("Menu", [fill_rect(), {"type": "StartSceneMenu", "fields": {"defaultState": "Consent"}}], [
            consent_panel(), main_view(apps), item_settings(), popup(), interstitial_loader(), loader(),
            gamepad_test(), menu_settings(),
        ]),
        daily_rewards(),
        rate_popup(),
    ] + debug_overlay())
    manager = node(MANAGER, [{"type": "StartSceneManager", "fields": {
        "StartSceneMenu": ref(MENU),
        "FirebaseSetup": ref("FirebaseSetup"),
        "GoogleAdMobController": ref("GoogleAdMobController"),
        "DebugLogComponent": ref("Canvas/DebugLog"),
        "InterstitialLoader": ref("Canvas/Menu/InterstitialLoader"),
        "DailyRewardsLandscapeCanvas": ref("Canvas/DailyRewardsLandscapeCanvas"),
        "RewardManager": ref("RewardManager"),
        "DailyRewardsLandscape": ref("Canvas/Menu/MainView/DailyRewardsLandscape"),
        "diamondsTextObj": ref("Canvas/Menu/MainView/TopBar/Diamonds"),
        "coinsTextObj": ref("Canvas/Menu/MainView/TopBar/Coins"),
        "rewardTextObj": ref("Canvas/Menu/MainView/TopBar/Reward"),
        "progressBarImgObject": ref("Canvas/Menu/Loader/Bar/Fill"),
        "appList": app_list,
        "MiniAppsList": [{"AppName": n} for n, _, _ in MINI_GAMES],
        "IsSingleVRSolvaneAppKey": 0,
        "InterstitialID": "solvane-test/interstitial",
        "RewardedAdID": "solvane-test/rewarded",
    }}, {"type": "VRManager", "fields": {
        "DebugLogComponent": ref("Canvas/DebugLog"), "on": True, "extendedDebug": True, "IgnoreSavedPrefs": False}}])
    ad_controller = node("GoogleAdMobController", [{"type": "GoogleAdMobController", "fields": {
        "AdDebug": False,
        "DebugLogComponent": ref("Canvas/DebugLog"),
        "StartSceneManager": ref(MANAGER),
        "PopUp": ref("Canvas/Menu/PopUp"),
        "showFpsMeter": True,
        "fpsMeter": ref("GoogleAdMobController/AdCanvas/Fps"),
        "statusText": ref("GoogleAdMobController/AdCanvas/Status"),
    }}], [
        node("AdCanvas", [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 5}},
                          {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                              "referenceResolution": [1280, 720],
                                                              "matchWidthOrHeight": 0.5}}], [
            label("Status", "", (10, 14), (600, 24), 16, "#B0BEC5", "LowerLeft", (0, 0)),
            label("Fps", "", (-60, 14), (110, 24), 16, "#B0BEC5", "LowerRight", (1, 0)),
        ]),
    ])
    scene = {
        "nodes": [
            node("Main Camera", [{"type": "Camera", "fields": {"backgroundColor": "#101820"}}], tag="MainCamera"),
            node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False}}]),
            manager,
            ad_controller,
            node("FirebaseSetup", [{"type": "FirebaseSetup", "fields": {"StartSceneManager": ref(MANAGER, "StartSceneManager")}}]),
            node("RateAppPopup", [{"type": "RateAppPopup", "fields": {"popup": ref("Canvas/RatePopup")}}]),
            node("Promotion", [{"type": "PromotionButton", "fields": {}}]),
            node("RewardManager", [{"type": "DailyRewardCalendar", "fields": {
                "prizes": [{"unit": u, "amount": a} for u, a in
                           [("coins", 2), ("coins", 3), ("diamonds", 1), ("coins", 5), ("coins", 6), ("diamonds", 2), ("coins", 10)]],
                "restartAfterMissedDay": True, "keyPrefix": "DailyReward"}}], active=False),
            canvas,
        ],
    }
    with open(OUT, "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
