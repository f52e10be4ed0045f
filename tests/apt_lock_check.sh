#!/usr/bin/env bash
# Usage: apt_lock_check.sh PACKAGES_SCRIPT. install_packages waits while another apt holds
# its locks, on a stand-in apt-get that fails for a lock a number of times first.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "apt lock: $*" >&2; exit 1; }
mkdir "$work/bin"
# dpkg-query: nothing is installed. sudo: runs the command. apt-get: logs its arguments and
# fails for the lock while $work/busy-COMMAND holds a count above 0.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
cat >"$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$work/calls"
for a in "\$@"; do
  case \$a in update|install) command=\$a ;; esac
done
busy=\$(cat "$work/busy-\$command" 2>/dev/null || echo 0)
if ((busy > 0)); then
  echo \$((busy - 1)) >"$work/busy-\$command"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)" >&2
  exit 100
fi
if [ -e "$work/broken" ]; then
  echo "E: Unable to locate package \$command" >&2
  exit 100
fi
STUB
chmod +x "$work/bin/"*
PATH=$work/bin:$PATH
source "$1"
sleep() { :; }  # the waits between tries, without the time

run() {  # run NAME: install_packages in a subshell, its status
  rm -f "$work/calls"
  (install_packages some-package) >"$work/out" 2>&1
}
echo 2 >"$work/busy-update"
echo 3 >"$work/busy-install"
run || fail "a held lock fails the install: $(cat "$work/out")"
[ "$(grep -c ' update' "$work/calls")" = 3 ] || fail "update is not tried again: $(cat "$work/calls")"
[ "$(grep -c ' install' "$work/calls")" = 4 ] || fail "install is not tried again: $(cat "$work/calls")"
grep -v -- "-o DPkg::Lock::Timeout=600 " "$work/calls" && fail "an apt-get call without the lock timeout"
grep -q "some-package" "$work/calls" || fail "the package is not installed"

touch "$work/broken"
if run; then fail "a failure that is no lock passes"; fi
[ "$(wc -l <"$work/calls")" = 1 ] || fail "a failure that is no lock is tried again"
grep -q "Unable to locate" "$work/out" || fail "apt's message is lost: $(cat "$work/out")"
rm "$work/broken"

echo 1000 >"$work/busy-update"
BOWMEND_APT_LOCK_SECONDS=20  # four tries, not the hundred and twenty of ten minutes
if run; then fail "a lock held for ever passes"; fi
[ "$(wc -l <"$work/calls")" = 5 ] || fail "a lock held for ever is tried $(wc -l <"$work/calls") times"
grep -q "Could not get lock" "$work/out" || fail "the lock's message is lost"
echo "apt lock: ok"
