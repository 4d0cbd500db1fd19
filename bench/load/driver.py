#!/usr/bin/python3
"""The load driver: floods a running vostel from peers on 127.0.0.0/8 and reports
what it filed, what was lost where, how long its event loop was stalled, its
memory and CPU, beside a plain UDP echo under the same load. Run by run.sh inside
a session bus of its own; see run.sh for the options.

How each figure is taken, from outside the program:
  sent        datagrams the driver sent to the program's port.
  filed       messages: lines of the log file carrying the scenario's token;
              identities: rows added to the "Users" list, read over the
              accessibility bus (AT-SPI) once the flood is over.
  kernel      the drops column of /proc/net/udp for the program's socket.
  queue       derived: delivered (sent - kernel) - discarded as invalid - filed.
              Where kernel drops hit a mix of valid and invalid datagrams this is
              a lower bound, marked ">=".
  stall       the longest round trip of a _NET_WM_PING sent every 10 ms to the
              main window (stall_probe): the main thread answers it from its event
              loop, so it is the longest the loop went unserved, to about 10 ms.
  RSS         VmRSS of /proc/PID/status before the flood and once it is drained.
  CPU         utime + stime of /proc/PID/stat over the scenario.
  catch-up    from the flood's last datagram to a marker message sent after it
              appearing in the log (resent every 0.5 s if the queue dropped it).
The echo: the same datagrams to udp_echo; filed = datagrams it received,
catch-up = until the marker comes back.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
SENDER_NICE = 10


def log(*args):
    print(time.strftime("%H:%M:%S"), *args, file=sys.stderr, flush=True)


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("0.0.0.0", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def peer_addresses(count):
    """127.0.0.2 onwards, skipping .0 and .255 in the last byte; never 127.0.0.1."""
    out, n = [], 2
    while len(out) < count:
        b2, b3 = (n >> 8) & 0xFF, n & 0xFF
        if b3 not in (0, 255):
            out.append(f"127.0.{b2}.{b3}")
        n += 1
    return out


class Peers:
    def __init__(self, count):
        self.socks = []
        for address in peer_addresses(count):
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind((address, 0))
            self.socks.append(s)

    def close(self):
        for s in self.socks:
            s.close()


def udp_drops(port):
    """The drops column of /proc/net/udp for the socket bound to port."""
    with open("/proc/net/udp") as f:
        next(f)
        for line in f:
            fields = line.split()
            if int(fields[1].split(":")[1], 16) == port:
                return int(fields[-1])
    return 0


def rcvbuf_errors():
    with open("/proc/net/snmp") as f:
        lines = [l.split() for l in f if l.startswith("Udp:")]
    return int(lines[1][lines[0].index("RcvbufErrors")])


def proc_figures(pid):
    with open(f"/proc/{pid}/status") as f:
        status = dict(l.split(":", 1) for l in f if ":" in l)
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read().rsplit(")", 1)[1].split()
    return {
        "rss_kb": int(status["VmRSS"].split()[0]),
        "cpu_s": (int(stat[11]) + int(stat[12])) / TICKS,
    }


def main_thread_times(pid):
    """Seconds the main thread ran and waited runnable for a CPU (schedstat)."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        run, wait, _ = f.read().split()
    return int(run) / 1e9, int(wait) / 1e9


def granted_buffer(port):
    out = subprocess.run(["ss", "-uamn", f"sport = :{port}"], capture_output=True, text=True).stdout
    m = re.search(r"rb(\d+)", out)
    return int(m.group(1)) if m else 0


def send_paced(peers, port, datagrams, rate):
    """Sends (peer index, bytes) in order to 127.0.0.1:port at rate per second
    (0: as fast as possible). Returns the time of the last send."""
    target = ("127.0.0.1", port)
    socks = peers.socks
    # The flood comes from other machines on a real network: here it should take
    # as little as possible of the CPU the program needs.
    niceness = os.getpriority(os.PRIO_PROCESS, 0)
    try:
        os.setpriority(os.PRIO_PROCESS, 0, min(19, niceness + SENDER_NICE))
    except OSError:
        pass
    start = time.monotonic()
    for k, (peer, data) in enumerate(datagrams):
        if rate and k % 64 == 0:
            due = start + k / rate
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
        try:
            socks[peer].sendto(data, target)
        except OSError:
            pass
    done = time.monotonic()
    try:
        os.setpriority(os.PRIO_PROCESS, 0, niceness)
    except OSError:
        pass  # only root may take the priority back: the rest runs niced
    return done


# --- scenarios: each returns (peer count, datagrams, valid count, kind, rate) ---

