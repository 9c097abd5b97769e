# Sourced by the command-line tests: counts checks in `passed` and `failed`.
passed=${passed:-0}
failed=${failed:-0}

# expect NAME CODE PATTERN -- COMMAND...: the command exits CODE and its
# output (stdout and stderr) matches the extended regular expression PATTERN.
expect() {
  local name=$1 code=$2 pattern=$3
  shift 4
  local out rc
  out=$("$@" 2>&1)
  rc=$?
  if [ "$rc" -eq "$code" ] && printf '%s' "$out" | grep -Eq -- "$pattern"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name: exit $rc (wanted $code), output:"
    printf '%s\n' "$out" | head -5
  fi
}
