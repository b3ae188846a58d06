#!/usr/bin/env bash
# jobs.sh TESSALY_REPAIR CORPUS DAMAGE: --jobs and --report through the real Word
# server, on damaged corpus documents (signature overwritten; one with its
# directory destroyed, re-saved from a rebuilt container; one with its FIB
# zeroed for the rebuild road).
#
# - --jobs 2 repairs every file, writes one report line per file with the
#   road and the engine's findings, and gives the same texts as a run one
#   file after another;
# - the summary lists the files in the same order in both runs;
# - Ctrl-C (SIGINT) during a --jobs 2 run ends every worker and office,
#   leaves no half-made output, reports what was done and gives status 1.
set -euo pipefail
repair=$1 corpus=$2 damage=$3
[ -d "$corpus" ] || { echo "no corpus: skipped"; exit 0; }
work=$(mktemp -d)
ours() { pgrep -f "$work/cache" || true; }  # this test's offices (their profiles are in its cache)
trap 'for p in $(ours); do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/damaged_corpus.sh"
private_environment "$work"
mkdir -p "$work/in" "$work/serial" "$work/jobs" "$work/stop"
lost_signatures "$corpus" 5 "$work/in"
[ "$n" -gt 0 ] || { echo "no corpus documents: skipped"; exit 0; }
if [ -x "$damage" ]; then
  "$damage" directory-destroyed 1 "$corpus/antiword/testdoc.doc" "$work/in/container.doc"
  "$damage" fib-zeroed 1 "$corpus/antiword/testdoc.doc" "$work/in/rebuilt.doc"
fi
count=$(ls "$work/in" | wc -l)

offices() { ours | wc -l; }

"$repair" --jobs 1 --text --out "$work/serial" "$work/in" > /dev/null 2> "$work/serial.err"
"$repair" --jobs 2 --text --out "$work/jobs" --report "$work/report.jsonl" "$work/in" > "$work/jobs.out" 2> "$work/jobs.err"
[ "$(offices)" -eq 0 ] || { echo "an office outlived the --jobs run"; exit 1; }

# The same outputs under the same names, with the same texts.
diff <(ls "$work/serial") <(ls "$work/jobs")
for f in "$work/serial"/*; do cmp "$f" "$work/jobs/$(basename "$f")"; done
[ "$(ls "$work/jobs" | wc -l)" -eq "$count" ]
# One progress line per file, and the summary in the order of the files.
[ "$(grep -c '^\[[0-9]*/'"$count"'\] ' "$work/jobs.out")" -eq "$count" ]
diff <(grep '^  ' "$work/serial.err" | sed 's|/serial/|/OUT/|') <(grep '^  ' "$work/jobs.err" | sed 's|/jobs/|/OUT/|')

# One report line per file, each with the fields a script reads.
[ "$(wc -l < "$work/report.jsonl")" -eq "$count" ]
python3 - "$work/report.jsonl" "$count" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
assert sorted(r["index"] for r in rows) == list(range(1, int(sys.argv[2]) + 1)), rows
for r in rows:
    for key in ("source", "output", "result", "road", "rebuilt_container", "text_source", "defects", "seconds",
                "error", "messages"):
        assert key in r, (key, r)
    assert r["result"] == "repaired" and r["error"] is None, r
    assert r["road"] in ("open-and-resave", "rebuild"), r
    assert r["seconds"] >= 0, r
    assert all(d["level"] in ("unsure", "potential", "incorrect", "fatal") and d["text"] for d in r["defects"]), r
damaged = ("rebuilt.doc", "container.doc")
signature = [r for r in rows if "doc" in r["source"].rsplit("/", 1)[1] and not r["source"].endswith(damaged)]
assert all(r["road"] == "open-and-resave" and r["text_source"] and not r["rebuilt_container"] for r in signature), signature
assert all(any("signature" in d["text"] for d in r["defects"]) for r in signature), signature
rebuilt = [r for r in rows if r["source"].endswith("rebuilt.doc")]
assert all(r["road"] == "rebuild" for r in rebuilt), rebuilt
container = [r for r in rows if r["source"].endswith("container.doc")]
assert all(r["road"] == "open-and-resave" and r["rebuilt_container"] for r in container), container
PY

# A report file that exists is never replaced.
set +e
"$repair" --report "$work/report.jsonl" "$work/in" 2> "$work/again.err"; status=$?
set -e
[ "$status" -eq 2 ] && grep -q "no file is ever replaced" "$work/again.err"

# Ctrl-C in the middle of a --jobs 2 run.
for i in 1 2 3; do for f in "$work/in"/*.doc; do cp "$f" "$work/in/copy$i-$(basename "$f")"; done; done
all=$(ls "$work/in" | wc -l)
"$repair" --jobs 2 --out "$work/stop" --report "$work/stop.jsonl" "$work/in" > "$work/stop.out" 2> "$work/stop.err" &
run=$!
for i in $(seq 600); do
  [ "$(grep -c '^\[' "$work/stop.out" 2>/dev/null || true)" -ge 2 ] && break
  sleep 0.1
done
kill -INT "$run"
set +e
wait "$run"; status=$?
set -e
[ "$status" -eq 1 ] || { echo "a stopped run gave status $status"; exit 1; }
[ "$(offices)" -eq 0 ] || { echo "an office outlived the stopped run"; exit 1; }
grep -q "Process aborted" "$work/stop.err"
done_files=$(grep -c '"result":"repaired"' "$work/stop.jsonl" || true)
[ "$done_files" -lt "$all" ] || { echo "the run was not stopped"; exit 1; }
[ "$(ls "$work/stop" | wc -l)" -eq "$done_files" ] || { echo "outputs differ from what was reported"; exit 1; }
for f in "$work/stop"/*; do
  [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = "d0cf11e0a1b11ae1" ] || { echo "a half-made output: $f"; exit 1; }
done
[ "$(wc -l < "$work/stop.jsonl")" -eq "$all" ]
echo "jobs: $count files with --jobs 2 as one after another; stopped after $done_files of $all"
