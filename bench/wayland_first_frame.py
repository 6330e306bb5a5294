#!/usr/bin/env python3
"""The show's first frame on a Wayland compositor, for bench/startup.sh.

    wayland_first_frame.py UID GID [--pixels R,G,B X,Y ...] -- PROGRAM ARGS...

Runs PROGRAM as UID:GID in the caller's environment (WAYLAND_DISPLAY and
XDG_RUNTIME_DIR name the compositor) with the show's Wayland log on, and
prints one line of seconds from just before the fork:

    drawn SECONDS read SECONDS sized SECONDS [pixels SECONDS LOWER]

drawn: the time at which the compositor says it drew its first frame with
the content of the stage's surface (the frame callback's time, which
wlroots and mutter take from CLOCK_MONOTONIC, this script's clock, in whole
milliseconds; "drawn -" where that time is not of this clock); read: when
the show read that answer (its own CLOCK_MONOTONIC); sized: when the line
that the compositor sized the stage's surface was read from the show's
standard error. With --pixels, grim polls the listed pixels of the
compositor's layout meanwhile: pixels is the end of the first poll that
saw every pixel in its colour (within 2 per component), LOWER the start of
the poll before it, which did not: the frame reached the output between the
two. Ends the program with SIGTERM once it has what it reads; exit 1 when
the show gave no such line within 10 s.
"""
import os
import re
import subprocess
import sys
import threading
import time



def main():
    uid, gid = int(sys.argv[1]), int(sys.argv[2])
    args = sys.argv[3:]
    pixels = []
    if args and args[0] == "--pixels":
        args = args[1:]
        while args[0] != "--":
            colour, at = args[0], args[1]
            pixels.append((tuple(map(int, colour.split(","))), tuple(map(int, at.split(",")))))
            args = args[2:]
    assert args[0] == "--"
    command = args[1:]
    env = dict(os.environ)
    rules = env.get("QT_LOGGING_RULES")
    env["QT_LOGGING_RULES"] = (rules + ";" if rules else "") + "tsukimi3.wayland.info=true"

    seen = {}
    done = threading.Event()

    def poll():
        def as_user():
            os.setgroups([])
            os.setgid(gid)
            os.setuid(uid)

        before = None
        while not done.is_set():
            start = time.monotonic()
            ok = True
            for colour, (x, y) in pixels:
                out = subprocess.run(["grim", "-g", f"{x},{y} 1x1", "-t", "ppm", "-"], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=as_user).stdout
                got = out[-3:] if len(out) >= 3 else b""
                if len(got) != 3 or any(abs(a - b) > 2 for a, b in zip(got, colour)):
                    ok = False
                    break
            end = time.monotonic()
            if ok:
                seen["pixels"] = (end - t0, (before if before is not None else start) - t0)
                return
            before = start

    t0 = time.monotonic()
    p = subprocess.Popen(command, env=env, user=uid, group=gid, extra_groups=[], stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    poller = None
    if pixels:
        poller = threading.Thread(target=poll)
        poller.start()
    timer = threading.Timer(10, p.terminate)
    timer.start()
    sized = drawn = read = None
    for line in p.stderr:
        if sized is None and re.match(r"tsukimi3\.wayland: stage on \S+, \d+x\d+", line):
            sized = time.monotonic() - t0
        m = re.match(r"tsukimi3\.wayland: first frame with the stage on \S+: drawn at (\d+) ms of the compositor's clock, "
                     r"read at (\d+\.\d+) s", line)
        if m:
            # The compositor's milliseconds wrap at 2^32.
            ms = (int(m.group(1)) - int(t0 * 1000)) % (1 << 32)
            drawn = ms / 1000 if ms < 60000 else None
            read = float(m.group(2)) - t0
            break
    if poller:
        poller.join(5)
    done.set()
    timer.cancel()
    p.terminate()
    p.wait()
    if read is None or sized is None:
        sys.exit("no line of the stage drawn")
    line = "drawn %s read %.4f sized %.4f" % ("-" if drawn is None else "%.3f" % drawn, read, sized)
    if "pixels" in seen:
        line += " pixels %.4f %.4f" % seen["pixels"]
    print(line)


main()
