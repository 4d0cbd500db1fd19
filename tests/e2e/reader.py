#!/usr/bin/python3
# The screen reader's side of an end-to-end test: a client of one copy's
# accessibility bus, started in the copy's network namespace under the copy's
# session bus. It reads the program as a screen reader does (through AT-SPI, with
# Debian's pyatspi) and answers the test's questions.
#
# Usage: reader.py DIR. Questions come one a line on the pipe DIR/reader.in as
# "<id> <command> [arguments]"; the answer goes to DIR/answers/<id>, written
# whole: "ok" or "error <why>" on the first line, then the data.
#
# Commands (controls are found by their accessible names in the main window):
#   windows                  one line per top-level window of the program: role,
#                            name, the texts of its labels (tab-separated)
#   caption                  the main window's title
#   roster                   one line per row of "Users": text, tab, 1 when selected
#   pane                     the text of "Messages": its lines, newest first
#   input                    the text of the input line "Message"
#   focus                    the name of the control that has the focus
#   box NAME                 a control's box on the screen: x y width height
#   rowbox TEXT              the box of the roster row with that text
#   tooltip                  the text of the tool tip on screen, if any
#   controls                 one line per control of the main window, depth first:
#                            role, name, and the states a screen reader reports
#                            about text (editable, read-only, multi-line, focusable)
#   press NAME               the control's "Press" action
#   setfocus NAME            the control's "SetFocus" action
#   select TEXT...           exactly these roster rows selected, through the table
#   settext NAME TEXT        replaces the text of an editable control
#   paneselect START END     selects that range of the pane's text
#   paneselection            the selected range and its text: start, end, text
#   paneline N               the pane's text at line N through the line boundary
#
# What the pane announces is appended to DIR/pane-events as a screen reader hears
# it, one event a line: "insert", a tab and the text inserted; "delete", a tab and
# the text removed; "selection" when the selection changed. Line feeds in a text
# are written as "\n".
import os
import sys
import traceback

import pyatspi
from gi.repository import Atspi, GLib

DIR = sys.argv[1]
ANSWERS = os.path.join(DIR, "answers")
EVENTS = os.path.join(DIR, "pane-events")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "vostel":
            # Fresh answers every time: the program changes under the reader.
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    raise LookupError("the program is not on the accessibility bus")


def top_windows():
    app = application()
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def main_window():
    for window in top_windows():
        if window is not None and find_in(window, "Users") is not None:
            return window
    raise LookupError("no main window")


def find_in(node, name, role=None):
    if node is None:
        return None
    if node.name == name and (role is None or node.getRoleName() == role):
        return node
    for i in range(node.childCount):
        found = find_in(node.getChildAtIndex(i), name, role)
        if found is not None:
            return found
    return None


def control(name):
    found = find_in(main_window(), name)
    if found is None:
        raise LookupError("no control " + name)
    return found


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def has_state(node, state):
    return node.getState().contains(state)


