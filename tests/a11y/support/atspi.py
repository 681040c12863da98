#!/usr/bin/python3
"""Reads a program's user interface from the accessibility bus (AT-SPI), as a screen reader does.

    atspi.py controls <pid>   every control a player can reach (focusable), in tree order
    atspi.py focused <pid>    the one object that has the keyboard focus, or null

Each object is printed as JSON: {"role", "name", "states"} with the role as AT-SPI names it
("push button", "link", "check box", "entry", "password text", ...). Output: one JSON value.
"""
import json
import sys

import pyatspi

WATCHED_STATES = {
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_FOCUSABLE: "focusable",
}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while we asked
            continue
    return None


def describe(node):
    states = node.getState()
    return {
        "role": node.getRoleName(),
        "name": node.name or "",
        "states": [text for state, text in WATCHED_STATES.items() if states.contains(state)],
    }


def walk(node, depth=0):
    """Every object below `node`, depth first in tree (reading) order."""
    if depth > 60:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from walk(child, depth + 1)


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        print(json.dumps({"error": f"no application of pid {pid} on the accessibility bus"}))
        return
    nodes = [describe(node) for node in walk(app)]
    if command == "controls":
        # Controls inside the page: focusable, on screen or not (the news entries below the news
        # box's edge scroll into it when they take the focus). The windows and the webview widget
        # itself (GTK's own focusable "panel"/"frame" objects) are the program's, not the page's.
        print(json.dumps([n for n in nodes if "focusable" in n["states"]
                          and n["role"] not in ("frame", "panel", "filler", "document web", "scroll pane")],
                         ensure_ascii=False))
    elif command == "focused":
        focused = [n for n in nodes if "focused" in n["states"]]
        print(json.dumps(focused[-1] if focused else None, ensure_ascii=False))
    elif command == "dump":
        print(json.dumps(nodes, ensure_ascii=False, indent=1))
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main()
