#!/usr/bin/env python3
"""Prints bench/run's table from the files its steps wrote.

    report.py RESULTS_DIR MASSIF_OUT MASSIF_BEFORE RUNS CORES
"""
import datetime
import json
import re
import statistics
import sys
from pathlib import Path

results, massif_out, massif_before, runs, cores = sys.argv[1:6]
results = Path(results)
KIB = 1024
MIB = 1024 * 1024


def fields(path):
    """key=value pairs of a result file (later ones win)."""
    found = {}
    p = Path(path)
    if p.exists():
        for line in p.read_text(errors="replace").splitlines():
            for key, value in re.findall(r"(\w+)=(\S+)", line):
                found[key] = value
    return found


def startups(who):
    p = results / f"startup_{who}.txt"
    times = []
    if p.exists():
        for value in re.findall(r"startup_ms=(\S+)", p.read_text()):
            if value != "timeout":
                times.append(float(value))
    return times


def spread(values):
    if not values:
        return "no runs"
    return f"{min(values):.0f}–{max(values):.0f} ms over {len(values)} runs"


def verdict(ok):
    return "met" if ok else "**missed**"


rows = []
notes = []

# Start-up to the first notice.
prog, floor = startups("product"), startups("floor")
if prog and floor:
    mp, mf = statistics.median(prog), statistics.median(floor)
    ratio = mp / mf
    rows.append(("Start-up to first notice (Wine, median)", f"{mp:.0f} ms", f"{mf:.0f} ms",
                 f"{ratio:.2f}x", "≤ 1.3x", verdict(ratio <= 1.3)))
    notes.append(f"Start-up spread: program {spread(prog)}, floor {spread(floor)}.")
else:
    rows.append(("Start-up to first notice (Wine, median)", f"{len(prog)} runs", f"{len(floor)} runs",
                 "–", "≤ 1.3x", "not measured"))

# Memory after 10 checks and the idle minute, under Wine: read from the
# programs' Linux processes (what Wine reports as a process's own private
# bytes), and from the meter.
def idle(who):
    p = results / f"idle_{who}.txt"
    found = {}
    if p.exists():
        for line in p.read_text().splitlines():
            words = line.split()
            if words and words[0] in ("started", "idle_start", "idle_end"):
                found[words[0]] = dict(w.split("=", 1) for w in words[1:])
            else:
                found.update(re.findall(r"(\w+)=(\S+)", line))
    return found

sp, sf = fields(results / "steady_product.txt"), fields(results / "steady_floor.txt")
ip_, if_ = idle("product"), idle("floor")
hz = float(if_.get("clock_ticks_per_second", 100))
if "idle_start" in ip_ and "idle_start" in if_ and ip_["idle_start"].get("private_kib") and if_["idle_start"].get("private_kib"):
    pp, pf = int(ip_["idle_start"]["private_kib"]), int(if_["idle_start"]["private_kib"])
    diff = pp - pf
    rows.append(("Private bytes after 10 checks (Wine)", f"{pp} KiB", f"{pf} KiB",
                 f"{diff:+d} KiB", "≤ +1024 KiB", verdict(diff <= 1024)))
    if ip_.get("started", {}).get("private_kib") and if_.get("started", {}).get("private_kib"):
        sp0, sf0 = int(ip_["started"]["private_kib"]), int(if_["started"]["private_kib"])
        rows.append(("Private bytes after start-up, before the checks (Wine)", f"{sp0} KiB", f"{sf0} KiB",
                     f"{sp0 - sf0:+d} KiB", "", ""))
        notes.append(f"The 10 checks changed the program's private bytes by {pp - sp0:+d} KiB "
                     f"(the floor's, over the same time: {pf - sf0:+d} KiB).")
else:
    rows.append(("Private bytes after 10 checks (Wine)", sp.get("error", "?"), sf.get("error", "?"),
                 "–", "≤ +1024 KiB", "not measured"))
notes.append(f"Checks: {sp.get('ticks_handled', '?')} timer ticks sent to the program's window (the message "
             f"its 15-minute timer brings, each handled to its end), {sp.get('server_requests', '?')} requests "
             f"seen by the server, its start-up check included. Private bytes are RssAnon + VmSwap of the "
             f"program's Linux process, which is what Wine's GetProcessMemoryInfo reports to a process about "
             f"itself (for another process Wine reports {sp.get('private_bytes', '?')}).")