def message(sender, token, n):
    return f"SendUserMsg\n{sender}\n{token} {n:07d}\0".encode("ascii")


def scenario_messages(args, token):
    total = args.rate * args.flood_seconds
    peers = 100
    data = [(k % peers, message(f"P{k % peers:03d}", token, k)) for k in range(total)]
    return peers, data, total, "messages", args.rate


def scenario_mixed(args, token):
    total = args.rate * args.flood_seconds
    peers = 100
    rng = random.Random(5)
    data, valid = [], 0
    for k in range(total):
        kind = k % 3
        if kind == 0:
            data.append((k % peers, message(f"P{k % peers:03d}", token, k)))
            valid += 1
        elif kind == 1:  # junk: random bytes, and keywords with their fields missing
            junk = rng.choice([bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 200))),
                               b"SendUserMsg\0", b"SendUserId\nX\0", b"SendUserToMsg",
                               b"\0\0\0", b"Send"])
            data.append((k % peers, junk))
        else:  # oversize: a valid message beyond 1024 bytes is dropped whole
            data.append((k % peers, message("BIG", token, k)[:-1] + b"x" * 1400 + b"\0"))
    return peers, data, valid, "messages", args.rate


def identity(name, system, status, info):
    return f"SendUserId\n{name}\n{system}\n{status}\n{info}\0".encode("ascii")


def scenario_answer(args, token, peers=1000, per_peer=1):
    """Every peer answers one refresh at once: per_peer distinct replies each."""
    data = []
    for r in range(per_peer):
        for p in range(peers):
            data.append((p, identity(f"{token[:4]}{r:02d}{p:04d}", "Unknow v6.1 build 0 (Linux)",
                                     0, "load")))
    return peers, data, len(data), "identities", 0


def scenario_forged(args, token):
    """50,000 forged identities from one host: 15-byte names, 40-byte system,
    80-byte information, the three statuses in turn (all of them fit the roster)."""
    count = args.forged
    system = ("Unknow v6.1 build 0 (Linux 6.1.0-18-amd6" + "x" * 40)[:40]
    info = ("Room 101, second floor, east wing; ask at the desk for the printer code." + "y" * 80)[:80]
    data = [(0, identity(f"F{token[:4]}{k:010d}"[:15], system, k % 3, info)) for k in range(count)]
    return 1, data, count, "identities", args.forged_rate


def scenario_known(args, token, users):
    """Every user of a roster of `users` answers again, five refreshes in a row: the
    replies of known users, whose filing should not slow with the roster's size.
    The roster is filled first (not measured); then the main thread's run time per
    reply is taken."""
    system = "Unknow v6.1 build 0 (Linux)"
    fill = [(k % 10, identity(f"K{token[:4]}{k:06d}", system, 0, "load")) for k in range(users)]
    return 10, fill * 6, users * 5, "known", 10000


def scenario_soak(args, token):
    peers, rate = 10, 50
    total = peers * rate * args.soak_seconds
    data = [(k % peers, message(f"S{k % peers:02d}", token, k)) for k in range(total)]
    return peers, data, total, "messages", peers * rate


def scenario_close(args, token):
    """The window is closed (WM_DELETE_WINDOW) 2 s into a message flood."""
    return scenario_messages(args, token)


SCENARIOS = {
    "mixed": scenario_mixed,
    "messages": scenario_messages,
    "answer1000": lambda a, t: scenario_answer(a, t, 1000, 1),
    "burst10000": lambda a, t: scenario_answer(a, t, 1000, 10),
    "forged": scenario_forged,
    "soak": scenario_soak,
    "close": scenario_close,
    "known1000": lambda a, t: scenario_known(a, t, 1000),
    "known10000": lambda a, t: scenario_known(a, t, 10000),
}


# --- the program and the echo ---

