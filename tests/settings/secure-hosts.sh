#!/usr/bin/env bash
# The builds refuse settings with an address that is neither https nor loopback: the CMake rule
# over the shared table of addresses, then a real configure and a real web build with a bad file
# (both must fail and name the address), and the shipped settings files (both must pass).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
rule="$root/cmake/HxqdSecureHosts.cmake"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 1. The rule, case by case.
while IFS=$'\t' read -r url allowed; do
  verdict="$(cmake -DHXQD_URL="$url" -P "$rule" 2>&1)"
  if [ "$allowed" = true ] && [ "$verdict" != allowed ]; then fail "\"$url\" should be allowed: $verdict"; fi
  if [ "$allowed" = false ] && [ "${verdict#refused}" = "$verdict" ]; then fail "\"$url\" should be refused: $verdict"; fi
done < <(python3 -c 'import json,sys; [print(u, "true" if a else "false", sep="\t") for u, a in json.load(open(sys.argv[1]))]' "$root/tests/settings/address-cases.json")

# 2. The shipped files pass.
for file in settings/local.json settings/production.json; do
  cmake -DHXQD_SETTINGS="$root/$file" -P "$rule" >/dev/null 2>&1 || fail "$file is refused"
done

# 3. A file with one plain-http remote host stops the configure step and the web build.
python3 - "$root/settings/local.json" "$work/bad.json" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["hosts"]["account"] = "http://account.lichuan.example"
json.dump(settings, open(sys.argv[2], "w"), ensure_ascii=False)
PY
if output="$(cmake -S "$root" -B "$work/build" -DHXQD_SETTINGS="$work/bad.json" \
      -DHXQD_FRONTEND_DIST="$root/tests/native/fixtures/dist" 2>&1)"; then
  fail "configure accepted the bad settings file"
elif ! grep -q 'hosts.account: "http://account.lichuan.example" is not https' <<<"$output"; then
  fail "configure failed without naming the address: $output"
fi
if output="$(cd "$root" && HXQD_SETTINGS="$work/bad.json" npx vite build --outDir "$work/dist" 2>&1)"; then
  fail "the web build accepted the bad settings file"
elif ! grep -q 'hosts.account: "http://account.lichuan.example" is not https' <<<"$output"; then
  fail "the web build failed without naming the address: $output"
fi

# 4. So is a file whose updates repository would be fetched in clear from a remote host.
python3 - "$root/settings/local.json" "$work/bad-updates.json" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["updates"]["repository"] = "http://updates.lichuan.example/apt"
json.dump(settings, open(sys.argv[2], "w"), ensure_ascii=False)
PY
if output="$(cmake -DHXQD_SETTINGS="$work/bad-updates.json" -P "$rule" 2>&1)"; then
  fail "the rule accepted a plain-http updates repository"
elif ! grep -q 'updates.repository: "http://updates.lichuan.example/apt" is not https' <<<"$output"; then
  fail "the rule refused the updates repository without naming it: $output"
fi

if [ "$failures" -gt 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "settings address checks passed"
