#!/usr/bin/python3
"""Reads and drives a running app through the accessibility tree (AT-SPI), as a screen
reader does. Used by the end-to-end tests (tests/e2e/harness.js); prints JSON.

    a11y.py dump  --pid PID                      the showing tree: role, name, text, states, box
    a11y.py dump  --pid PID --still X,Y,W,H [--name N] [--role R]   the same once still (below)
    a11y.py focus --pid PID --name N [--role R] [--index I]   gives the control the focus
    a11y.py text  --pid PID --name N [--role R] [--index I]   the control's text

A control is found by its accessible name (exact), its role name ("push button", "text",
"password text", "label", "page tab", ...) or both; --index picks among several matches in
tree order. Only showing controls are found. Exit status 2: no such control (yet).

With --still the tree (or the part below the control named, a list, say) is read again until
two reads in a row agree on the names and places of the nodes over that part of the screen (a
list that has stopped moving), and only role, name and place are read; exit status 2 when they
never do within a few reads.

Buttons are pressed with the mouse at the place the tree gives (harness.js): Qt 6.4 reports
the AT-SPI "Press" action of a Qt Quick button as done without clicking it.
"""
import argparse
import json
import sys

import pyatspi

# Qt exposes a whole QML scene; a bound keeps a runaway tree from stalling the test.
MAX_NODES = 20000
# Reads of the tree one --still dump makes at most before it gives up on the area standing still.
STILL_READS = 6


def app_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an app that went away while we looked
            continue
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None
    except Exception:
        return None


def box_of(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except Exception:
        return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth=0, budget=None):
    """Yields (node, depth) for every showing node below `node`, in tree order."""
    if budget is None:
        budget = [MAX_NODES]
    for i in range(node.childCount):
        if budget[0] <= 0:
            return
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None or not showing(child):
            continue
        budget[0] -= 1
        yield child, depth
        yield from walk(child, depth + 1, budget)


def describe(node, depth):
    states = node.getState()
    wanted = {
        "focused": pyatspi.STATE_FOCUSED,
        "checked": pyatspi.STATE_CHECKED,
        "selected": pyatspi.STATE_SELECTED,
        "enabled": pyatspi.STATE_ENABLED,
    }
    return {
        "depth": depth,
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "text": text_of(node),
        "states": [k for k, v in wanted.items() if states.contains(v)],
        "box": box_of(node),
    }


def places(node, depth):
    return {"depth": depth, "role": node.getRoleName(), "name": node.name or "", "box": box_of(node)}


def dump(top, read=describe):
    nodes = []
    for n, d in walk(top):
        # A control that goes away while the tree is read (a list row recycled, a popup
        # closed) is left out, as it would be from a dump taken a moment later.
        try:
            nodes.append(read(n, d))
        except Exception:
            continue
    return nodes


def over(nodes, area):
    """The names and places of the nodes whose middle column and some row lie over `area`."""
    left, top, width, height = area
    return [
        (n["name"], n["box"])
        for n in nodes
        if n["box"]
        and left <= n["box"][0] + n["box"][2] / 2 <= left + width
        and n["box"][1] + n["box"][3] > top
        and n["box"][1] < top + height
    ]


def find(app, name, role, index):
    matches = [
        n
        for n, _ in walk(app)
        if (name is None or (n.name or "") == name) and (role is None or n.getRoleName() == role)
    ]
    if index < len(matches):
        return matches[index]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["dump", "focus", "text"])
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--name")
    parser.add_argument("--role")
    parser.add_argument("--index", type=int, default=0)
    parser.add_argument("--still")
    args = parser.parse_args()

    app = app_of(args.pid)
    if app is None:
        print(json.dumps({"error": "the app is not on the accessibility bus"}))
        return 2
    if args.command == "dump" and args.still:
        top = app
        if args.name is not None or args.role is not None:
            top = find(app, args.name, args.role, args.index)
            if top is None:
                print(json.dumps({"error": "no showing control %r (%s)" % (args.name, args.role)}))
                return 2
        area = [int(v) for v in args.still.split(",")]
        nodes = dump(top, places)
        for _ in range(STILL_READS):
            again = dump(top, places)
            if over(again, area) == over(nodes, area):
                break
            nodes = again
        else:
            print(json.dumps({"error": "the area kept moving"}))
            return 2
        print(json.dumps(nodes))
        return 0
    if args.command == "dump":
        print(json.dumps(dump(app)))
        return 0
    if args.name is None and args.role is None:
        parser.error("--name or --role is required")
    node = find(app, args.name, args.role, args.index)
    if node is None:
        print(json.dumps({"error": "no showing control %r (%s)" % (args.name, args.role)}))
        return 2
    if args.command == "focus":
        print(json.dumps({"done": node.queryComponent().grabFocus()}))
    else:
        print(json.dumps({"text": text_of(node)}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