class Display:
    def __init__(self, work, nice):
        self.work = work
        # A display number of its own: the X lock files are machine-wide, so a
        # number in use is refused and another one tried.
        number = None
        for attempt in range(50):
            candidate = 100 + random.randrange(20000)
            r, w = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", f":{candidate}", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                # The X server carries the probe's pings: it runs as the program does.
                preexec_fn=lambda: os.nice(nice),
                stderr=open(os.path.join(work, "xvfb.log"), "w"))
            os.close(w)
            # The server writes the number and then a line feed: read both, or it
            # fails writing to a closed pipe.
            text = b""
            while not text.endswith(b"\n"):
                chunk = os.read(r, 16)
                if not chunk:
                    break
                text += chunk
            os.close(r)
            number = text.decode().strip()
            if number:
                break
            self.xvfb.wait()
        if not number:
            raise RuntimeError("Xvfb did not start; see xvfb.log")
        os.environ["DISPLAY"] = f":{number}"
        self.atspi = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if subprocess.run(["dbus-send", "--session", "--print-reply",
                               "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                              capture_output=True, text=True).stdout.find("true") >= 0:
                break
            time.sleep(0.05)

    def close(self):
        for p in (self.atspi, self.xvfb):
            p.terminate()
            p.wait()


class Program:
    def __init__(self, args, work, name, accessible):
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir, exist_ok=True)
        shutil.copy(args.program, os.path.join(self.dir, "vostel"))
        self.port = free_port()
        with open(os.path.join(self.dir, "vostel.ini"), "w") as f:
            f.write("[Main]\nUserName=Bench\ncx=500\ncy=300\n[Hosts]\nHosts=0\n"
                    f"[Settings]\nPort={self.port}\nIntervalBroadcast=0\nInsertTime=0\n"
                    "EnableLog=1\nEnableMonitor=0\nPopUp=0\nConfirmQuit=0\n"
                    "[Sound]\nPlaySound=0\nPlayMessage=0\n")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        if accessible:  # the roster is counted over the accessibility bus
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("WAYLAND_DISPLAY", None)
        self.proc = subprocess.Popen([os.path.join(self.dir, "vostel")], cwd=self.dir, env=env,
                                     preexec_fn=lambda: os.nice(args.nice),
                                     stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.dir, "stderr"), "w"))
        self.pid = self.proc.pid
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                              str(self.pid)], capture_output=True, text=True, timeout=30).stdout
        self.window = out.split()[0]
        self.probe_out = open(os.path.join(self.dir, "probe"), "w")
        self.probe = subprocess.Popen([args.probe, self.window, "10"], stdout=self.probe_out,
                                      preexec_fn=lambda: os.nice(args.nice))
        self.log_path = os.path.join(self.dir, "vostel.log")
        self.log_offset = 0
        time.sleep(1.0)  # the window settles: fonts, first paint

    def log_find(self, needle):
        """Whether needle has reached the log; reads only what was added since the
        last look (with an overlap for a needle cut by the previous read)."""
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self.log_offset)
                data = f.read()
        except FileNotFoundError:
            return False
        if needle in data:
            return True
        self.log_offset += max(0, len(data) - len(needle))
        return False

    def log_count(self, token):
        with open(self.log_path, "rb") as f:
            return sum(1 for line in f if token in line)

    def stalls(self, start, end):
        """The longest round trip of the pings sent in [start, end], the pings lost,
        and how many took over 50 ms."""
        worst, lost, over = 0.0, 0, 0
        with open(os.path.join(self.dir, "probe")) as f:
            for line in f:
                sent, rtt = line.split()
                if start <= float(sent) <= end:
                    if rtt == "lost":
                        lost += 1
                    else:
                        worst = max(worst, float(rtt))
                        over += float(rtt) > 50.0
        return worst, lost, over

    def rows(self):
        code = ("import pyatspi\n"
                "d=pyatspi.Registry.getDesktop(0)\n"
                "for i in range(d.childCount):\n"
                "  a=d.getChildAtIndex(i)\n"
                "  if a is not None and a.name=='vostel':\n"
                "    def walk(o):\n"
                "      if o.name=='Users': return o.childCount\n"
                "      for k in range(min(o.childCount,50)):\n"
                "        r=walk(o.getChildAtIndex(k))\n"
                "        if r is not None: return r\n"
                "    print(walk(a)); break\n")
        out = subprocess.run(["/usr/bin/python3", "-c", code], capture_output=True, text=True,
                             timeout=120)
        try:
            return int(out.stdout.strip())
        except ValueError:
            return -1

    def stop(self):
        """SIGTERM (the session ends) and the time until the process is gone."""
        start = time.monotonic()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        took = time.monotonic() - start
        self.probe.terminate()
        self.probe.wait()
        self.probe_out.close()
        return took


