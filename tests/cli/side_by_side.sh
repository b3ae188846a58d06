#!/usr/bin/env bash
# side_by_side.sh TESSALY_REPAIR CORPUS [COUNT]: runs that stand side by side.
#
# Two runs started together into one --out folder, COUNT damaged corpus
# documents each (their compound-file signature overwritten): both repair
# every file, no output name is written twice, and every output is a whole
# document. Then a run killed in the middle (SIGKILL): its office ends with
# it, it leaves no half-made file under a final name, and the next run into
# the same folder repairs everything.
#
# COUNT=30 gives the 60-file figure of the closing note.
set -euo pipefail
repair=$1 corpus=$2 count=${3:-3}
[ -d "$corpus" ] || { echo "no corpus: skipped"; exit 0; }
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/damaged_corpus.sh"
private_environment "$work"
mkdir -p "$work/in1" "$work/in2" "$work/out" "$work/out2"

# Documents whose damaged copies repair; the same names in both inputs, so
# both runs want the same output names.
lost_signatures "$corpus" "$count" "$work/in1" "$work/in2"

whole() {  # every file of a folder is a whole compound file
  for f in "$1"/*; do
    [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = d0cf11e0a1b11ae1 ] || { echo "not whole: $f"; return 1; }
  done
}

"$repair" --out "$work/out" "$work/in1" > "$work/log1" 2> "$work/err1" & p1=$!
"$repair" --out "$work/out" "$work/in2" > "$work/log2" 2> "$work/err2" & p2=$!
pids+=("$p1" "$p2")
s1=0; wait "$p1" || s1=$?
s2=0; wait "$p2" || s2=$?
repaired=$(cat "$work/log1" "$work/log2" | grep -c ': repaired -> ' || true)
echo "side by side: $repaired of $((2 * n)) files repaired (statuses $s1 $s2)"
[ "$s1" -eq 0 ] && [ "$s2" -eq 0 ] || { cat "$work/log1" "$work/log2" "$work/err1" "$work/err2"; exit 1; }
[ "$(ls "$work/out" | wc -l)" -eq $((2 * n)) ] || { echo "expected $((2 * n)) outputs:"; ls "$work/out"; exit 1; }
[ "$(cat "$work/log1" "$work/log2" | sed -n 's/.* -> //p' | sort | uniq -d | wc -l)" -eq 0 ] ||
  { echo "a name was written twice"; exit 1; }
whole "$work/out"

# A run killed in the middle.
"$repair" --out "$work/out2" "$work/in1" > "$work/log3" 2>&1 & p3=$!
pids+=("$p3")
for _ in $(seq 600); do
  grep -q '^\[1/' "$work/log3" 2>/dev/null && break
  sleep 0.1
done
kill -9 "$p3"
wait "$p3" 2>/dev/null || true
ended=no
for _ in $(seq 150); do
  pgrep -f "office-profiles/${p3}[-_]" > /dev/null || { ended=yes; break; }
  sleep 0.1
done
[ "$ended" = yes ] || { echo "the killed run's office still runs"; exit 1; }
whole "$work/out2"
if ls -A "$work/out2" | grep -v '^Recovered_'; then echo "something besides finished outputs"; exit 1; fi
"$repair" --out "$work/out2" "$work/in1" > "$work/log4" 2>&1 || { cat "$work/log4"; exit 1; }
whole "$work/out2"
echo "killed run: its office ended, nothing half-made left, the next run repaired all"
