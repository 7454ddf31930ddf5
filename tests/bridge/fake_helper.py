# SPDX-License-Identifier: MIT
# A network helper that misbehaves on purpose, for tst_fetch. The test writes
# it out as an executable file with MODE and BUILD (the build's name) set
# above this text, and puts it where the program looks for its helper.
#
# Modes: the first request is answered as the mode says.
#   exit          ends at once, before greeting
#   foreign       greets with another build's name
#   noise         sends text that is no frame instead of a greeting
#   half-exit     sends half an answer and ends
#   kill          is killed by SIGKILL
#   stop          stops (SIGSTOP) before acknowledging
#   stop-later    acknowledges, then stops
#   garbage       answers with text that is no frame
#   truncated     sends half an answer and goes quiet
#   oversized     sends a frame length past any answer
#   unknown-id    answers a request it was never sent
#   report        answers with its blocked signals and its environment's names
#   huge          answers with a body of 60 MiB, then answers "hello" to
#                 every later request
import os
import signal
import struct
import sys
import time

HELLO, ACK, OK, FAILED = 0, 1, 2, 3

inp = sys.stdin.buffer
out = sys.stdout.buffer


def send(ident, kind, rest=b""):
    out.write(struct.pack("<IIB", 5 + len(rest), ident, kind) + rest)
    out.flush()


def read_frame():
    head = inp.read(4)
    if len(head) < 4:
        sys.exit(0)
    (size,) = struct.unpack("<I", head)
    return inp.read(size)


def text(s):
    return s.encode("utf-16-le")  # an error text


def body(s):
    return s.encode("utf-8")  # a body goes as it came


def quiet():
    while True:
        time.sleep(60)


if MODE == "exit":  # noqa: F821 (set by the test)
    sys.exit(0)
if MODE == "noise":
    out.write(b"HTTP/1.1 200 OK\r\n\r\nhello")
    out.flush()
    quiet()
send(0, HELLO, (b"wumble-fetch 0.0.1 0123456789abcdef" if MODE == "foreign" else BUILD.encode()))  # noqa: F821
read_frame()  # the roots
first = True
while True:
    req = read_frame()
    (ident,) = struct.unpack("<I", req[:4])
    if ident == 0:
        send(0, ACK)
        continue
    if not first:
        send(ident, ACK)
        send(ident, OK, body("hello"))
        continue
    first = False
    if MODE == "stop":
        os.kill(os.getpid(), signal.SIGSTOP)
    send(ident, ACK)
    hello = body("hello")
    if MODE in ("half-exit", "truncated"):
        out.write(struct.pack("<IIB", 5 + len(hello), ident, OK) + hello[:3])
        out.flush()
        if MODE == "half-exit":
            sys.exit(0)
        quiet()
    elif MODE == "kill":
        os.kill(os.getpid(), signal.SIGKILL)
    elif MODE == "stop-later":
        os.kill(os.getpid(), signal.SIGSTOP)
    elif MODE == "garbage":
        out.write(b"HTTP/1.1 200 OK\r\n\r\nhello")
        out.flush()
        quiet()
    elif MODE == "oversized":
        out.write(struct.pack("<IIB", 0xFFFFFFFF, ident, OK))
        out.flush()
        quiet()
    elif MODE == "unknown-id":
        send(ident + 1000, OK, hello)
        quiet()
    elif MODE == "report":
        with open("/proc/self/status") as f:
            blocked = [l.split()[1] for l in f if l.startswith("SigBlk:")][0]
        with open("/proc/self/environ", "rb") as f:
            names = sorted(e.split(b"=", 1)[0].decode() for e in f.read().split(b"\0") if e)
        send(ident, OK, body("SigBlk " + blocked + "\n" + " ".join(names)))
    elif MODE == "huge":
        size = 60 << 20
        out.write(struct.pack("<IIB", 5 + size, ident, OK))
        chunk = b"a" * (1 << 20)
        for _ in range(size // len(chunk)):
            out.write(chunk)
        out.flush()
    else:
        send(ident, OK, hello)
