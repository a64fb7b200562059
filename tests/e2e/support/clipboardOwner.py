#!/usr/bin/python3
# Owns the X server's CLIPBOARD selection and offers one file's bytes, as they
# are, under one target (a MIME type), as a screenshot tool does; GTK answers
# TARGETS and large transfers itself. Prints "owned" once the selection is its
# own and runs until it is ended or another client takes the selection.
#   clipboardOwner.py FILE TYPE
import sys

import gi

gi.require_version('Gdk', '3.0')
gi.require_version('GdkX11', '3.0')
gi.require_version('Gtk', '3.0')
from gi.repository import Gdk, GdkX11, Gtk  # noqa: E402

path, mime = sys.argv[1], sys.argv[2]
with open(path, 'rb') as file:
    content = file.read()

selection = Gdk.atom_intern('CLIPBOARD', False)
target = Gdk.atom_intern(mime, False)
widget = Gtk.Invisible()
widget.realize()


def answer(_widget, data, _info, _time):
    data.set(target, 8, content)


widget.connect('selection-get', answer)
widget.connect('selection-clear-event', lambda *_: Gtk.main_quit())
Gtk.selection_add_target(widget, selection, target, 0)
# The server's own time, as ICCCM asks of a selection owner.
if not Gtk.selection_owner_set(widget, selection, GdkX11.x11_get_server_time(widget.get_window())):
    sys.exit('could not own the clipboard')
print('owned', flush=True)
Gtk.main()
