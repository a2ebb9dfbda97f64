#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Asks a real desktop thumbnail client for thumbnails of the files named, and prints one line
# per file: "picture FILE PNG" (the client's thumbnail, a PNG the caller checks) or
# "error FILE MESSAGE". Ends with status 0 once every file has an answer, 1 on a time-out or
# when the client cannot be reached.
#
#   thumbnail_clients.py tumbler FLAVOUR FILE...   XFCE's D-Bus service (under a session bus);
#                                                  FLAVOUR: normal, large, x-large, xx-large
#   thumbnail_clients.py gnome OUT_DIR FILE...     GNOME's thumbnail factory, normal size
#
# Each file is asked for with the content type GIO gives it, as a file manager does.
import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

SECONDS = 60


def content_type(path):
    info = Gio.File.new_for_path(path).query_info("standard::content-type", Gio.FileQueryInfoFlags.NONE, None)
    return info.get_content_type()


def ask_tumbler(flavour, files):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    proxy = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, "org.freedesktop.thumbnails.Thumbnailer1",
                                   "/org/freedesktop/thumbnails/Thumbnailer1",
                                   "org.freedesktop.thumbnails.Thumbnailer1", None)
    schemes, mimes = proxy.call_sync("GetSupported", None, Gio.DBusCallFlags.NONE, SECONDS * 1000, None).unpack()
    print("supported image/x-3ds: %s" % ("yes" if "image/x-3ds" in mimes else "no"), flush=True)
    uris = {Gio.File.new_for_path(f).get_uri(): f for f in files}
    answers = {}
    loop = GLib.MainLoop()

    def on_signal(_proxy, _sender, name, params):
        if name == "Ready":
            for uri in params.unpack()[1]:
                answers[uri] = ("picture", None)
        elif name == "Error":
            _handle, failed, _code, message = params.unpack()
            for uri in failed:
                answers[uri] = ("error", message.replace("\n", " "))
        elif name == "Finished" and len(answers) == len(uris):
            loop.quit()

    proxy.connect("g-signal", on_signal)
    types = [content_type(f) for f in uris.values()]
    proxy.call_sync("Queue", GLib.Variant("(asasssu)", (list(uris), types, flavour, "default", 0)),
                    Gio.DBusCallFlags.NONE, SECONDS * 1000, None)
    GLib.timeout_add_seconds(SECONDS, loop.quit)
    loop.run()
    # The freedesktop thumbnail cache: the MD5 of the URI, in the flavour's folder.
    cache = os.path.join(GLib.get_user_cache_dir(), "thumbnails", flavour)
    for uri, path in uris.items():
        kind, message = answers.get(uri, ("error", "no answer within %d s" % SECONDS))
        if kind == "picture":
            digest = GLib.compute_checksum_for_string(GLib.ChecksumType.MD5, uri, -1)
            print("picture %s %s" % (path, os.path.join(cache, digest + ".png")), flush=True)
        else:
            print("error %s %s" % (path, message), flush=True)
    return 0 if len(answers) == len(uris) else 1


def ask_gnome(out_dir, files):
    gi.require_version("GnomeDesktop", "3.0")
    from gi.repository import GnomeDesktop

    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    for n, path in enumerate(files):
        uri = Gio.File.new_for_path(path).get_uri()
        mime = content_type(path)
        try:
            picture = factory.generate_thumbnail(uri, mime, None)
        except GLib.Error as error:
            print("error %s %s" % (path, error.message.replace("\n", " ")), flush=True)
            continue
        if picture is None:
            print("error %s no picture" % path, flush=True)
            continue
        out = os.path.join(out_dir, "gnome-%d.png" % n)
        picture.savev(out, "png", [], [])
        print("picture %s %s" % (path, out), flush=True)
    return 0


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("tumbler", "gnome"):
        print("usage: thumbnail_clients.py tumbler FLAVOUR FILE... | gnome OUT_DIR FILE...", file=sys.stderr)
        return 2
    files = [os.path.abspath(f) for f in sys.argv[3:]]
    ask = ask_tumbler if sys.argv[1] == "tumbler" else ask_gnome
    return ask(sys.argv[2], files)


if __name__ == "__main__":
    sys.exit(main())