def whole_text(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def box_of(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return f"{extents.x} {extents.y} {extents.width} {extents.height}"


TEXT_STATES = [
    (pyatspi.STATE_EDITABLE, "editable"),
    (pyatspi.STATE_READ_ONLY, "read-only"),
    (pyatspi.STATE_MULTI_LINE, "multi-line"),
    (pyatspi.STATE_FOCUSABLE, "focusable"),
]


def roster_rows():
    users = control("Users")
    return [users.getChildAtIndex(i) for i in range(users.childCount)]


def run(command, rest):
    if command == "windows":
        lines = []
        for window in top_windows():
            if window is None or not has_state(window, pyatspi.STATE_SHOWING):
                continue
            labels = [n.name for n in descendants(window) if n.getRoleName() == "label"]
            lines.append("\t".join([window.getRoleName(), window.name, " ".join(labels)]))
        return "\n".join(lines)
    if command == "caption":
        return main_window().name
    if command == "roster":
        return "\n".join(
            f"{row.name}\t{1 if has_state(row, pyatspi.STATE_SELECTED) else 0}"
            for row in roster_rows()
        )
    if command == "pane":
        return whole_text(control("Messages"))
    if command == "input":
        return whole_text(control("Message"))
    if command == "focus":
        # A list keeps the focused state on its current row after the focus has
        # moved on; a row counts only while its list has the focus.
        for node in descendants(main_window()):
            if not has_state(node, pyatspi.STATE_FOCUSED):
                continue
            if node.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM) and not has_state(
                    node.parent, pyatspi.STATE_FOCUSED):
                continue
            return node.name
        return ""
    if command == "box":
        return box_of(control(rest))
    if command == "rowbox":
        for row in roster_rows():
            if row.name == rest:
                return box_of(row)
        raise LookupError("no roster row " + rest)
    if command == "tooltip":
        for window in top_windows():
            if window is not None and window.getRoleName() == "tool tip":
                if has_state(window, pyatspi.STATE_SHOWING):
                    return window.name
        return ""
    if command == "controls":
        lines = []
        for node in descendants(main_window()):
            states = [
                nick
                for state, nick in TEXT_STATES
                if has_state(node, state)
            ]
            lines.append("\t".join([node.getRoleName(), node.name, " ".join(states)]))
        return "\n".join(lines)
    if command in ("press", "setfocus"):
        wanted = "Press" if command == "press" else "SetFocus"
        action = control(rest).queryAction()
        for i in range(action.nActions):
            if action.getName(i) == wanted:
                action.doAction(i)
                return ""
        raise LookupError(f"{rest} has no {wanted} action")
    if command == "select":
        wanted = rest.split()
        users = control("Users")
        table = users.queryTable()
        rows = roster_rows()
        for i, row in enumerate(rows):
            if has_state(row, pyatspi.STATE_SELECTED) and row.name not in wanted:
                table.removeRowSelection(i)
        for i, row in enumerate(rows):
            if row.name in wanted:
                table.addRowSelection(i)
        missing = set(wanted) - {row.name for row in rows}
        if missing:
            raise LookupError("not listed: " + " ".join(sorted(missing)))
        return ""
    if command == "settext":
        name, _, text = rest.partition(" ")
        if not control(name).queryEditableText().setTextContents(text):
            raise RuntimeError("the text was refused")
        return ""
    if command == "paneselect":
        start, end = (int(x) for x in rest.split())
        text = control("Messages").queryText()
        if text.getNSelections() > 0:
            ok = text.setSelection(0, start, end)
        else:
            ok = text.addSelection(start, end)
        if not ok:
            raise RuntimeError("the selection was refused")
        return ""
    if command == "paneselection":
        text = control("Messages").queryText()
        if text.getNSelections() == 0:
            return ""
        start, end = text.getSelection(0)
        return f"{start}\t{end}\t{text.getText(start, end)}"
    if command == "paneline":
        text = control("Messages").queryText()
        wanted = int(rest)
        offset = 0
        for _ in range(wanted):
            line = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
            if line[2] <= offset:
                raise LookupError("no line " + rest)
            offset = line[2]
        line = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        return line[0].rstrip("\n")
    raise ValueError("unknown command " + command)


def answer(ident, ok, data):
    path = os.path.join(ANSWERS, ident)
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write("ok\n" if ok else "error " + data.replace("\n", " ") + "\n")
        if ok and data:
            out.write(data + "\n")
    os.rename(path + ".tmp", path)


pending = b""


def on_input(fd, condition):
    global pending
    pending += os.read(fd, 65536)
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        ident, _, request = line.decode("utf-8").partition(" ")
        command, _, rest = request.partition(" ")
        try:
            answer(ident, True, run(command, rest))
        except Exception as error:  # noqa: BLE001 - every failure is an answer
            traceback.print_exc()
            answer(ident, False, f"{type(error).__name__}: {error}")
    return True


def on_pane_event(event):
    try:
        if event.source.name != "Messages":
            return
        if event.type.startswith("object:text-changed:"):
            kind = event.type.split(":")[2]
            text = str(event.any_data).replace("\\", "\\\\").replace("\n", "\\n")
            line = f"{kind}\t{text}"
        else:
            line = "selection"
        with open(EVENTS, "a", encoding="utf-8") as out:
            out.write(line + "\n")
    except Exception:  # noqa: BLE001 - a lost event shows as a failed check
        traceback.print_exc()


os.makedirs(ANSWERS, exist_ok=True)
pipe = os.path.join(DIR, "reader.in")
if not os.path.exists(pipe):
    os.mkfifo(pipe)
# Opened for writing as well, so the pipe never reports its end between writers.
fd = os.open(pipe, os.O_RDWR | os.O_NONBLOCK)
GLib.io_add_watch(fd, GLib.PRIORITY_DEFAULT, GLib.IO_IN, on_input)
pyatspi.Registry.registerEventListener(
    on_pane_event,
    "object:text-changed:insert",
    "object:text-changed:delete",
    "object:text-selection-changed",
)


def announce_ready():
    pyatspi.Registry.getDesktop(0)
    open(os.path.join(DIR, "reader.ready"), "w").close()
    return False


GLib.idle_add(announce_ready)
pyatspi.Registry.start()
