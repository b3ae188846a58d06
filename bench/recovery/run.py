#!/usr/bin/env python3
"""Recovery benchmark: damage a sample of the corpus, recover the text of
each damaged file with tessaly-repair --text and with three peers (antiword,
catdoc, soffice --convert-to txt), and score each against the intact
document's text: word recall and precision, averaged per damage kind. With
--document, also repair each damaged file as a Word document and score the
whole document against the intact one (document.py): the share of files
that came back through open-and-resave (and of those, through a rebuilt
container), and the formatting agreement.

  bench/recovery/run.py [--build build] [--corpus DIR] [--sample 40] [--seed 1]
                        [--kinds signature,truncate,...] [--keep DIR]
                        [--word-written] [--document] [--no-peers]

The damage comes from the project's generator (build/tools/damage/tessaly-damage
KIND SEED IN OUT) when it is built; otherwise from the small recipes below.
The reference text is LibreOffice's text of the intact document. A tool that
is not installed or not built shows n/a. Our repairs run one tessaly-repair
per damage kind over all its files.
"""
import argparse, collections, os, random, re, shutil, subprocess, sys, tempfile

import document

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


# Fallback recipes, each (bytes, rng) -> bytes.
def _signature(b, rng):
    return b"TESSALY-DAMAGED-SIGNATUR" + b[24:]

def _truncate(b, rng):
    return b[: max(1024, len(b) * 2 // 3)]

def _fib(b, rng):
    return b[:512] + bytes(128) + b[640:] if len(b) > 640 else b

def _sectors(b, rng):
    out = bytearray(b)
    for _ in range(max(1, len(b) // 16384)):
        at = rng.randrange(512, max(513, len(b) - 512)) // 512 * 512
        out[at:at + 512] = bytes(rng.randrange(256) for _ in range(512))
    return bytes(out)

def _header(b, rng):
    out = bytearray(b)
    for at in range(0x2C, 0x200, 4):
        out[at:at + 4] = b"\xff\xff\xff\xff"
    return bytes(out)

# The damage generator's kinds (tools/damage/Damage.h).
DAMAGE_KINDS = ["lost-signature", "header-overwritten", "fat-destroyed", "directory-destroyed", "fib-zeroed",
                "truncated", "zeroed-bytes", "flipped-bytes"]

RECIPES = {"signature": _signature, "truncate": _truncate, "fib": _fib, "sectors": _sectors, "header": _header}

WORD = re.compile(r"\w+", re.UNICODE)


def words(text):
    return collections.Counter(w.lower() for w in WORD.findall(text) if len(w) > 1)


def score(ref, got):
    if not ref:
        return None
    inter = sum((ref & got).values())
    recall = inter / sum(ref.values())
    precision = inter / sum(got.values()) if got else 0.0
    return recall, precision


def run(cmd, timeout=120, **kw):
    try:
        return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout, **kw)
    except (subprocess.TimeoutExpired, FileNotFoundError):
        return None


def read_text(path, encoding="utf-8"):
    try:
        with open(path, "rb") as f:
            return f.read().decode(encoding, "replace")
    except OSError:
        return ""


PROGRESS = re.compile(r"^\[\d+/\d+\] (\S+): (?:repaired -> (\S+)(?: \((.+)\))?|not repaired: .*)$")


def repair_batch(repair, paths, outdir, text):
    """Runs one tessaly-repair over `paths`; {path: (written file or None, road)}."""
    os.makedirs(outdir, exist_ok=True)
    cmd = [repair] + (["--text"] if text else []) + ["--out", outdir] + paths
    r = run(cmd, timeout=120 * len(paths) + 300)
    results = {}
    for line in (r.stdout.decode("utf-8", "replace").splitlines() if r else []):
        m = PROGRESS.match(line)
        if m:
            results[m.group(1)] = (m.group(2), m.group(3) or "")
    return results


def soffice_convert(files, outdir, profile, target="html"):
    """Each file converted by LibreOffice in one batch; {file: converted path}."""
    os.makedirs(outdir, exist_ok=True)
    if shutil.which("soffice") is None:
        return {}
    run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", target,
         "--outdir", outdir] + files, timeout=1800)
    ext = target.split(":")[0]
    return {f: os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + "." + ext) for f in files}


