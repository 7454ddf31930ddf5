# SPDX-License-Identifier: MIT
"""Reads the program's accessibility tree over AT-SPI, as a screen reader does.

Run with /usr/bin/python3 (Debian's python3-pyatspi). Commands:

  dump                      every object, one per line: path, role, states,
                            name, description, text, value, attributes (all
                            as Python literals, tab-separated)
  unnamed                   the controls (buttons, fields, checkboxes) that
                            show and have no name; exits 1 if there are any
  said LINE TAPFILE LIMIT   waits for an object whose name or text holds
                            LINE. LINE must not be there before TAPFILE
                            exists, and must come within LIMIT seconds of
                            that file's time. Prints "ready" once it has
                            looked the first time.
  gone LINE LIMIT           waits up to LIMIT seconds until no object holds LINE
  listen SECONDS            prints every event the program sends for SECONDS,
                            one per line; "ready" once listening
  focused                   the name of the object that has the keyboard focus

The program is found on the desktop by its application name, "wumble".
"""

import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

APP = "wumble"
CONTROLS = {
    "push button", "toggle button", "check box", "radio button", "text", "password text",
    "entry", "combo box", "spin button", "slider",
}


def find_app(limit=20.0):
    end = time.monotonic() + limit
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == APP:
                # Every read asks the program: nothing comes from a cache
                # that an event may not have reached yet.
                Atspi.Accessible.set_cache_mask(app, Atspi.Cache.NONE)
                return app
        if time.monotonic() > end:
            sys.exit("no application named %r on the accessibility bus" % APP)
        time.sleep(0.1)


def text_of(obj):
    try:
        t = obj.queryText()
    except NotImplementedError:
        return None
    return t.getText(0, -1)


def value_of(obj):
    try:
        return obj.queryValue().currentValue
    except NotImplementedError:
        return None


def walk(obj, path="0"):
    yield path, obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, "%s.%d" % (path, i))


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def record(path, obj):
    states = sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())
    return (path, obj.getRoleName(), ",".join(states), obj.name, obj.description, text_of(obj),
            value_of(obj), obj.getAttributes())


def holders(app, line):
    return [path for path, obj in walk(app) if line in (obj.name or "") or line in (text_of(obj) or "")]


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    if cmd == "dump":
        app = find_app()
        for path, obj in walk(app):
            print("\t".join(repr(f) for f in record(path, obj)))
        return 0
    if cmd == "unnamed":
        app = find_app()
        bad = [record(p, o) for p, o in walk(app)
               if o.getRoleName() in CONTROLS and showing(o) and not (o.name or "").strip()]
        for r in bad:
            print("unnamed:", "\t".join(repr(f) for f in r))
        return 1 if bad else 0
    if cmd == "said":
        line, tapfile, limit = argv[2], argv[3], float(argv[4])
        import os
        app = find_app()
        first = True
        while True:
            tapped = os.path.exists(tapfile)
            at = holders(app, line)
            if first:
                print("ready", flush=True)
                first = False
            if at:
                if not tapped:
                    print("%r is already there before the tap, in %s" % (line, at))
                    return 1
                late = time.time() - os.path.getmtime(tapfile)
                print("said in %s, %.2f s after the tap" % (at, late))
                return 0 if late <= limit else 1
            if tapped and time.time() - os.path.getmtime(tapfile) > limit:
                print("%r is nowhere %.1f s after the tap" % (line, limit))
                return 1
            time.sleep(0.05)
    if cmd == "gone":
        line, limit = argv[2], float(argv[3])
        app = find_app()
        end = time.monotonic() + limit
        while holders(app, line):
            if time.monotonic() > end:
                print("%r still readable in %s" % (line, holders(app, line)))
                return 1
            time.sleep(0.1)
        return 0
    if cmd == "listen":
        seconds = float(argv[2])

        def heard(e):
            try:
                source = "%s %r" % (e.source.getRoleName(), e.source.name)
            except Exception:  # the object may be gone already
                source = "?"
            print("%s\t%d\t%d\t%r\t%s" % (e.type, e.detail1, e.detail2, e.any_data, source), flush=True)

        pyatspi.Registry.registerEventListener(heard, "object", "window", "focus")
        find_app()
        GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
        GLib.idle_add(lambda: print("ready", flush=True) and False)
        pyatspi.Registry.start()
        return 0
    if cmd == "focused":
        app = find_app()
        names = [o.name for _, o in walk(app)
                 if o.getRoleName() in CONTROLS and o.getState().contains(pyatspi.STATE_FOCUSED)]
        print("\n".join(names))
        return 0 if names else 1
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