def run_program(args, work, name, scenario):
    token = f"L{random.randrange(1 << 30):09d}"
    peer_count, data, valid, kind, rate = SCENARIOS[scenario](args, token)
    counted = kind == "identities" and not args.no_atspi
    program = Program(args, work, name, counted)
    peers = Peers(peer_count)
    result = {"sent": len(data), "valid": valid, "granted": granted_buffer(program.port)}
    rows_before = program.rows() if counted else 0
    if kind == "known":
        # The roster is filled first; only the answers of known users are measured.
        users = len(data) - valid
        send_paced(peers, program.port, data[:users], 5000)
        waited = time.monotonic()
        while (program.log_count(b"): has connected") < users
               and time.monotonic() - waited < 120):
            time.sleep(0.1)
        result["roster_filled"] = program.log_count(b"): has connected")
        data = data[users:]
        result["sent"] = len(data)
    before = proc_figures(program.pid)
    run_before, wait_before = main_thread_times(program.pid)
    drops_before = udp_drops(program.port)
    snmp_before = rcvbuf_errors()
    start = time.monotonic()
    if scenario == "close":
        return close_under_flood(args, program, peers, data, rate, result, start)
    end = send_paced(peers, program.port, data, rate)
    # The marker: a message sent once the flood is over, resent until the log has it.
    mark = f"MARK {token}".encode()
    tries, seen = 0, None
    while seen is None and time.monotonic() - end < 120:
        if tries == 0 or time.monotonic() - last > 0.5:
            peers.socks[0].sendto(b"SendUserMsg\nMarker\n" + mark + b"\0", ("127.0.0.1", program.port))
            last, tries = time.monotonic(), tries + 1
        if program.log_find(mark):
            seen = time.monotonic()
        else:
            time.sleep(0.001)
    drained = time.monotonic()
    after = proc_figures(program.pid)
    run_after, wait_after = main_thread_times(program.pid)
    result["main_run_s"] = run_after - run_before
    result["main_wait_s"] = wait_after - wait_before
    result["kernel"] = udp_drops(program.port) - drops_before
    result["snmp_rcvbuf_errors"] = rcvbuf_errors() - snmp_before
    result["catch_up_s"] = (seen - end) if seen else None
    result["marker_tries"] = tries
    result["stall_ms"], result["lost_pings"], result["pings_over_50ms"] = program.stalls(start, drained)
    result["idle_stall_ms"], _, _ = program.stalls(0, start)
    result["rss_before_kb"], result["rss_after_kb"] = before["rss_kb"], after["rss_kb"]
    result["cpu_s"] = after["cpu_s"] - before["cpu_s"]
    result["flood_s"] = end - start
    if kind == "known":
        # Known users' replies add no line: every one that got past the kernel was
        # filed, unless the hand-over dropped it (not at this rate; the queue holds
        # a second of it).
        result["filed"] = len(data) - result["kernel"]
        result["main_us_per_reply"] = result["main_run_s"] * 1e6 / max(1, result["filed"])
    elif kind == "messages":
        # The flood's texts are the token, a blank and a number; the marker's is not.
        result["filed"] = program.log_count(token.encode() + b" ")
    else:
        # The log's own record: one "has connected" line per new user; and, unless
        # told not to, the rows the "Users" list gained, read over AT-SPI.
        result["filed_log"] = program.log_count(b"): has connected")
        result["filed"] = program.rows() - rows_before if counted else result["filed_log"]
    invalid = len(data) - valid
    delivered = len(data) - result["kernel"]
    result["queue"] = delivered - invalid - result["filed"]
    result["queue_exact"] = invalid == 0 or result["kernel"] == 0
    if kind == "known":
        result["queue"] = None  # not measurable: a known user's reply leaves no trace
    if kind == "identities" and scenario == "forged":
        result["rss_per_identity_b"] = (after["rss_kb"] - before["rss_kb"]) * 1024 / max(1, result["filed"])
    result["close_s"] = program.stop()
    peers.close()
    return result


def close_under_flood(args, program, peers, data, rate, result, start):
    """Asks the window to close 2 s into the flood; close_s is the time until the
    process is gone (None: still there after 10 s). Then, if needed, SIGTERM:
    term_s."""
    import threading
    flood = threading.Thread(target=send_paced, args=(peers, program.port, data, rate))
    flood.start()
    time.sleep(2.0)
    asked = time.monotonic()
    subprocess.run([args.probe, program.window, "close"], check=False)
    try:
        program.proc.wait(timeout=10)
        result["close_s"] = time.monotonic() - asked
    except subprocess.TimeoutExpired:
        result["close_s"] = None
    result["stall_ms"], result["lost_pings"], result["pings_over_50ms"] = program.stalls(start, asked)
    result["term_s"] = program.stop() if result["close_s"] is None else 0.0
    result["exit_code"] = program.proc.returncode
    flood.join()
    peers.close()
    return result


