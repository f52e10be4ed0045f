# What the checks of the Windows programs under Wine share; sourced by
# windows_cli_check.sh and windows_window_check.sh, which set work (a folder of their
# own) before.

passed=0
failed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }
fail() { echo "FAIL - $*"; failed=$((failed + 1)); }
# A Unix path as Windows programs under Wine name it: drive Z: is the root.
zpath() { printf 'Z:%s' "${1//\//\\}"; }

# make_read_only FOLDER: a folder no program may write to: a read-only bind mount where
# this runs as root (which POSIX permissions do not stop), else a folder without write
# permission. Sets how (empty: none could be made) and mounted (for unmount_read_only).
mounted=""
how=""
make_read_only() {
  if [ "$(id -u)" -eq 0 ]; then
    if mount --bind "$1" "$1" 2>/dev/null; then
      mounted=$1
      mount -o remount,bind,ro "$1" 2>/dev/null && how="a read-only bind mount"
    fi
  else
    chmod a-w "$1" && how="a folder without write permission"
  fi
}
unmount_read_only() {
  [ -z "$mounted" ] || umount "$mounted" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
}
