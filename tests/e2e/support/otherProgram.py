#!/usr/bin/python3
# Another program on the test's X server, as the agent has beside the host:
#   otherProgram.py clipboard TEXT   owns CLIPBOARD with TEXT, as an editor does
#                                    after a copy
#   otherProgram.py drag FILE        shows a small window whose button drags
#                                    FILE (text/uri-list and text/plain), as a
#                                    file manager does, and prints "drag-end"
#                                    when a drag ends
#   otherProgram.py drag-text TEXT   the same with TEXT only (text/plain), as
#                                    an editor drags a selection
# Prints "ready" once it is, and runs until it is ended.
import sys

import gi

gi.require_version('Gdk', '3.0')
gi.require_version('Gtk', '3.0')
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def own_clipboard(text):
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    clipboard.set_text(text, -1)
    print('ready', flush=True)


def drag(uri, text):
    window = Gtk.Window(title='helmark-test-drag-source')
    window.set_decorated(False)
    window.move(0, 0)
    button = Gtk.Button(label='file')
    button.set_size_request(120, 80)
    targets = Gtk.TargetList.new([])
    if uri:
        targets.add_uri_targets(0)
    targets.add_text_targets(1)
    button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
    button.drag_source_set_target_list(targets)

    def give(_widget, _context, data, info, _time):
        if info == 0:
            data.set_uris([uri])
        else:
            data.set_text(text, -1)

    button.connect('drag-data-get', give)
    button.connect('drag-end', lambda *_: print('drag-end', flush=True))
    window.add(button)
    window.connect('map-event', lambda *_: print('ready', flush=True))
    window.show_all()


if sys.argv[1] == 'clipboard':
    own_clipboard(sys.argv[2])
elif sys.argv[1] == 'drag':
    drag(GLib.filename_to_uri(sys.argv[2], None), GLib.filename_to_uri(sys.argv[2], None))
elif sys.argv[1] == 'drag-text':
    drag(None, sys.argv[2])
else:
    sys.exit(f'unknown role {sys.argv[1]}')
Gtk.main()