def run_echo(args, work, scenario):
    token = f"E{random.randrange(1 << 30):09d}"
    peer_count, data, valid, kind, rate = SCENARIOS[scenario](args, token)
    port = free_port()
    echo = subprocess.Popen([args.echo, str(port)], stdout=subprocess.PIPE, text=True,
                            preexec_fn=lambda: os.nice(args.nice))
    echo.stdout.readline()
    peers = Peers(peer_count)
    marker = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    marker.bind((peer_addresses(peer_count + 1)[-1], 0))
    marker.settimeout(0.5)
    before = proc_figures(echo.pid)
    drops_before = udp_drops(port)
    start = time.monotonic()
    end = send_paced(peers, port, data, rate)
    seen = None
    while seen is None and time.monotonic() - end < 120:
        marker.sendto(b"MARK", ("127.0.0.1", port))
        try:
            while marker.recv(2048) != b"MARK":
                pass
            seen = time.monotonic()
        except socket.timeout:
            pass
    after = proc_figures(echo.pid)
    result = {"sent": len(data), "kernel": udp_drops(port) - drops_before,
              "catch_up_s": (seen - end) if seen else None,
              "rss_before_kb": before["rss_kb"], "rss_after_kb": after["rss_kb"],
              "cpu_s": after["cpu_s"] - before["cpu_s"], "flood_s": end - start}
    echo.terminate()
    received = int(echo.stdout.read().split()[-1])
    result["filed"] = received - 1  # less the marker, at least once
    peers.close()
    marker.close()
    return result


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--echo", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--scenarios", default=",".join(SCENARIOS))
    parser.add_argument("--rate", type=int, default=20000, help="flood datagrams per second")
    parser.add_argument("--flood-seconds", type=int, default=10)
    parser.add_argument("--forged", type=int, default=50000)
    parser.add_argument("--forged-rate", type=int, default=5000)
    parser.add_argument("--soak-seconds", type=int, default=600)
    parser.add_argument("--nice", type=int, default=0,
                        help="niceness added to the program, the echo and the probe (negative"
                             " needs root): keeps other work on a shared machine from counting"
                             " as the program's stalls")
    parser.add_argument("--sender-nice", type=int, default=10,
                        help="niceness added to the driver while it sends a flood")
    parser.add_argument("--no-atspi", action="store_true",
                        help="count identities from the log only, with the accessibility"
                             " bridge off (it costs the program time per roster row)")
    parser.add_argument("--json", help="write every run's figures here too")
    parser.add_argument("--quick", action="store_true",
                        help="a quick check: one run, a 60 s soak, 5 s floods")
    args = parser.parse_args()
    global SENDER_NICE
    SENDER_NICE = args.sender_nice
    if args.quick:
        args.runs, args.soak_seconds, args.flood_seconds = 1, 60, 5
    work = tempfile.mkdtemp(prefix="vostel-load-")
    display = Display(work, args.nice)
    results = {}
    try:
        for scenario in args.scenarios.split(","):
            for run in range(args.runs):
                log(f"{scenario} run {run + 1}/{args.runs}: program")
                p = run_program(args, work, f"{scenario}-{run}", scenario)
                log(f"  {p}")
                log(f"{scenario} run {run + 1}/{args.runs}: echo")
                e = run_echo(args, work, scenario)
                log(f"  {e}")
                results.setdefault(scenario, []).append({"program": p, "echo": e})
    finally:
        display.close()
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    keys = ["sent", "filed", "filed_log", "kernel", "queue", "stall_ms", "pings_over_50ms", "idle_stall_ms", "lost_pings",
            "main_run_s", "main_wait_s", "main_us_per_reply", "roster_filled", "rss_before_kb",
            "rss_after_kb", "cpu_s", "flood_s", "catch_up_s", "close_s", "term_s", "rss_per_identity_b",
            "granted"]
    print(f"medians of {args.runs} run(s); work files in {work}")
    for scenario, runs in results.items():
        print(f"== {scenario}")
        print(f"  {'figure':20} {'program':>12} {'echo':>12}")
        for key in keys:
            pv = median([r["program"].get(key) for r in runs])
            ev = median([r["echo"].get(key) for r in runs])
            if pv is None and ev is None:
                continue
            fmt = lambda v: "-" if v is None else (f"{v:.3f}" if isinstance(v, float) else str(v))
            mark = "" if key != "queue" or all(r["program"]["queue_exact"] for r in runs) else " (>=)"
            missing = sum(1 for r in runs if key in r["program"] and r["program"][key] is None)
            if missing:
                mark += f" ({missing} of {len(runs)} runs: none)"
            print(f"  {key:20} {fmt(pv):>12} {fmt(ev):>12}{mark}")


if __name__ == "__main__":
    main()