# Private memory by mapping: a Windows DLL's changed pages count as
# anonymous memory of the mapping of its file.
def private_by_mapping(path):
    sums = {}
    name = None
    p = Path(path)
    if not p.exists():
        return sums
    for line in p.read_text(errors="replace").splitlines():
        head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
        if head:
            name = Path(head.group(1)).name if head.group(1) else "(anonymous: heaps, stacks)"
            continue
        m = re.match(r"^Anonymous:\s+(\d+) kB", line)
        if m and name is not None:
            sums[name] = sums.get(name, 0) + int(m.group(1))
    return sums

mp_, mf_ = private_by_mapping(results / "smaps_product.txt"), private_by_mapping(results / "smaps_floor.txt")
if mp_ and mf_:
    diffs = sorted(((mp_.get(k, 0) - mf_.get(k, 0), k) for k in set(mp_) | set(mf_)), reverse=True)
    top = [f"{k} {d:+d}" for d, k in diffs if d >= 32][:12]
    notes.append("Private memory, program minus floor, by mapping (KiB): " + ", ".join(top) + ".")

# Heap of one check, natively.
def massif_heap(path, peak_only):
    text = Path(path).read_text() if Path(path).exists() else ""
    snaps = re.split(r"^snapshot=", text, flags=re.M)[1:]
    best = None
    for snap in snaps:
        heap = int(re.search(r"mem_heap_B=(\d+)", snap).group(1))
        if peak_only and "heap_tree=peak" not in snap:
            continue
        best = heap if best is None else max(best, heap)
    return best

oc = fields(results / "one_check.txt")
peak, before = massif_heap(massif_out, True), massif_heap(massif_before, False)
if peak is not None and before is not None and "reply_bytes" in oc:
    check_peak = peak - before
    reply = int(oc["reply_bytes"])
    beyond = check_peak - reply
    rows.append(("Peak heap of one check (native, massif)", f"{check_peak / KIB:.1f} KiB",
                 f"reply {reply} B", f"{beyond / KIB:+.1f} KiB beyond the reply", "< 64 KiB beyond",
                 verdict(beyond < 64 * KIB)))
else:
    rows.append(("Peak heap of one check (native, massif)", "?", "?", "–", "< 64 KiB beyond", "not measured"))

# Executable sizes and DLLs.
zp, zf = fields(results / "size_product.txt"), fields(results / "size_floor.txt")
bp, bf = int(zp.get("bytes", 0)), int(zf.get("bytes", 0))
if bp and bf:
    rows.append(("Executable size", f"{bp:,} B", f"{bf:,} B", f"{bp / bf:.3f}x",
                 "≤ 2x and < 400 KiB", verdict(bp <= 2 * bf and bp < 400 * KIB)))
    notes.append("Executable size against this floor (bench/floor.cpp): it adds its tray icon and shows "
                 "its fixed balloon, but makes no check (no Winsock, no HTTP GET), and it is built as the "
                 "program is (win32 thread model, link-time optimisation, -Os, static runtime). The "
                 "floor that issue 30 measured (167,424 B) also makes one raw Winsock GET, built static "
                 "at -Os.")
def dll_line(path):
    for line in Path(path).read_text().splitlines() if Path(path).exists() else []:
        if line.startswith("dlls="):
            return line[5:]
    return "?"
rows.append(("Imported DLLs", dll_line(results / "size_product.txt"), dll_line(results / "size_floor.txt"),
             "", "", ""))

