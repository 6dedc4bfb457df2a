#!/usr/bin/python3
"""What a screen reader finds of the program through the accessibility bus (AT-SPI).

reader.py memos             one line per memo: its role, name and whole text (line breaks as \\n)
reader.py editor            the editor's window name, then the edit box's role, name and text
reader.py type TEXT         puts TEXT into the edit box as a screen reader's user types it
reader.py press CAPTION     presses the menu item shown with this caption
"""
import sys

import pyatspi

LIMIT = 2000  # accessible objects looked at, at most


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "kamiba":
            return app
    sys.exit("the program is not on the accessibility bus")


def walk(node, seen):
    if node is None or seen[0] >= LIMIT:
        return
    seen[0] += 1
    yield node
    for child in node:
        yield from walk(child, seen)


def find(role, name=None):
    for node in walk(program(), [0]):
        if node.getRoleName() == role and (name is None or node.name == name):
            yield node


def text_of(node):
    return node.queryText().getText(0, -1)


def one_line(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def edit_box():
    for frame in find("frame", "メモの編集"):
        for node in walk(frame, [0]):
            if node.getRoleName() == "text":
                return frame, node
    sys.exit("no editor with an edit box")


def main():
    command = sys.argv[1]
    if command == "memos":
        for memo in program():
            if memo.getRoleName() in ("comment", "label"):
                print(memo.getRoleName(), memo.name, one_line(text_of(memo)), sep="\t")
    elif command == "editor":
        frame, box = edit_box()
        print(frame.name)
        print(box.getRoleName(), box.name, one_line(text_of(box)), sep="\t")
    elif command == "type":
        _, box = edit_box()
        if not box.queryEditableText().setTextContents(sys.argv[2]):
            sys.exit("the edit box refused the text")
    elif command == "press":
        for item in find("menu item", sys.argv[2]):
            # Items of menus not open have the same captions (編集 - 貼り付け): only one shown counts.
            if not item.getState().contains(pyatspi.STATE_SHOWING):
                continue
            action = item.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "Press":
                    action.doAction(i)
                    return
        sys.exit("no menu item " + sys.argv[2] + " to press")
    else:
        sys.exit(__doc__)


main()
