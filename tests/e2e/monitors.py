# SPDX-License-Identifier: MIT
# Splits the X screen into two RandR monitors side by side and keeps them:
# A from the left edge, WIDTH pixels wide (it takes the screen's output), and
# B the rest. The X server drops the monitors a client made when that client
# disconnects (`xrandr --setmonitor` alone leaves none behind), so this stays
# connected until it is killed. Prints "ready" once both exist.
#   monitors.py WIDTH
import ctypes
import signal
import sys
import time


class Monitor(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int), ("mwidth", ctypes.c_int),
                ("mheight", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


x11 = ctypes.CDLL("libX11.so.6")
xrandr = ctypes.CDLL("libXrandr.so.2")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xrandr.XRRGetMonitors.restype = ctypes.POINTER(Monitor)
xrandr.XRRGetMonitors.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
xrandr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Monitor)]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
count = ctypes.c_int()
screen = xrandr.XRRGetMonitors(display, root, 0, ctypes.byref(count))
if count.value != 1:
    sys.exit("expected the screen's one monitor, found %d" % count.value)
width = int(sys.argv[1])
total, height, output = screen[0].width, screen[0].height, screen[0].outputs[0]
outputs = (ctypes.c_ulong * 1)(output)
for name, x, w, noutput in ((b"A", 0, width, 1), (b"B", width, total - width, 0)):
    m = Monitor(name=x11.XInternAtom(display, name, 0), x=x, y=0, width=w, height=height,
                mwidth=w * 254 // 960, mheight=height * 254 // 960, noutput=noutput, outputs=outputs)
    xrandr.XRRSetMonitor(display, root, ctypes.byref(m))
x11.XSync(display, 0)
print("ready", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    time.sleep(3600)
