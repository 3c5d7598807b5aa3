"""Reads the game's preference store out of the page's IndexedDB, as the game
would find it on its next start: every database of the origin is read, and the
record holding a preference document ("format": "solvane-prefs") gives the
entries. Records whose key names a temporary file are the writer's work in
progress and are not what a start reads; the backup (.bak) counts only when
the file itself is missing, as on a start."""

import json

DUMP_JS = r"""
(async () => {
  const req = (r) => new Promise((ok, no) => { r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  const text = (v) => {
    if (v == null) return "";
    if (typeof v === "string") return v;
    if (v instanceof ArrayBuffer) return new TextDecoder().decode(new Uint8Array(v));
    if (ArrayBuffer.isView(v)) return new TextDecoder().decode(v);
    if (v.contents != null) return text(v.contents);
    try { return JSON.stringify(v); } catch (e) { return ""; }
  };
  const out = [];
  for (const info of await indexedDB.databases()) {
    const db = await req(indexedDB.open(info.name));
    for (const name of db.objectStoreNames) {
      const store = db.transaction(name, "readonly").objectStore(name);
      const [keys, values] = await Promise.all([req(store.getAllKeys()), req(store.getAll())]);
      keys.forEach((k, i) => out.push({db: info.name, store: name, key: String(k), text: text(values[i])}));
    }
    db.close();
  }
  return out;
})()
"""


def _is_temporary(key):
    last = key.rsplit("/", 1)[-1]
    return last.endswith((".tmp", "~", ".new", ".part")) or ".tmp" in last


def read_store(page):
    """The entries {key: value} of the store a start would read, {} when there is
    none yet; raises when two documents claim to be the store."""
    found = []
    for record in page.eval(DUMP_JS, await_promise=True) or []:
        if _is_temporary(record["key"]) or "solvane-prefs" not in record["text"]:
            continue
        try:
            doc = json.loads(record["text"])
        except ValueError:
            raise AssertionError("the store record %s is not whole JSON (%d bytes)"
                                 % (record["key"], len(record["text"])))
        if doc.get("format") == "solvane-prefs":
            found.append((record["key"], {k: v.get("value") for k, v in doc["entries"].items()}))
    # The backup the store keeps beside its file is read only when the file is missing.
    main = [f for f in found if not f[0].endswith(".bak")]
    chosen = main or found
    if len(chosen) > 1:
        raise AssertionError("more than one store: %s" % [k for k, _ in chosen])
    return chosen[0][1] if chosen else {}
