"""A small DevTools-protocol driver for headless Chromium, over the browser's
debugging pipe (file descriptors 3 and 4, messages ended by NUL), so that it
needs Python's standard library only and no port is left open.

Every page it opens is watched: an uncaught exception, an unhandled promise
rejection, a console.error or a crash of the page is recorded in `Page.errors`,
and `Page.check()` raises on the first of them."""

import base64
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time


class DriverError(Exception):
    pass


class PageFailed(DriverError):
    pass


def find_chromium():
    """The browser named by $SOLVANE_CHROMIUM, else the first on PATH."""
    named = os.environ.get("SOLVANE_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Browser:
    def __init__(self, chromium=None, extra_args=()):
        chromium = chromium or find_chromium()
        if not chromium:
            raise DriverError("no chromium found (PATH or $SOLVANE_CHROMIUM)")
        self.profile = tempfile.mkdtemp(prefix="solvane-chromium-")
        args = [
            chromium, "--headless=new", "--remote-debugging-pipe",
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--disable-quic", "--disable-extensions",
            "--mute-audio", "--autoplay-policy=no-user-gesture-required",
            "--user-data-dir=" + self.profile,
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args += list(extra_args)
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # The child reads commands on fd 3 and writes answers on fd 4.
        def child_fds():
            # Copies first, so that neither end is overwritten when it is fd 3 or 4.
            reading, writing = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)
        self.log_path = os.path.join(self.profile, "chromium.log")
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT, preexec_fn=child_fds,
                                     pass_fds=(3, 4, to_browser_r, from_browser_w))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._lock = threading.Lock()
        self._waiting = {}
        self._listeners = {}  # session id -> callable(method, params)
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.send("Target.setDiscoverTargets", {"discover": False})

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            pending += chunk
            while b"\0" in pending:
                raw, pending = pending.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self._lock:
                        waiter = self._waiting.pop(message["id"], None)
                    if waiter:
                        waiter.put(message)
                else:
                    listener = self._listeners.get(message.get("sessionId"))
                    if listener:
                        listener(message["method"], message.get("params", {}))
        self._closed = True
        with self._lock:
            for waiter in self._waiting.values():
                waiter.put({"error": {"message": "the browser closed"}})
            self._waiting.clear()

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            if self._closed:
                raise DriverError("the browser has closed (%s)" % method)
            self._next_id += 1
            mid = self._next_id
            answer = queue.Queue()
            self._waiting[mid] = answer
        message = {"id": mid, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        try:
            reply = answer.get(timeout=timeout)
        except queue.Empty:
            raise DriverError("no answer to %s in %s s" % (method, timeout))
        if "error" in reply:
            raise DriverError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def new_context(self):
        """A browser context of its own: its own storage, as another profile."""
        return self.send("Target.createBrowserContext", {"disposeOnDetach": False})["browserContextId"]

    def dispose_context(self, context):
        self.send("Target.disposeBrowserContext", {"browserContextId": context})

    def new_page(self, url, width=1280, height=720, scale=1.0, touch=False, context=None):
        """Opens a tab of the given CSS size, device scale factor and touch (in
        `context`, else the default profile), then loads `url` in it."""
        params = {"url": "about:blank"}
        if context:
            params["browserContextId"] = context
        target = self.send("Target.createTarget", params)["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        self._listeners[session] = page._event
        page.send("Runtime.enable")
        page.send("Page.enable")
        page.send("Network.enable")
        page.send("Inspector.enable")
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale,
                   "mobile": bool(touch)})
        if touch:
            page.send("Emulation.setTouchEmulationEnabled",
                      {"enabled": True, "maxTouchPoints": 5})
        page.navigate(url)
        return page

    def wait_closed(self, target, timeout=10):
        """Until the tab is gone from the browser's targets (its page, locks and
        storage connections closed)."""
        start = time.monotonic()
        asked = start
        while any(t["targetId"] == target for t in self.send("Target.getTargets")["targetInfos"]):
            now = time.monotonic()
            if now - start > timeout:
                raise DriverError("the tab %s did not close in %s s" % (target, timeout))
            # A close asked while the first navigation commits can be dropped: ask again.
            if now - asked > 0.5:
                asked = now
                try:
                    self.send("Target.closeTarget", {"targetId": target})
                except DriverError:
                    pass
            time.sleep(0.01)

    def close(self):
        try:
            if not self._closed:
                self.send("Browser.close", timeout=5)
        except DriverError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to_browser)
        self._log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.errors = []
        self.console = []
        self.requests = {}  # request id -> [url, encoded bytes, finished]
        self.closed = False

    def _event(self, method, params):
        if method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            text = details.get("text", "exception")
            exc = details.get("exception") or {}
            if exc.get("description"):
                text += " " + exc["description"].splitlines()[0]
            self.errors.append("page error: " + text)
        elif method == "Runtime.consoleAPICalled":
            words = []
            for arg in params.get("args", []):
                words.append(str(arg.get("value", arg.get("description", ""))))
            line = " ".join(words)
            self.console.append((params["type"], line))
            if params["type"] in ("error", "assert"):
                self.errors.append("console.error: " + line)
        elif method == "Inspector.targetCrashed":
            self.errors.append("the page crashed")
        elif method == "Network.responseReceived":
            self.requests.setdefault(params["requestId"], [params["response"]["url"], 0, False])
        elif method == "Network.loadingFinished":
            entry = self.requests.setdefault(params["requestId"], ["", 0, False])
            entry[1] = params.get("encodedDataLength", 0)
            entry[2] = True

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def check(self):
        if self.errors:
            raise PageFailed("; ".join(self.errors[:3]))

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def eval(self, expression, await_promise=False, timeout=60):
        reply = self.send("Runtime.evaluate",
                          {"expression": expression, "returnByValue": True,
                           "awaitPromise": await_promise}, timeout=timeout)
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            desc = (details.get("exception") or {}).get("description") or details.get("text")
            raise DriverError("evaluating %r: %s" % (expression[:60], desc))
        return reply["result"].get("value")

    def state(self):
        """window.solvane as plain data (without screenshot), or None before it exists."""
        return self.eval("(() => { const s = window.solvane; if (!s) return null;"
                         " return {state: s.state, error: s.error, hubReady: s.hubReady,"
                         " frames: s.frames, scene: s.scene, script: s.script}; })()")

    def wait_until(self, test, what, timeout=30, poll=0.05):
        """Polls state() until test(state) holds; fails at once on a page error or
        when the game says state "error"."""
        end = time.monotonic() + timeout
        last = None
        while True:
            self.check()
            last = self.state()
            if last and last.get("state") == "error":
                raise PageFailed("the game failed: %s" % last.get("error"))
            if last and test(last):
                return last
            if time.monotonic() > end:
                raise DriverError("%s: not within %s s (last state %s)" % (what, timeout, last))
            time.sleep(poll)

    def wait_hub(self, timeout=30):
        return self.wait_until(lambda s: s.get("hubReady"), "the hub's first interactive frame",
                               timeout)

    def wait_frames(self, count, timeout=30):
        start = self.state()["frames"]
        return self.wait_until(lambda s: s["frames"] >= start + count,
                               "%d more frames" % count, timeout)

    def tap(self, x, y):
        """A finger down and up at CSS pixel x, y (origin top-left)."""
        point = [{"x": x, "y": y, "id": 1, "radiusX": 1, "radiusY": 1, "force": 1}]
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        time.sleep(0.05)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def click(self, x, y):
        """The left mouse button pressed and released at CSS pixel x, y."""
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        self.send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x, "y": y,
                                               "button": "left", "buttons": 1, "clickCount": 1})
        time.sleep(0.05)
        self.send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": x, "y": y,
                                               "button": "left", "buttons": 0, "clickCount": 1})

    def screenshot_png(self):
        """The game's own screenshot of its canvas (window.solvane.screenshot())."""
        url = self.eval("window.solvane.screenshot()", await_promise=True)
        if not isinstance(url, str) or not url.startswith("data:image/png;base64,"):
            raise DriverError("screenshot() gave no PNG data URL: %r" % (str(url)[:40],))
        return base64.b64decode(url.split(",", 1)[1])

    def close(self, wait=True):
        """Closes the tab, as the player closing it would; with `wait`, until
        it is gone (the game holds one lock per origin while its page lives)."""
        if not self.closed:
            self.closed = True
            self.browser.send("Target.closeTarget", {"targetId": self.target})
            self.browser._listeners.pop(self.session, None)
            if wait:
                self.browser.wait_closed(self.target)