def word_written(corpus, docs):
    """The documents the corpus's MANIFEST says Word wrote, not encrypted and
    not a fuzzing case."""
    keep = set()
    try:
        with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
            next(f)
            for line in f:
                cols = line.rstrip("\n").split("\t")
                if len(cols) >= 8 and "writerGuess=msword" in cols[7] and "hint=" not in cols[7] \
                        and "encrypted=0" in cols[7]:
                    keep.add(os.path.join(corpus, cols[0]))
    except OSError:
        return docs
    return [d for d in docs if d in keep]


def soffice_texts(files, outdir, profile):
    """Text of each file through LibreOffice, in one batch."""
    os.makedirs(outdir, exist_ok=True)
    if shutil.which("soffice") is None:
        return None
    run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8",
         "--outdir", outdir] + files, timeout=1800)
    return {f: read_text(os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + ".txt")) for f in files}


def score_documents(kind, repair, damaged, kdir, ref_html, copies, profile):
    """One row of the whole-document table for a damage kind: files, share
    re-saved, share re-saved from a rebuilt container, mean agreement, share
    at 0.95 or more, and the means of words, alignment, tables, pictures and
    hyperlinks. A file not repaired scores 0."""
    results = repair_batch(repair, list(damaged.values()), os.path.join(kdir, "ours-word"), text=False)
    written = [w for w, _ in results.values() if w]
    html = soffice_convert(written, os.path.join(kdir, "ours-html"), profile)
    resaved = container = 0
    scores = []
    for i, path in damaged.items():
        out, road = results.get(path, (None, ""))
        resaved += road.startswith("opened and re-saved")
        container += road.endswith("rebuilt container")
        ref = read_text(ref_html.get(copies[i], ""))
        got = read_text(html.get(out, "")) if out else ""
        parts = document.compare(ref, got) if ref else None
        if parts is not None:
            scores.append(parts)
    n = len(damaged)

    def mean(key):
        return sum(p.get(key, 0.0) for p in scores) / len(scores) if scores else 0.0

    return (kind, n, resaved / n, container / n, mean("agreement"),
            sum(1 for p in scores if p["agreement"] >= 0.95) / len(scores) if scores else 0.0,
            mean("words"), mean("alignment"), mean("tables"), mean("pictures"), mean("hyperlinks"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--corpus", default=os.environ.get("TESSALY_CORPUS_DIR", os.path.join(ROOT, "..", "shared", "corpus", "doc")))
    ap.add_argument("--sample", type=int, default=40)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--kinds", default=None)
    ap.add_argument("--keep")
    ap.add_argument("--word-written", action="store_true", help="sample only documents Word wrote")
    ap.add_argument("--document", action="store_true", help="also score the whole repaired document")
    ap.add_argument("--no-peers", action="store_true", help="score tessaly-repair only")
    a = ap.parse_args()

    docs = sorted(os.path.join(d, f) for d, _, fs in os.walk(a.corpus) for f in fs if f.lower().endswith(".doc"))
    if a.word_written:
        docs = word_written(a.corpus, docs)
    if not docs:
        print("no corpus at", a.corpus)
        return 0
    rng = random.Random(a.seed)
    docs = rng.sample(docs, min(a.sample, len(docs)))
    work = a.keep or tempfile.mkdtemp(prefix="tessaly-bench-")
    # A private registry naming Word 2003, a private server profile and work folder.
    os.environ["TESSALY_REGISTRY"] = os.path.join(work, "registry.ini")
    os.environ["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    os.environ["TMPDIR"] = os.path.join(work, "tmp")
    os.makedirs(os.environ["TMPDIR"], exist_ok=True)
    with open(os.environ["TESSALY_REGISTRY"], "w") as f:
        f.write("[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\n@=REG_SZ:Word.Application.11\n")
    profile = os.path.join(work, "profile")
    repair = os.path.join(a.build, "src", "cli", "repair", "tessaly-repair")
    damage = os.path.join(a.build, "tools", "damage", "tessaly-damage")
    ours_label = "tessaly-repair"
    have_ours = os.access(repair, os.X_OK)
    have_damage = os.access(damage, os.X_OK)

    # Reference: the intact documents' text. Documents LibreOffice cannot read give no reference and are left out.
    intact = os.path.join(work, "intact")
    os.makedirs(intact, exist_ok=True)
    copies = []
    for i, d in enumerate(docs):
        c = os.path.join(intact, "d%03d.doc" % i)
        shutil.copyfile(d, c)
        copies.append(c)
    ref_text = soffice_texts(copies, os.path.join(work, "ref"), profile) or {}
    refs = {i: words(ref_text.get(c, "")) for i, c in enumerate(copies)}

    tools = ["tessaly"] if a.no_peers else ["tessaly", "antiword", "catdoc", "soffice"]
    ref_html = soffice_convert(copies, os.path.join(work, "refhtml"), profile) if a.document and have_ours else {}
    whole = []  # rows of the whole-document table
    print("damage: %s; corpus sample %d; ours %s" % ("tessaly-damage" if have_damage else "built-in recipes", len(docs),
                                                   ours_label if have_ours else "not built"))
    print("%-10s %-9s %5s %8s %9s %7s" % ("kind", "tool", "files", "recall", "precision", "empty"))
    if a.kinds is None:
        a.kinds = ",".join(DAMAGE_KINDS if have_damage else RECIPES)
    for kind in a.kinds.split(","):
        kdir = os.path.join(work, kind)
        os.makedirs(kdir, exist_ok=True)
        damaged = {}
        for i, c in enumerate(copies):
            if not refs[i]:
                continue
            out = os.path.join(kdir, "d%03d.doc" % i)
            if have_damage:
                r = run([damage, kind, str(a.seed + i), c, out])
                if r is None or r.returncode != 0:
                    continue
            else:
                with open(c, "rb") as f:
                    data = RECIPES[kind](f.read(), random.Random(a.seed + i))
                with open(out, "wb") as f:
                    f.write(data)
            damaged[i] = out
        got = {t: {} for t in tools}
        if have_ours and damaged:
            texts = repair_batch(repair, list(damaged.values()), os.path.join(kdir, "ours-text"), text=True)
            for i, path in damaged.items():
                written = texts.get(path, (None, ""))[0]
                # Our text output is in the ANSI code page (Windows-1252).
                got["tessaly"][i] = words(read_text(written, "cp1252") if written else "")
        if a.document and have_ours and damaged:
            whole.append(score_documents(kind, repair, damaged, kdir, ref_html, copies, profile))
        for i, path in damaged.items():
            for tool, cmd in (("antiword", ["antiword", path]), ("catdoc", ["catdoc", "-d", "utf-8", path])):
                if tool in tools and shutil.which(tool):
                    r = run(cmd)
                    got[tool][i] = words(r.stdout.decode("utf-8", "replace") if r else "")
        sof = soffice_texts(list(damaged.values()), os.path.join(kdir, "soffice"), profile) if "soffice" in tools else None
        if sof is not None:
            for i, path in damaged.items():
                got["soffice"][i] = words(sof.get(path, ""))
        for tool in tools:
            if not got[tool]:
                print("%-10s %-9s %5s %8s %9s %7s" % (kind, tool, len(damaged), "n/a", "n/a", "n/a"))
                continue
            scores = [score(refs[i], got[tool][i]) for i in damaged]
            rec = sum(s[0] for s in scores) / len(scores)
            pre = sum(s[1] for s in scores) / len(scores)
            empty = sum(1 for i in damaged if not got[tool][i])
            print("%-10s %-9s %5d %8.3f %9.3f %7d" % (kind, tool, len(scores), rec, pre, empty))
    if whole:
        print()
        print("whole document (tessaly-repair, Word output; agreement as bench/recovery/document.py defines it)")
        print("%-20s %5s %7s %9s %7s %7s %7s %7s %7s %7s %7s" % (
            "kind", "files", "resaved", "container", "agree", ">=0.95", "words", "align", "tables", "pictures",
            "links"))
        for row in whole:
            print("%-20s %5d %7.2f %9.2f %7.3f %7.2f %7.3f %7.3f %7.3f %7.3f %7.3f" % row)
    if not a.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
