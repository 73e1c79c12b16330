# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds of the program, read through AT-SPI.

  accessible_tree.py tree              the program's windows and everything in them, one
                                       row each: window, object, role, name, showing
  accessible_tree.py listen SECONDS    for that long, each object of the program shown to
                                       the user: role, name (what a screen reader announces)
Rows are tab-separated; tabs and line ends inside names are written as blanks.
"""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = "Vellori"
DEBUG = bool(os.environ.get("VELLORI_A11Y_DEBUG"))


def clean(text):
    return " ".join((text or "").replace("\t", " ").splitlines()) if text else ""


def the_program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == PROGRAM:
            return application
    return None


def rows(node, window, path):
    states = node.getState()
    yield (window, path, node.getRoleName(), clean(node.name),
           "showing" if states.contains(pyatspi.STATE_SHOWING) else "hidden")
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from rows(child, window, f"{path}/{index}")


def tree():
    program = the_program()
    if program is None:
        return 1
    for index in range(program.childCount):
        window = program.getChildAtIndex(index)
        if window is None:
            continue
        for row in rows(window, clean(window.name) or f"#{index}", str(index)):
            print("\t".join(row))
    return 0


def listen(seconds):
    def shown(event):
        source = event.source
        try:
            if source.getApplication().name == PROGRAM and (event.detail1 or DEBUG):
                print(f"{source.getRoleName()}\t{clean(source.name)}\t{event.detail1}\t{time.time():.2f}", flush=True)
        except Exception:  # an object gone before it was read
            pass

    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    # As a screen reader does: the names it reads are kept up to date by these events.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["tree"]:
        sys.exit(tree())
    if sys.argv[1:2] == ["listen"] and len(sys.argv) == 3:
        sys.exit(listen(float(sys.argv[2])))
    sys.exit(__doc__)
