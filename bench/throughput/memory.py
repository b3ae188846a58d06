#!/usr/bin/env python3
"""Memory of one warm office over many repairs: the measurement behind the
warm office's bounds (TESSALY_OFFICE_MAX_DOCUMENTS, TESSALY_OFFICE_MAX_MEMORY_MB).

  bench/throughput/memory.py [--build build] FOLDER

Repairs the .doc files of FOLDER (for example the damaged files that
run.py --keep DIR leaves in DIR/damaged) one after another with the bounds
lifted, so that one office serves them all, and prints the office's
resident memory after the first file and at every tenth of the run, with
the largest seen.
"""
import argparse, os, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def office_rss_mb(marker):
    """Resident memory of the office processes whose command line holds marker."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if marker.encode() not in f.read():
                    continue
            with open("/proc/%s/status" % pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total / 1024


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("folder")
    args = ap.parse_args()
    repair = os.path.join(args.build, "src", "cli", "repair", "tessaly-repair")
    work = tempfile.mkdtemp(prefix="tessaly-memory-")
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"), TMPDIR=os.path.join(work, "tmp"),
               TESSALY_REGISTRY=os.path.join(work, "registry.ini"),
               TESSALY_OFFICE_MAX_DOCUMENTS="1000000", TESSALY_OFFICE_MAX_MEMORY_MB="1000000")
    os.makedirs(env["TMPDIR"])
    os.makedirs(os.path.join(work, "out"))
    with open(env["TESSALY_REGISTRY"], "w") as f:
        f.write("[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\n@=REG_SZ:Word.Application.11\n")
    files = len([n for n in os.listdir(args.folder) if n.lower().endswith(".doc")])
    marks = {1} | {max(1, files * k // 10) for k in range(1, 11)}
    proc = subprocess.Popen([repair, "--jobs", "1", "--out", os.path.join(work, "out"), args.folder], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    done, peak = 0, 0.0
    print("files repaired   office resident MB")
    for line in proc.stdout:
        if not line.startswith("["):
            continue
        done += 1
        # The next repair has not loaded its document yet: this is what the
        # waiting office holds with every document closed.
        rss = office_rss_mb(env["XDG_CACHE_HOME"])
        peak = max(peak, rss)
        if done in marks:
            print("%14d   %18.0f" % (done, rss))
    proc.wait()
    print("largest: %.0f MB over %d files" % (peak, done))
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    sys.exit(main())
