#!/usr/bin/env python3
"""Throughput benchmark: how many damaged documents a second tessaly-repair
repairs, and how much memory its offices take, next to LibreOffice's own
batch conversion of the intact documents.

  bench/throughput/run.py [--build build] [--corpus DIR] [--sample 100] [--seed 1] [--keep DIR]

From the corpus it takes SAMPLE Word-written documents (not encrypted) and
damages each twice with the project's generator: a lost signature (the
open-and-resave road) and a destroyed directory (the rebuild road). Then,
on the same files, in one run:

  (a) tessaly-repair --jobs 1 with TESSALY_WARM_OFFICE=0: one office per repair
  (b) tessaly-repair --jobs 1: the warm office
  (c) tessaly-repair --jobs 2
  soffice --headless --convert-to doc of the intact documents in one call,
  and one call per file.

It prints documents per second, the ratio of each to the others, the peak
resident memory of the offices (all of a run's offices together, sampled
every 100 ms) and checks that (b) and (c) give the same texts as (a).
Run it under `flock /tmp/tessaly-bench.lock` on a shared machine.
"""
import argparse, csv, glob, json, os, random, shutil, subprocess, sys, tempfile, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class OfficeMemory:
    """Samples the summed resident memory of the office processes whose
    command line holds `marker` (the run's own cache or profile folder)."""

    def __init__(self, marker):
        self.marker, self.peak, self.single, self.stop = marker.encode(), 0, 0, False

    def offices(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmd = f.read()
            except OSError:
                continue
            if self.marker in cmd and b"soffice" in cmd:
                yield int(pid)

    def loop(self):
        while not self.stop:
            sizes = [rss_kb(p) for p in self.offices()]
            self.peak = max(self.peak, sum(sizes))
            self.single = max([self.single] + sizes)
            time.sleep(0.1)

    def __enter__(self):
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop = True
        self.thread.join()


def timed(cmd, env, marker):
    with OfficeMemory(marker) as memory:
        start = time.monotonic()
        proc = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.monotonic() - start
    return seconds, memory, proc.returncode


def texts_of(folder, work, profile, tag):
    """The texts of every document in `folder`, by the source's name, as
    LibreOffice reads them (one call)."""
    files = sorted(glob.glob(os.path.join(folder, "*.DOC")) + glob.glob(os.path.join(folder, "*.doc")))
    out = os.path.join(work, "text-" + tag)
    os.makedirs(out, exist_ok=True)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                    "txt:Text (encoded):UTF8", "--outdir", out] + files,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
    texts = {}
    for f in files:
        base = os.path.splitext(os.path.basename(f))[0]
        name = base.split("_", 2)[-1].lower()  # Recovered_<n>_NAME -> name
        try:
            with open(os.path.join(out, base + ".txt"), encoding="utf-8", errors="replace") as t:
                texts[name] = " ".join(t.read().split())
        except OSError:
            texts[name] = None
    return texts


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus", "doc"))
    ap.add_argument("--sample", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep")
    args = ap.parse_args()
    repair = os.path.join(args.build, "src", "cli", "repair", "tessaly-repair")
    damage = os.path.join(args.build, "tools", "damage", "tessaly-damage")
    for tool in (repair, damage):
        if not os.access(tool, os.X_OK):
            sys.exit("not built: " + tool)
    if shutil.which("soffice") is None:
        sys.exit("soffice is not installed")

    with open(os.path.join(args.corpus, "MANIFEST.tsv")) as f:
        rows = [r for r in csv.DictReader(f, delimiter="\t")
                if "writerGuess=msword" in r["flags"] and "encrypted=0" in r["flags"]]
    rng = random.Random(args.seed)
    rng.shuffle(rows)

    work = args.keep or tempfile.mkdtemp(prefix="tessaly-throughput-")
    os.makedirs(work, exist_ok=True)
    intact, damaged = os.path.join(work, "intact"), os.path.join(work, "damaged")
    for d in (intact, damaged):
        os.makedirs(d, exist_ok=True)
    kinds = {"lost-signature": 0, "directory-destroyed": 0}
    n = 0
    for r in rows:
        if n >= args.sample:
            break
        src = os.path.join(args.corpus, r["path"])
        name = "d%03d" % n
        made = [subprocess.run([damage, kind, str(args.seed), src, os.path.join(damaged, "%s-%s.doc" % (name, kind[:3]))],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0 for kind in kinds]
        if not all(made):
            continue
        shutil.copyfile(src, os.path.join(intact, name + ".doc"))
        n += 1
    files = len(os.listdir(damaged))
    print("documents: %d corpus documents, %d damaged files (lost signature and destroyed directory)" % (n, files))

    env = dict(os.environ)
    env["TESSALY_REGISTRY"] = os.path.join(work, "registry.ini")
    with open(env["TESSALY_REGISTRY"], "w") as f:
        f.write("[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\n@=REG_SZ:Word.Application.11\n")
    results = {}
    runs = [("a", "one office per repair", ["--jobs", "1"], {"TESSALY_WARM_OFFICE": "0"}),
            ("b", "warm office", ["--jobs", "1"], {}),
            ("c", "--jobs 2", ["--jobs", "2"], {})]
    for key, label, options, extra in runs:
        out = os.path.join(work, "out-" + key)
        os.makedirs(out, exist_ok=True)
        e = dict(env, XDG_CACHE_HOME=os.path.join(work, "cache-" + key), TMPDIR=os.path.join(work, "tmp-" + key), **extra)
        os.makedirs(e["TMPDIR"], exist_ok=True)
        report = os.path.join(work, "report-%s.jsonl" % key)
        seconds, memory, status = timed([repair, *options, "--out", out, "--report", report, damaged], e, e["XDG_CACHE_HOME"])
        with open(report) as f:
            lines = [json.loads(l) for l in f]
        repaired = sum(1 for l in lines if l["result"] == "repaired")
        roads = {}
        for l in lines:
            roads[l["road"]] = roads.get(l["road"], 0) + 1
        results[key] = dict(label=label, seconds=seconds, files=files, peak=memory.peak, single=memory.single,
                            repaired=repaired, roads=roads)

    profile = os.path.join(work, "soffice-profile")
    out = os.path.join(work, "out-soffice-one")
    os.makedirs(out, exist_ok=True)
    docs = sorted(glob.glob(os.path.join(intact, "*.doc")))
    # A first start seeds the profile, as a person's office has one already.
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--terminate_after_init"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds, memory, _ = timed(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "doc",
                                "--outdir", out] + docs, env, profile)
    results["one"] = dict(label="soffice, one call", seconds=seconds, files=len(docs), peak=memory.peak,
                          single=memory.single, repaired=len(os.listdir(out)), roads={})
    out = os.path.join(work, "out-soffice-each")
    os.makedirs(out, exist_ok=True)
    with OfficeMemory(profile) as memory:
        start = time.monotonic()
        for d in docs:
            subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "doc",
                            "--outdir", out, d], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - start
    results["each"] = dict(label="soffice, one call per file", seconds=seconds, files=len(docs), peak=memory.peak,
                           single=memory.single, repaired=len(os.listdir(out)), roads={})

    print("%-30s %6s %8s %7s %9s %10s %10s  %s" % ("run", "files", "seconds", "docs/s", "repaired", "peak MB", "1 office", "roads"))
    for key in ("a", "b", "c", "one", "each"):
        r = results[key]
        r["rate"] = r["files"] / r["seconds"]
        print("%-30s %6d %8.1f %7.2f %9d %10.0f %10.0f  %s" % (
            "(%s) %s" % (key, r["label"]) if len(key) == 1 else r["label"], r["files"], r["seconds"], r["rate"],
            r["repaired"], r["peak"] / 1024, r["single"] / 1024,
            ", ".join("%s %d" % (k or "none", v) for k, v in sorted(r["roads"].items(), key=lambda kv: str(kv[0])))))
    print()
    for key in ("b", "c"):
        print("(%s) against (a): %.2fx; against soffice one call: %.2fx; against soffice per file: %.2fx" % (
            key, results[key]["rate"] / results["a"]["rate"], results[key]["rate"] / results["one"]["rate"],
            results[key]["rate"] / results["each"]["rate"]))

    check = os.path.join(work, "check-profile")
    base = texts_of(os.path.join(work, "out-a"), work, check, "a")
    for key in ("b", "c"):
        other = texts_of(os.path.join(work, "out-" + key), work, check, key)
        same = sum(1 for k, v in base.items() if v is not None and other.get(k) == v)
        print("(%s) outputs with the same text as (a): %d of %d" % (key, same, len(base)))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
