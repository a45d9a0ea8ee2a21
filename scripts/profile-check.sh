#!/usr/bin/env bash
# zubcim check on a simulated RAID stack (the built-in one, or TOPOLOGY),
# both ways: in this process, then against a zubcim serve (with logins)
# started here on a free loopback port; the two reports must be the same.
# Exit 0 when every profile passed both ways.
#   scripts/profile-check.sh [BUILD_DIR [TOPOLOGY]]       (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
zubcim="$build/bin/zubcim"
topology=()
[ -n "${2:-}" ] && topology=(--topology "$2")

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$zubcim" "${topology[@]}" check >"$work/local.txt" || { cat "$work/local.txt"; echo "profile-check: in-process check failed" >&2; exit 1; }

echo 's3cret' | "$zubcim" passwd --auth-file "$work/users" checker
"$zubcim" "${topology[@]}" serve --listen 127.0.0.1:0 --auth-file "$work/users" >"$work/serve.out" 2>"$work/serve.log" &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/serve.out")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/serve.log" >&2; echo "profile-check: the server did not start" >&2; exit 1; }

"$zubcim" check --server "http://checker:s3cret@127.0.0.1:$port" >"$work/served.txt" ||
  { cat "$work/served.txt"; echo "profile-check: the check against the server failed" >&2; exit 1; }
# The reports differ only in their last line (where the check read from).
diff <(sed '$d' "$work/local.txt") <(sed '$d' "$work/served.txt") ||
  { echo "profile-check: the server's report differs from the in-process one" >&2; exit 1; }
tail -n 1 "$work/local.txt"
tail -n 1 "$work/served.txt"
