// A stand-in for the game's page with the same window.solvane contract, so the
// browser tests and their failure detection can be tried without the
// WebAssembly build. ?fault=NAME plants one fault (see the faults below).
"use strict";
(() => {
  const query = new URLSearchParams(location.search);
  const fault = query.get("fault") || "";
  const canvas = document.getElementById("canvas");
  const gl2 = canvas.getContext("2d");
  const game = {
    state: "loading", error: null, hubReady: false, frames: 0, scene: "", script: null,
    screenshot: () => Promise.resolve(canvas.toDataURL("image/png")),
  };
  window.solvane = game;

  // The store: one file in an IndexedDB object store, written whole in one
  // transaction, in the preference file's own format.
  const FILE = "/data/prefs.json";
  let prefs = {};
  const openDb = () => new Promise((ok, no) => {
    const r = indexedDB.open("/data", 21);
    r.onupgradeneeded = () => r.result.createObjectStore("FILE_DATA");
    r.onsuccess = () => ok(r.result);
    r.onerror = () => no(r.error);
  });
  const encode = (entries) => {
    const doc = {format: "solvane-prefs", version: 1, entries: {}};
    for (const [k, v] of Object.entries(entries))
      doc.entries[k] = {type: typeof v === "number" ? "int" : "string", value: v};
    return new TextEncoder().encode(JSON.stringify(doc));
  };
  const write = async (entries) => {
    const db = await openDb();
    await new Promise((ok, no) => {
      const tx = db.transaction("FILE_DATA", "readwrite");
      tx.objectStore("FILE_DATA").put({timestamp: Date.now(), mode: 33206, contents: encode(entries)}, FILE);
      tx.oncomplete = ok;
      tx.onerror = () => no(tx.error);
    });
    db.close();
  };
  const read = async () => {
    const db = await openDb();
    const rec = await new Promise((ok) => {
      const r = db.transaction("FILE_DATA").objectStore("FILE_DATA").get(FILE);
      r.onsuccess = () => ok(r.result);
    });
    db.close();
    if (!rec) return {};
    const entries = JSON.parse(new TextDecoder().decode(rec.contents)).entries;
    const out = {};
    for (const [k, v] of Object.entries(entries)) out[k] = v.value;
    return out;
  };
  const commit = async () => {
    if (fault === "noflush") {  // kept in memory for seconds: a reload loses it
      const snapshot = {...prefs};
      setTimeout(() => write(snapshot), 5000);
      return;
    }
    await write(prefs);
  };
  const buy = async () => {
    if ((prefs.Coins || 0) < 5 || prefs.AutumnDemo3enabled === 1) return;
    if (fault === "split") {  // two writes: a close between them leaves half a purchase
      prefs.Coins -= 5;
      await write(prefs);
      await new Promise((ok) => setTimeout(ok, 150));
      prefs.AutumnDemo3enabled = 1;
      await write(prefs);
      return;
    }
    prefs.Coins -= 5;
    prefs.AutumnDemo3enabled = 1;
    await commit();
  };

  // The hub: a shop item, and its question with a Yes button, at fixed
  // fractions of the page.
  let popup = false;
  const ITEM = {x: 0.5, y: 0.5, w: 0.2, h: 0.2};
  const YES = {x: 0.5, y: 0.75, w: 0.2, h: 0.1};
  const inside = (r, px, py) => Math.abs(px / innerWidth - r.x) < r.w / 2 &&
                                Math.abs(py / innerHeight - r.y) < r.h / 2;
  const press = (px, py) => {
    if (!game.hubReady || fault === "deaf") return;
    if (popup && inside(YES, px, py)) { popup = false; buy(); }
    else if (!popup && inside(ITEM, px, py)) popup = true;
  };
  // A tap is a click: a touch that ends is the press, and its mouse
  // compatibility events are not taken a second time.
  canvas.addEventListener("touchend", (e) => {
    e.preventDefault();
    const t = e.changedTouches[0];
    press(t.clientX, t.clientY);
  });
  canvas.addEventListener("mouseup", (e) => press(e.clientX, e.clientY));

  const stereo = query.get("vr") === "1";
  const draw = () => {
    const dpr = devicePixelRatio;
    canvas.width = Math.round(innerWidth * dpr);
    canvas.height = Math.round(innerHeight * dpr);
    const W = canvas.width, H = canvas.height;
    // A frame read back upside down is the fault this view plants.
    gl2.setTransform(1, 0, 0, fault === "flip" ? -1 : 1, 0, fault === "flip" ? H : 0);
    gl2.fillStyle = game.scene === "AutumnDemo1" ? "#bc6c25" : "#2d6a4f";
    gl2.fillRect(0, 0, W, H);
    gl2.fillStyle = "#8ecae6";
    gl2.fillRect(0, 0, W, H * 0.4);
    const box = (r, colour) => {
      gl2.fillStyle = colour;
      gl2.fillRect((r.x - r.w / 2) * W, (r.y - r.h / 2) * H, r.w * W, r.h * H);
    };
    box(ITEM, prefs.AutumnDemo3enabled ? "#ffd166" : "#8d99ae");
    if (popup) box(YES, "#ef476f");
    if (stereo) { gl2.fillStyle = "#000"; gl2.fillRect(W / 2 - 2, 0, 4, H); }
  };

  // Scripts the stand-in knows, by name: each a function of the frame that
  // returns null while running, else [passed, log].
  let scriptStart = 0;
  const scripts = {
    "web/autumn_still_view": (f) => {
      game.scene = "AutumnDemo1";
      if (f - scriptStart === 30) game.script.log += "[info] Still view ready\n";
      return null;
    },
    "web/hub_still_view": (f) => {
      if (f - scriptStart === 30) game.script.log += "[info] Still view ready\n";
      return null;
    },
    harness_checks: (f) => (f - scriptStart < 5 ? null : [true, "script passed"]),
    fail_stub: (f) => (f - scriptStart < 5 ? null : [false, "script fail_stub:1: expect-active X\n  found: no node X"]),
    "web/web_touch_buy": (f) => {
      if (f === scriptStart) { prefs.Coins = 100; commit(); }
      if (prefs.AutumnDemo3enabled === 1) return [prefs.Coins === 95, "Coins " + prefs.Coins];
      return f - scriptStart > 3000 ? [false, "wait-until timed out"] : null;
    },
    shop_buy: (f) => {
      if (f === scriptStart) { prefs.Coins = 100; commit(); }
      if (f === scriptStart + 10) buy();
      if (f > scriptStart + 30) return [prefs.AutumnDemo3enabled === 1 && prefs.Coins === 95, "done"];
      return null;
    },
  };
  const scriptName = query.get("script");
  if (scriptName) game.script = {done: false, passed: false, log: ""};

  const frame = () => {
    game.frames += 1;
    draw();
    if (game.state === "running" && fault !== "nohub" && game.frames > (fault === "slowhub" ? 400 : 3)) {
      game.hubReady = true;
    }
    if (game.hubReady && fault === "throw" && game.frames === 10) throw new Error("planted fault");
    if (game.hubReady && fault === "reject" && game.frames === 10) Promise.reject(new Error("planted rejection"));
    if (game.hubReady && fault === "console" && game.frames === 10) console.error("planted console error");
    if (game.hubReady && fault === "quietabort" && game.frames === 10) {
      game.state = "error";
      game.error = "abort(planted)";
    }
    if (game.hubReady && fault === "abort" && game.frames === 10) {
      game.state = "error";
      game.error = "abort(planted)";
      console.error("abort(planted)");
    }
    if (game.hubReady && game.script && !game.script.done) {
      if (!scriptStart) scriptStart = game.frames;
      const run = scripts[scriptName];
      let result = run ? run(game.frames) : [false, "no play script " + scriptName];
      if (result && fault === "scriptfail") result = [false, result[1]];
      if (result && fault === "scriptpass") result = [true, result[1]];
      if (result) game.script = {done: true, passed: result[0], log: result[1]};
    }
    requestAnimationFrame(frame);
  };

  (async () => {
    if (query.get("fresh") === "1") await write({});
    prefs = await read();
    game.scene = "Start";
    game.state = "running";
    addEventListener("pagehide", () => { if (fault !== "noflush") write(prefs); });
    requestAnimationFrame(frame);
  })();
})();
