"""Reads the accessibility tree of the host as a screen reader does.

walk: walks every application's tree over and over until stopped, printing
      one line per finished walk ("walk <nodes>"), the way a screen reader
      keeps reading while the page changes under it.
dump: prints each named or interesting node of the host once, as JSON lines
      {"role": ..., "name": ..., "description": ..., "live": ..., "states": [...]}.
events: prints each name change, announcement, text insertion and added
      child, with the text a screen reader would speak of it, as JSON lines,
      until stopped.
"""
import json
import sys

import pyatspi

APPLICATION = sys.argv[2] if len(sys.argv) > 2 else ""
MAX_DEPTH = 80


def host_applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and (not APPLICATION or application.name == APPLICATION):
            yield application


def walk(node, depth, seen):
    if node is None or depth > MAX_DEPTH:
        return seen
    try:
        node.getRoleName()
        node.name
        count = node.childCount
    except Exception:  # an object that went away while being read
        return seen
    seen += 1
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        seen = walk(child, depth + 1, seen)
    return seen


def attributes(node):
    try:
        return dict(item.split(":", 1) for item in node.getAttributes() if ":" in item)
    except Exception:
        return {}


def states(node):
    try:
        return sorted(pyatspi.stateToString(state) for state in node.getState().getStates())
    except Exception:
        return []


def dump(node, depth, out):
    if node is None or depth > MAX_DEPTH:
        return
    try:
        role = node.getRoleName()
        name = node.name
        description = node.description
        count = node.childCount
    except Exception:
        return
    live = attributes(node).get("live", "")
    if name or description or live or role in ("menu item", "check menu item", "menu", "push button", "toggle button"):
        text = ""
        try:
            text_interface = node.queryText()
            text = text_interface.getText(0, -1)
        except Exception:
            pass
        out.append({"role": role, "name": name, "description": description, "live": live, "text": text,
                    "states": states(node)})
    for index in range(count):
        try:
            dump(node.getChildAtIndex(index), depth + 1, out)
        except Exception:
            continue


def main():
    mode = sys.argv[1]
    if mode == "walk":
        while True:
            total = 0
            for application in host_applications():
                total = walk(application, 0, total)
            print("walk %d" % total, flush=True)
    elif mode == "dump":
        out = []
        for application in host_applications():
            out.append({"role": "application", "name": application.name, "description": "", "live": "", "text": "",
                        "states": []})
            dump(application, 0, out)
        for item in out:
            print(json.dumps(item, ensure_ascii=False), flush=True)
    elif mode == "events":
        def text_of(node):
            # What a screen reader speaks of a node: its name, or its text with its children's.
            try:
                parts = [node.name or ""]
                try:
                    parts.append(node.queryText().getText(0, -1))
                except Exception:
                    pass
                for index in range(min(node.childCount, 20)):
                    parts.append(text_of(node.getChildAtIndex(index)))
                return " ".join(part for part in parts if part)
            except Exception:
                return ""

        def report(event):
            record = {"type": str(event.type), "role": "", "name": "", "detail": str(event.any_data), "text": ""}
            try:
                record["role"] = event.source.getRoleName()
                record["name"] = event.source.name or ""
                added = event.any_data if str(event.type).startswith("object:children-changed") else None
                record["text"] = text_of(added) if added is not None else text_of(event.source)
            except Exception:  # a source that went away: the event still counts
                pass
            print(json.dumps(record, ensure_ascii=False), flush=True)
        for kind in ("object:property-change:accessible-name", "object:announcement", "object:text-changed:insert",
                     "object:children-changed:add"):
            pyatspi.Registry.registerEventListener(report, kind)
        print("listening", flush=True)
        pyatspi.Registry.start()


main()