# Loopback check, Google Benchmark.
growth = []
check = results / "check.json"
if check.exists():
    data = json.loads(check.read_text())
    medians, cvs, bigo = {}, {}, {}
    for b in data["benchmarks"]:
        name = b["name"]
        m = re.match(r"(\w+)/(\d+)/real_time_(median|cv)$", name)
        if m:
            target = medians if m.group(3) == "median" else cvs
            target[(m.group(1), int(m.group(2)))] = b["real_time"] if m.group(3) == "median" else b["real_time"]
        m = re.match(r"(\w+)/real_time_(BigO|RMS)$", name)
        if m:
            bigo.setdefault(m.group(1), {})[m.group(2)] = b
    kept = {}
    kept_file = results / "check_kept.json"
    if kept_file.exists():
        for b in json.loads(kept_file.read_text())["benchmarks"]:
            m = re.match(r"ProgramCheck/(\d+)/real_time_median$", b["name"])
            if m:
                kept[int(m.group(1))] = b["real_time"]
    sizes = sorted({size for (_, size) in medians})
    if sizes:
        typical = sizes[0]
        p, f = medians.get(("ProgramCheck", typical)), medians.get(("RawSocketFloor", typical))
        if p and f:
            rows.append((f"Loopback check, {typical} B body (median)", f"{p:.1f} µs", f"{f:.1f} µs",
                         f"{p / f:.2f}x", "≤ 1.5x", verdict(p / f <= 1.5)))
    for size in sizes:
        p, f = medians.get(("ProgramCheck", size)), medians.get(("RawSocketFloor", size))
        pc, fc = cvs.get(("ProgramCheck", size)), cvs.get(("RawSocketFloor", size))
        growth.append((size, p, f, pc, fc, kept.get(size)))
    if kept_file.exists():
        for b in json.loads(kept_file.read_text())["benchmarks"]:
            if b["name"] == "ProgramCheck/real_time_BigO":
                bigo.setdefault("ProgramCheck with malloc keeping memory", {})["BigO"] = b
            if b["name"] == "ProgramCheck/real_time_RMS":
                bigo.setdefault("ProgramCheck with malloc keeping memory", {})["RMS"] = b
    for name, fit in bigo.items():
        if "BigO" in fit and "RMS" in fit:
            notes.append(f"{name}: least-squares fit {fit['BigO']['real_coefficient']:.2f} "
                         f"{fit['BigO']['time_unit']}·N ({fit['BigO'].get('big_o', 'N')}), "
                         f"RMS error {100 * fit['RMS']['rms']:.0f} %.")
else:
    rows.append(("Loopback check", "?", "?", "–", "≤ 1.5x", "not measured"))

# Idle minute.
def idle_delta(found, key):
    try:
        return int(found["idle_end"][key]) - int(found["idle_start"][key])
    except (KeyError, ValueError):
        return None

wp, wf = idle_delta(ip_, "switches"), idle_delta(if_, "switches")
cp, cf = idle_delta(ip_, "cpu_ticks"), idle_delta(if_, "cpu_ticks")
if None not in (wp, wf, cp, cf):
    rows.append(("CPU time over an idle minute (Wine)", f"{1000 * cp / hz:.0f} ms", f"{1000 * cf / hz:.0f} ms",
                 f"{1000 * (cp - cf) / hz:+.0f} ms", "0 beyond the floor", verdict(cp <= cf)))
    rows.append(("Wake-ups over the idle minute (context switches, all threads)", f"{wp}", f"{wf}",
                 f"{wp - wf:+d}", "none beyond the floor's", verdict(wp <= wf * 1.1 + 5)))
    started = ""
    try:
        started = (f"; CPU time from start to the first balloon and 3 s on: program "
                   f"{1000 * int(ip_['started']['cpu_ticks']) / hz:.0f} ms, floor "
                   f"{1000 * int(if_['started']['cpu_ticks']) / hz:.0f} ms, and after the 10 checks "
                   f"{1000 * int(ip_['idle_start']['cpu_ticks']) / hz:.0f} ms and "
                   f"{1000 * int(if_['idle_start']['cpu_ticks']) / hz:.0f} ms")
    except (KeyError, ValueError):
        pass
    notes.append(f"Threads of the Linux process: program {ip_.get('threads', '?')}, floor {if_.get('threads', '?')}"
                 f"{started}. The check timer's period is 15 min, so no tick is due in the idle minute.")
else:
    rows.append(("CPU time over an idle minute (Wine)", "?", "?", "–", "0 beyond the floor", "not measured"))

print()
when = (results / "date.txt").read_text().strip() if (results / "date.txt").exists() else \
    datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
print(f"Run of {when}, {cores} cores, "
      f"{runs} start-ups of each program; command: bench/run")
print()
print("| Measure | Program | Floor | Program vs floor | Target | |")
print("|---|---|---|---|---|---|")
for row in rows:
    print("| " + " | ".join(row) + " |")
if growth:
    print()
    print("Loopback check by reply body size (median of 5 repetitions; cv = spread of the repetitions):")
    print()
    print("| Body | Program | Floor | Program per body byte | Program / floor "
          "| Program, malloc keeping memory | per body byte |")
    print("|---|---|---|---|---|---|---|")
    for size, p, f, pc, fc, k in growth:
        if p is None or f is None:
            continue
        kept_cells = f"{k:.1f} µs | {1000 * k / size:.1f} ns" if k else "– | –"
        print(f"| {size} B | {p:.1f} µs (cv {100 * (pc or 0):.0f} %) | {f:.1f} µs (cv {100 * (fc or 0):.0f} %) | "
              f"{1000 * p / size:.1f} ns | {p / f:.1f}x | {kept_cells} |")
print()
for note in notes:
    print("- " + note)
