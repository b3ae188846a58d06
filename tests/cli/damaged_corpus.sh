# Sourced by the command-line office tests (bash).
#
# private_environment WORK: a registry store that names Word 2003, and the
# office profiles and work folders inside WORK, so nothing of the person's
# is read or written.
private_environment() {
  export TESSALY_REGISTRY=$1/registry.ini XDG_CACHE_HOME=$1/cache TMPDIR=$1/tmp
  mkdir -p "$TMPDIR"
  printf '[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\n@=REG_SZ:Word.Application.11\n' > "$TESSALY_REGISTRY"
}

# lost_signatures CORPUS COUNT DIR...: the first COUNT corpus documents
# whose damaged copies repair (no password, no encryption, no fuzzed file),
# into every DIR as docN.doc with the compound-file signature overwritten;
# sets n to the number copied.
lost_signatures() {
  local corpus=$1 count=$2 f dir
  shift 2
  n=0
  for f in "$corpus"/antiword/testdoc.doc "$corpus"/apache-poi/*.doc; do
    case "$f" in *assword*|*crypt*|*fuzz*|*Fuzz*) continue ;; esac
    [ "$n" -lt "$count" ] || break
    n=$((n + 1))
    for dir in "$@"; do
      mkdir -p "$dir"
      cp "$f" "$dir/doc$n.doc"
      printf 'TESSALY-DAMAGED-SIGNATUR' | dd of="$dir/doc$n.doc" bs=1 seek=0 count=24 conv=notrunc status=none
    done
  done
}
