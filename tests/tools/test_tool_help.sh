#!/usr/bin/env bash
# Every tool answers -h and --help with its usage on standard output and exit code 0, at once
# (none starts its work: zarn-bench would run for minutes), and writes no file; an unknown
# option or part is refused.
# Usage: test_tool_help.sh TOOL...
set -uo pipefail
work="$(mktemp -d /tmp/zarn-tool-help-XXXXXX)"
trap 'rm -rf -- "$work"' EXIT
export HOME="$work/home" ZARN_HOME="$work/home"
mkdir -p "$HOME"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for tool in "$@"; do
  name="$(basename "$tool")"
  for flag in --help -h; do
    out="$(cd "$work" && timeout 60 "$tool" "$flag" 2>"$work/err")"
    code=$?
    [ "$code" -eq 0 ] || fail "$name $flag exited with $code: $(cat "$work/err")"
    grep -q "^usage: $name" <<<"$out" || fail "$name $flag printed no usage on standard output: $out"
  done
  out="$(cd "$work" && timeout 60 "$tool" --no-such-option 2>&1 >/dev/null)"
  code=$?
  [ "$code" -ne 0 ] || fail "$name took an unknown option"
done
# (The framework's log may make the empty desktop folder it looks for its log file in.)
left="$(cd "$work" && find . -type f -not -name err | head -3)"
[ -z "$left" ] || fail "asking for help left files behind: $left"
if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "tool help: all checks passed"
