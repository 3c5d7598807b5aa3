#!/usr/bin/env python3
"""Writes assets/scenes/Start.json, the hub's start scene.

The scene is plain data; this script only keeps its repetitive parts (panels,
labels, buttons, shop entries) in one place. Run it after changing the layout."""

import json
import os

from scene_kit import ACCENT, WHITE, button, call, fill_rect, image, label, node, rect, ref, text, toggle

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
CARD = "#2E3B44"
# The hub's panels lie over a picture of a place (the backdrop): each tints it
# dark enough for its text, the main view the least. One tint over the picture
# and no more: on a phone's renderer every full-screen layer costs its fill.
VIEW_TINT = "#1E2A3890"
DIALOG_TINT = "#1E2A38D8"
# The build renders these (tools/make_thumbnails.cpp, the viewpoints in
# tools/thumbnail_views.json); without them the hub falls back to icons/.
PICTURES = "thumbnails/"


MENU = "Canvas/Menu"
MANAGER = "StartSceneManager"


def consent_panel():
    return node("Consent", [fill_rect(), image(DIALOG_TINT), {"type": "Gdpr", "fields": {}}], [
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


def bold(n):
    """A label node set in the bold face."""
    n["components"][1]["fields"]["fontStyle"] = "Bold"
    return n


def shop_entry(i, app):
    """A card of the shop's grid: a picture of the place or mini-app under a
    rounded strip with its title and prices, and its button buys or opens it.
    The strip lies inside the card's top edge, above the lock's shade, so a
    locked app's price stays readable, and clear of the daily reward strip,
    which may reach a bottom corner card. The picture has the shape of the
    card's lower part (thumbnails are 256x176)."""
    name, _, title = app
    path = SHOP + "/" + name
    coins, diamonds = shop_price(name)
    free = name in FREE_APPS
    top = (0.5, 1)
    children = [
        node("Picture", [rect((0, 63), (172, 118), (0.5, 0)),
                         image(WHITE, PICTURES + name + ".png", raycast=False, preserveAspect=True)]),
        # The shade has the card's rounded shape, so no dark corner shows past it.
        node("Lock", [fill_rect(), image("#000000A0", "icons/CardMask.png", raycast=False)],
             [label("Text", "Locked", (0, -30), (160, 36), 24, GOLD)], active=not free),
        node("Caption", [rect((0, -32), (164, 52), top), image("#000000B4", "icons/PriceStrip.png", raycast=False)]),
        bold(label("Title", title, (0, -20), (160, 24), 17, amin=top)),
        node("Price", [rect((0, -45), (160, 22), top)], [
            node("CoinIcon", [rect((-62, 0), (18, 18)), image(WHITE, "icons/CoinHunt.png", raycast=False)]),
            label("Coins", str(coins), (-28, 0), (44, 22), 17, GOLD, "MiddleLeft", rich=True),
            node("DiamondIcon", [rect((18, 0), (22, 22)), image(WHITE, "icons/Diamond.png", raycast=False)]),
            label("Diamonds", str(diamonds), (52, 0), (44, 22), 17, "#4FC3F7", "MiddleLeft", rich=True),
        ]),
    ]
    # The shop's GridLayout places and sizes the entries.
    return node(name, [
        rect((0, 0), (180, 200)),
        image(CARD, "icons/CardMask.png"),
        {"type": "Button", "fields": {"onClick": [call(path, "ShopItem", "Buy")]}},
        {"type": "ShopItem", "fields": {
            "coinsCost": coins, "diamondsCost": diamonds, "itemName": name, "unlocked": free,
            "StartSceneManager": ref(MANAGER), "StartSceneMenu": ref(MENU),
            "CoinsText": ref(path + "/Price/Coins"), "DiamondsText": ref(path + "/Price/Diamonds")}},
    ], children)


def main_view(apps):
    return node("MainView", [fill_rect(), image(VIEW_TINT)], [
        node("TopBar", [rect((0, -45), (0, 90), (0, 1), (1, 1)), image("#102027E0")], [
            node("CoinIcon", [rect((40, 0), (44, 44), (0, 0.5)), image(WHITE, "icons/CoinHunt.png", raycast=False)]),
            label("Coins", "0", (125, 0), (100, 50), 34, GOLD, "MiddleLeft", (0, 0.5), rich=True),
            node("DiamondIcon", [rect((220, 0), (44, 44), (0, 0.5)), image(WHITE, "icons/Diamond.png", raycast=False)]),
            label("Diamonds", "0", (295, 0), (100, 50), 34, "#4FC3F7", "MiddleLeft", (0, 0.5), rich=True),
            label("Reward", "d:h:m:s", (-250, 0), (170, 50), 24, WHITE, "MiddleCenter", (1, 0.5), rich=True),
            button("Promotion", "More games", (-85, 0), (150, 56),
                   [call("Promotion", "PromotionButton", "ClickPromotionButton")], (1, 0.5), "#6D4C41", 18),
        ]),
        # The strip right under the top bar (90 to 134 units from the top) is
        # kept free for the VR switch's warning (vr/vr_manager.cpp), which
        # lies on this view; the title sits below it.
        label("ShopTitle", "Choose your place", (0, -165), (700, 50), 32, amin=(0.5, 1)),
        # Below the title and above the daily reward strip, whatever the screen's shape;
        # a drag scrolls the rows that do not fit (an upright phone, a long catalogue).
        node("Shop", [rect((0, -40), (-40, -320), (0, 0), (1, 1)),
                      {"type": "GridLayout", "fields": {"cellSize": [180, 184], "spacing": [16, 16], "padding": 8}},
                      # Clear, yet hit: a drag from between two cards scrolls as well.
                      image("#00000000"), {"type": "ScrollView", "fields": {}}],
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
    return node("ItemSettings", [fill_rect(), image(DIALOG_TINT),
                                 {"type": "ItemSettings", "fields": {"StartSceneManager": ref(MANAGER)}}], [
        label("ItemTitle", "", (0, 200), (640, 60), 40, rich=True),
        node("ItemIcon", [rect((0, 60), (320, 220)), image(WHITE, raycast=False, preserveAspect=True)]),
        button("Play", "Play", (120, -150), (220, 70), [call(MANAGER, "StartSceneManager", "PlayGame")]),
        back(button("Back", "Back", (-120, -150), (220, 70), [call(MENU, "StartSceneMenu", "LastState")],
                    color="#455A64")),
        node("SpritesManager", [{"type": "SpritesManager", "fields": {"sprites": sprites}}]),
    ], active=False)


POPUP = "Canvas/Menu/PopUp"


def hidden(n):
    n["active"] = False
    return n


def back(n):
    """The dialog's way back: Escape and the gamepad's B press it."""
    n["components"].append({"type": "BackAction", "fields": {}})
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
            back(button("No", "No", (130, -110), (200, 64), [call(POPUP, "PopUp", "clickedNo")], color="#455A64")),
            back(button("OK", "OK", (0, -110), (200, 64), [call(POPUP, "PopUp", "clickedOk")], active=False)),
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


def switch(panel, key, caption, y, note=None):
    """A yes/no pair storing 1 or 0 under `key`; the labels come from here. A
    `note` goes in small print under the caption."""
    path = panel + "/" + key

    def half(name, yes, x):
        return node(name, [rect((x, 0), (120, 52)), image(WHITE),
                           {"type": "Button", "fields": {"onClick": [
                               call(path + "/" + name, "ButtonManager", "setInt", 1 if yes else 0)]}},
                           {"type": "ButtonManager", "fields": {
                               "yesButton": yes, "prefVariableName": key, "text": "Yes" if yes else "No"}}],
                    [node("Text", [fill_rect(), text("Yes" if yes else "No", 22, "#000000")])])

    captions = [label("Caption", caption, (-170, 0), (220, 52), 24, WHITE, "MiddleLeft")] if not note else [
        label("Caption", caption, (-170, 9), (220, 30), 24, WHITE, "MiddleLeft"),
        label("Note", note, (-170, -16), (220, 20), 13, "#B0BEC5", "MiddleLeft")]
    return node(key, [rect((0, y), (560, 56)), {"type": "ButtonsManagerWrapper", "fields": {}}], captions + [
        half("ButtonManagerNo", False, 70),
        half("ButtonManagerYes", True, 200),
    ])


# The engine's quality levels (QualitySettings::names()) from the second on:
# the button at position p stands for level p, so the first level has none.
QUALITY_LEVELS = [("Low", "LowSettings"), ("Medium", "MediumSettings"), ("High", "HighSettings"),
                  ("Very High", "VeryHighSettings"), ("Ultra", "UltraSettings")]


def quality_selector(path):
    """The quality selector (QualityController) at `path`: a title and two rows
    of level buttons, which the selector wires and colours when it starts. The
    third row, all a mini-game keeps, holds no level: a mini-game's quality is
    its own."""
    def level_button(caption, name, x, width):
        return button(name, caption, (x, 0), (width, 26), [], color="#ECEFF1", font=15)

    return node("Quality", [rect((150, -121), (290, 56)), {"type": "QualityController", "fields": {
        "selectedButtonColor": ACCENT, "deselectedButtonColor": "#ECEFF1",
        "selectedTextColor": WHITE, "deselectedTextColor": "#263238",
        "Title": ref(path + "/Title"), "QualityRow1": ref(path + "/QualityRow1"),
        "QualityRow2": ref(path + "/QualityRow2"), "QualityRow3": ref(path + "/QualityRow3")}}], [
        label("Title", "Graphics quality", (0, 38), (290, 20), 16),
        node("QualityRow1", [rect((0, 14), (290, 27))],
             [level_button(c, n, x, 92) for (c, n), x in zip(QUALITY_LEVELS[:3], (-99, 0, 99))]),
        node("QualityRow2", [rect((0, -14), (290, 27))],
             [level_button(c, n, x, 143) for (c, n), x in zip(QUALITY_LEVELS[3:], (-73.5, 73.5))]),
        node("QualityRow3", [rect((0, -14), (290, 27))]),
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
        # The panel only stores the choice; the hub and the places read it when they start.
        switch(path, "VRMode", "VR mode", 150, "From the next place you open"),
        switch(path, "Automove", "Auto-move", 85),
        switch(path, "Showpointer", "Pointer", 20),
        switch(path, "Gamepad", "Gamepad", -45),
        button("GamepadChecking", "Test gamepad", (-140, -120), (240, 52),
               [call(path, "GameSettings", "ShowGamepadTesting")], color="#455A64", font=20),
        quality_selector(path + "/Quality"),
        consent_button(),
    ], active=active)


def menu_settings():
    """The settings in the start menu, opened from the main view. Back goes to the
    main view by name: the menu remembers one state, which the gamepad test
    (opened from here) would take."""
    return node("Settings", [fill_rect(), image(DIALOG_TINT)], [
        label("Title", "Settings", (0, 205), (600, 44), 36),
        settings_panel(MENU_SETTINGS + "/GameSettings", active=True),
        back(button("Back", "Back", (0, -260), (240, 70), [call(MENU, "StartSceneMenu", "ChangeState", "MainView")],
                    color="#455A64")),
    ], active=False)


def interstitial_loader():
    """Waiting look from the scene: image and text shown, next control and
    settings hidden. The title (the app's, written by the screen) sits below
    the VR warning's strip, above the settings; a mini-game's settings keep
    no switches, so the note says what the box offers instead."""
    panel = settings_panel(SETTINGS)
    panel["children"].append(hidden(label("MiniGameNote", "", (0, 70), (560, 130), 26)))
    return node("InterstitialLoader", [fill_rect(), image(DIALOG_TINT),
                                       {"type": "InterstitialLoader", "fields": {
                                           "GameSettings": ref(SETTINGS),
                                           "NextButton": ref(SCREEN + "/Next"),
                                           "LoadingImg": ref(SCREEN + "/LoadingImg"),
                                           "LoadingText": ref(SCREEN + "/LoadingText"),
                                           "Title": ref(SCREEN + "/Title"),
                                           "MiniGameNote": ref(SETTINGS + "/MiniGameNote")}},
                                       {"type": "LoadingPicture", "fields": {
                                           "picture": ref(SCREEN + "/LoadingImg"), "title": ref(SCREEN + "/Title")}}], [
        label("Title", "", (0, 205), (700, 44), 36),
        # The app's picture while the screen waits; the ready look hides it for the settings.
        node("LoadingImg", [rect((0, 117), (170, 116)), image(WHITE, raycast=False, preserveAspect=True)]),
        label("LoadingText", "Loading ad...", (0, 30), (800, 60), 34),
        panel,
        button("Next", "Next", (0, -260), (240, 70),
               [call(MANAGER, "StartSceneManager", "LoadSceneAdditive")], active=False),
    ], active=False)


def loader():
    """The loading screen: the chosen app's picture and name over the bar."""
    path = "Canvas/Menu/Loader"
    return node("Loader", [fill_rect(), image(DIALOG_TINT), {"type": "Loader", "fields": {"Debuger": ref("Canvas/Debugger")}},
                           {"type": "LoadingPicture", "fields": {
                               "picture": ref(path + "/Picture"), "title": ref(path + "/Title")}}], [
        node("Picture", [rect((0, 160), (320, 220)), image(WHITE, raycast=False, preserveAspect=True)]),
        bold(label("Title", "", (0, 20), (700, 50), 36)),
        label("Text", "Loading...", (0, -30), (600, 40), 26, "#B0BEC5"),
        node("Bar", [rect((0, -80), (600, 28)), image("#37474F")], [
            node("Fill", [fill_rect(2), image(ACCENT, type="Filled", fillMethod="Horizontal", fillAmount=0)]),
        ]),
    ], active=False)


def gamepad_test():
    return node("GamepadTest", [fill_rect(), image(DIALOG_TINT)], [
        label("Text", "Press any gamepad button", (0, 40), (800, 60), 32),
        back(button("Back", "Back", (0, -120), (220, 64), [call(MENU, "StartSceneMenu", "LastState")],
                    color="#455A64")),
    ], active=False)


def debug_overlay():
    return [
        node("DebugLog", [rect((0, 0), (-40, -160), (0, 0), (1, 1)), image("#000000B0"),
                          {"type": "DebugLogComponent", "fields": {"LogOutput": ref("Canvas/DebugLog/Output")}}],
             [node("Output", [fill_rect(12), text("", 16, "#B9F6CA", "LowerLeft")]), debug_controls()]),
        button("DebugToggle", "Log", (-50, 40), (80, 44),
               [call("Canvas/DebugLog", "DebugLogComponent", "ToggleLogVisibility")], (1, 0), "#37474F", 18,
               active=False),
        node("Debugger", [rect((30, 30), (60, 60), (0, 0)),
                          {"type": "Debugger", "fields": {"unlockedObject": ref("Canvas/DebugToggle"),
                                                          "StartSceneManager": ref(MANAGER)}}],
             # A secret for a tap: the keys and the gamepad pass it by.
             [node("Unlocker", [fill_rect(), image("#FFFFFF08"), {"type": "Button", "fields": {"navigable": False}}])]),
    ]


def notice_line():
    """One line over the hub for a few seconds, when a page could not be opened
    (More games, the rating, the privacy policy). Above the bottom bar's
    controls, narrow enough for an upright phone; it takes no taps."""
    path = "Canvas/Notice"
    return node("Notice", [fill_rect(), {"type": "NoticeLine", "fields": {
        "Box": ref(path + "/Box"), "Text": ref(path + "/Box/Text"), "seconds": 4}}], [
        node("Box", [rect((0, 170), (680, 60), (0.5, 0)), image("#000000D8", raycast=False)],
             [label("Text", "", (0, 0), (660, 56), 24)], active=False),
    ])


def rate_popup():
    return node("RatePopup", [fill_rect(), image("#000000C0")], [
        node("Box", [rect((0, 0), (640, 320)), image(PANEL)], [
            label("Text", "Enjoying Solvane? Rate us in the store!", (0, 60), (580, 120), 28),
            button("Rate", "Rate", (-120, -90), (200, 64), [call("RateAppPopup", "RateAppPopup", "RatePopOk")]),
            back(button("Later", "Later", (120, -90), (200, 64), [call("RateAppPopup", "RateAppPopup", "RatePopClose")],
                        color="#455A64")),
        ]),
    ], active=False)


# ---- rewards, consent and the debug area's controls --------------------------

# The daily calendar's prizes, day 1 first. The bridge pays coins for the unit
# "Coins" and diamonds for any other, so the units are the bridge's words; the
# panel shows the same prizes in the player's words.
DAILY_PRIZES = [("Coins", 2), ("Coins", 3), ("Diamonds", 1), ("Coins", 5), ("Coins", 6), ("Diamonds", 2),
                ("Coins", 10)]
CALENDAR = "Canvas/DailyRewardsLandscapeCanvas"


def prize_text(unit, amount):
    word = unit.lower()
    return "%d %s" % (amount, word[:-1] if amount == 1 else word)


def daily_rewards():
    """The calendar's panel: one tile per day with its prize; the panel view
    marks the claimed days and today's, says what comes next and disables the
    claim button while there is nothing to claim. The box takes a share of the
    screen and the tiles flow in rows across it, so the whole row of days fits
    a landscape screen in one line and an upright one in two."""
    days = [node("Day%d" % d, [rect((0, 0), (96, 130)), image("#37474F")],
                 [label("Text", "Day %d" % d, (0, 40), (96, 30), 18),
                  label("Prize", prize_text(unit, amount), (0, 2), (96, 40), 18, GOLD),
                  label("State", "", (0, -40), (96, 28), 16)])
            for d, (unit, amount) in enumerate(DAILY_PRIZES, 1)]
    top, bottom = 80, 150  # the title above the days; the status line and the buttons below
    return node("DailyRewardsLandscapeCanvas", [fill_rect(), image("#000000C0"), {"type": "PanelToggle", "fields": {}},
                                                {"type": "CalendarPanel", "fields": {
                                                    "calendar": ref("RewardManager"),
                                                    "days": ref(CALENDAR + "/Box/Days"),
                                                    "statusText": ref(CALENDAR + "/Box/Status"),
                                                    "claimButton": ref(CALENDAR + "/Box/Claim")}}], [
        node("Box", [rect((0, 0), (0, 200), (0.16, 0.375), (0.84, 0.625)), image(PANEL)], [
            label("Title", "Daily rewards", (0, -40), (440, 50), 34, amin=(0.5, 1)),
            node("Days", [rect((0, (bottom - top) / 2), (-40, -(top + bottom)), (0, 0), (1, 1)),
                          {"type": "GridLayout", "fields": {"cellSize": [96, 130], "spacing": [14, 14]}}], days),
            node("Status", [rect((0, 115), (-40, 36), (0, 0), (1, 0)), text("", 22)]),
            claim_button(),
            back(button("Close", "Close", (110, 50), (180, 56),
                        [call(CALENDAR, "PanelToggle", "Hide")], amin=(0.5, 0), color="#455A64")),
        ]),
    ], active=False)


def claim_button():
    """The claim button: its white image takes the colour of its state, blue
    while a day can be claimed and a flat grey once there is nothing to claim."""
    b = button("Claim", "Claim", (-110, 50), (180, 56), [call("RewardManager", "DailyRewardCalendar", "ClaimToday")],
               amin=(0.5, 0), color=WHITE)
    b["components"][2]["fields"]["colors"] = {
        "normalColor": ACCENT, "highlightedColor": "#1F90FF", "pressedColor": "#125597",
        "selectedColor": "#1C84EB", "disabledColor": "#4A5560CC"}
    return b


def reward_manager():
    """The calendar and its bridge, which pays each claim; the start scene
    manager activates it when it shows the rewards."""
    return node("RewardManager", [
        {"type": "DailyRewardCalendar", "fields": {
            "prizes": [{"unit": u, "amount": a} for u, a in DAILY_PRIZES],
            "restartAfterMissedDay": True, "keyPrefix": "DailyReward"}},
        {"type": "RewardManager", "fields": {"StartSceneManager": ref(MANAGER), "isDebug": False}},
    ], active=False)


def timed_rewards():
    """The daily ladder and the timed clocks, which pay into the wallet; the
    countdown owns the top bar's reward label (the manager does not write it)."""
    return node("RewardSystem", [{"type": "RewardSystem", "fields": {
        "timeToNextRewardTextObj": ref("Canvas/Menu/MainView/TopBar/Reward")}}])


def consent_manager():
    return node("UmpManager", [{"type": "UmpManager", "fields": {}}])


def consent_button():
    """In the settings: the consent form again, on request."""
    return button("Privacy", "Privacy choices", (0, -168), (260, 36),
                  [call("UmpManager", "UmpManager", "ShowConsentFormOnDemand")], color="#37474F", font=18)


def debug_controls():
    """The debug area's controls, at the top right of the log panel, below the
    strip under the top bar that the VR warning keeps to: the timed reward
    clocks and the consent test screen."""
    path = "Canvas/DebugLog/Controls"
    rewards = "RewardSystem"
    return node("Controls", [rect((-180, -160), (320, 180), (1, 1))], [
        toggle("MinuteReward", "1 coin a minute", (0, 60), (300, 44), path + "/MinuteReward",
               [call(rewards, "RewardSystem", "ActivateMinuteReward")], font=18),
        toggle("FiveMinutesReward", "1 diamond each 5 minutes", (0, 10), (300, 44), path + "/FiveMinutesReward",
               [call(rewards, "RewardSystem", "ActivateFiveMinutesReward")], font=18),
        button("ConsentTest", "Consent test", (0, -50), (300, 48),
               [call("GoogleAdMobController", "GoogleAdMobController", "LoadUmpScene")], color="#37474F", font=18),
    ])


def fading(panel):
    """A panel of the menu fades in each time it is shown, and keeps clear of
    a top banner that leaves no room beside it (an upright phone)."""
    panel["components"].append({"type": "CanvasGroup", "fields": {"fadeInOnShow": 0.15}})
    panel["components"].append({"type": "BannerClearance", "fields": {}})
    return panel


def main():
    apps = ENVIRONMENTS + MINI_GAMES
    app_list = [{"AppName": n, "SceneName": s, "AppTitle": t, "AppIcon": PICTURES + n + ".png"} for n, s, t in apps]
    canvas = node("Canvas", [
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 0}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                            "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}},
        {"type": "GraphicRaycaster", "fields": {}},
    ], [
        # A place behind the hub: square, so that it covers a wide and a tall screen alike.
        node("Backdrop", [rect((0, 0), (1600, 1600)), image(WHITE, PICTURES + "HubBackdrop.png", raycast=False)]),
        # The place shows where a panel has moved down below a banner.
        node("Menu", [fill_rect(),
                      {"type": "StartSceneMenu", "fields": {"defaultState": "Consent"}}], [
            fading(p) for p in (consent_panel(), main_view(apps), item_settings(), popup(), interstitial_loader(),
                                loader(), gamepad_test(), menu_settings())
        ]),
        # The debug area lies under the dialogs that cover the whole screen: a tap on their backdrop is theirs.
    ] + debug_overlay() + [
        daily_rewards(),
        fading(rate_popup()),
        notice_line(),
    ])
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
        "rewardTextObj": None,  # the countdown label belongs to the timed rewards
        "progressBarImgObject": ref("Canvas/Menu/Loader/Bar/Fill"),
        "appList": app_list,
        "MiniAppsList": [{"AppName": n} for n, _, _ in MINI_GAMES],
        "IsSingleVRSolvaneAppKey": 0,
        "InterstitialID": "solvane-test/interstitial",
        "RewardedAdID": "solvane-test/rewarded",
    }}, {"type": "CardArt", "fields": {
        "StartSceneManager": ref(MANAGER), "cards": ref(SHOP), "backdrop": ref("Canvas/Backdrop")}},
        {"type": "VRManager", "fields": {
        "DebugLogComponent": ref("Canvas/DebugLog"), "on": True, "extendedDebug": True, "IgnoreSavedPrefs": False,
        # On the main view, so every dialog over it covers the warning too.
        "warningPanel": ref("Canvas/Menu/MainView")}}])
    ad_controller = node("GoogleAdMobController", [{"type": "GoogleAdMobController", "fields": {
        "AdDebug": False,
        "DebugLogComponent": ref("Canvas/DebugLog"),
        "StartSceneManager": ref(MANAGER),
        "PopUp": ref("Canvas/Menu/PopUp"),
        "showFpsMeter": True,
        "fpsMeter": ref("GoogleAdMobController/AdCanvas/Fps"),
        "statusText": ref("GoogleAdMobController/AdCanvas/Status"),
    }}, {"type": "DebugOnly", "fields": {
        # The status and frame-rate lines are the developers': shown once the debug area is unlocked.
        "target": ref("GoogleAdMobController/AdCanvas"), "StartSceneManager": ref(MANAGER)}}], [
        node("AdCanvas", [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 5}},
                          {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                              "referenceResolution": [1280, 720],
                                                              "matchWidthOrHeight": 0.5}}], [
            # Centred 310 units in, so the box runs from 10 units off the left edge.
            label("Status", "", (310, 14), (600, 24), 16, "#B0BEC5", "LowerLeft", (0, 0)),
            label("Fps", "", (-60, 14), (110, 24), 16, "#B0BEC5", "LowerRight", (1, 0)),
        ]),
    ])
    scene = {
        "nodes": [
            node("Main Camera", [{"type": "Camera", "fields": {"backgroundColor": "#101820"}}], tag="MainCamera"),
            node("EventSystem", [{"type": "EventSystem", "fields": {"gazeMode": False, "sendNavigationEvents": True}}]),
            manager,
            ad_controller,
            node("FirebaseSetup", [{"type": "FirebaseSetup", "fields": {"StartSceneManager": ref(MANAGER, "StartSceneManager")}}]),
            node("RateAppPopup", [{"type": "RateAppPopup", "fields": {"popup": ref("Canvas/RatePopup")}}]),
            node("Promotion", [{"type": "PromotionButton", "fields": {}}]),
            reward_manager(),
            timed_rewards(),
            consent_manager(),
            # The viewer's buttons in the hub: close quits, a first run in the viewer sets it up.
            node("Cardboard", [{"type": "CardbBoardManager", "fields": {}}]),
            # The stored quality level from the first frame, before the settings are ever shown.
            node("QualityLevel", [{"type": "StoredQualityLevel", "fields": {}}]),
            canvas,
        ],
    }
    with open(OUT, "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
