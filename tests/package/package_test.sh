#!/usr/bin/env bash
# The Debian package as far as it can be tried without installing it: built with CPack, its
# dependencies and files, its maintainer scripts and unit, and the program started headless from
# an extracted copy. Usage: package_test.sh <build folder>
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # description, then the command that must succeed
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/pkg/pakumo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no package built"; ls -R "$tmp/pkg"; exit 1; }
deb="${debs[0]}"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for dep in adduser libqt6webenginecore6 libqt6webenginecore6-bin libqt6webenginewidgets6 libqt6sql6-mysql \
  qt6-translations-l10n libzxing2 libqrencode4 libminizip1 libssl3; do
  check "depends on $dep" grep -Eq "(^|, )$dep( |,|$)" <<<"$depends"
done
check "package name pakumo" test "$(dpkg-deb -f "$deb" Package)" = pakumo

dpkg-deb -c "$deb" | awk '{print $1, $NF}' >"$tmp/files"
check "program in /opt/pakumo, executable" grep -q '^-rwxr-xr-x ./opt/pakumo/Pakumo$' "$tmp/files"
check "systemd unit" grep -q ' ./lib/systemd/system/pakumo.service$' "$tmp/files"
check "copyright and changelog" bash -c "grep -q ' ./usr/share/doc/pakumo/copyright$' '$tmp/files' && grep -q ' ./usr/share/doc/pakumo/changelog.gz$' '$tmp/files'"
check "example set-up" bash -c "grep -q ' ./usr/share/doc/pakumo/examples/ERP.INI$' '$tmp/files' && grep -q ' ./usr/share/doc/pakumo/examples/erp-exemplo.sql$' '$tmp/files'"
check "server-profile writer, executable" grep -q '^-rwxr-xr-x ./opt/pakumo/server-profile$' "$tmp/files"
check "no test, bench or stand-in in the package" bash -c "! grep -Eq 'test_|bench|pakumo-run|pakumo-demo|sim/' '$tmp/files'"

dpkg-deb -e "$deb" "$tmp/control"
check "postinst creates the system user" grep -q 'adduser --system --group --home /var/lib/pakumo' "$tmp/control/postinst"
check "postinst gives it /var/lib/pakumo" grep -q 'chown pakumo:pakumo /var/lib/pakumo' "$tmp/control/postinst"
check "postinst points at --check" grep -q -- '--check' "$tmp/control/postinst"
for script in postinst prerm postrm; do
  check "$script is executable and valid shell" bash -c "test -x '$tmp/control/$script' && sh -n '$tmp/control/$script'"
done

dpkg -x "$deb" "$tmp/root"
unit="$tmp/root/lib/systemd/system/pakumo.service"
check "unit runs the program headless in /var/lib/pakumo" \
  grep -qx 'ExecStart=/opt/pakumo/Pakumo --headless --program-dir /var/lib/pakumo' "$unit"
check "unit runs as user pakumo" grep -qx 'User=pakumo' "$unit"

# The unit's sandbox, as far as it can be checked without systemd as PID 1.
for line in NoNewPrivileges=yes ProtectSystem=strict StateDirectory=pakumo ProtectHome=yes PrivateTmp=yes \
  PrivateDevices=yes ProtectKernelTunables=yes ProtectKernelModules=yes ProtectControlGroups=yes \
  RestrictSUIDSGID=yes LockPersonality=yes CapabilityBoundingSet= UMask=0077 LimitCORE=0 \
  RuntimeDirectoryMode=0700; do
  check "unit has $line" grep -qx "$line" "$unit"
done
# The engine's JavaScript compiler and its own sandbox need what these take away.
check "unit has neither MemoryDenyWriteExecute nor RestrictNamespaces nor PrivateUsers" \
  bash -c "! grep -Eq '^(MemoryDenyWriteExecute|RestrictNamespaces|PrivateUsers)=' '$unit'"
mkdir "$tmp/unit"
sed "s#^ExecStart=/opt/pakumo/Pakumo #ExecStart=$tmp/root/opt/pakumo/Pakumo #" "$unit" >"$tmp/unit/pakumo.service"
check "unit copy runs the extracted program" grep -q "^ExecStart=$tmp/root/opt/pakumo/Pakumo " "$tmp/unit/pakumo.service"
code=0
systemd-analyze verify "$tmp/unit/pakumo.service" >"$tmp/verify" 2>&1 || code=$?
check "systemd-analyze verify passes without a word (exit code $code)" test "$code" -eq 0 -a ! -s "$tmp/verify"
cat "$tmp/verify"
exposure="$(systemd-analyze security --offline=true "$tmp/unit/pakumo.service" 2>/dev/null |
  sed -n 's/.*Overall exposure level for pakumo.service: \([0-9.]*\).*/\1/p' || true)"
echo "exposure: ${exposure:-none}"
check "systemd-analyze security exposure at most 3 (${exposure:-none})" \
  awk -v e="$exposure" 'BEGIN { exit !(e != "" && e + 0 <= 3) }'

# The extracted program starts without any display and leaves after start-up. Files it finds that
# others could read are narrowed to its user.
mkdir -p "$tmp/programa/LogTzapto"
printf 'velho\r\n' >"$tmp/programa/LogTzapto/ConsoleMessage240101_00.log"
chmod 644 "$tmp/programa/LogTzapto/ConsoleMessage240101_00.log"
chmod 755 "$tmp/programa/LogTzapto"
set +e
env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY timeout 120 \
  "$tmp/root/opt/pakumo/Pakumo" --headless --exit-after-start --program-dir "$tmp/programa" \
  >"$tmp/out" 2>"$tmp/err"
code=$?
set -e
# An empty folder is a set-up that needs a person: exit 78, which the unit does not restart.
check "extracted program in an empty folder exits 78 headless (exit code $code)" test "$code" -eq 78
[ "$code" -eq 78 ] || tail -20 "$tmp/err"
check "it names the missing ERP.INI" grep -q 'ERP.INI não encontrado' "$tmp/err"
check "no ERP.INI is written in its place" test ! -e "$tmp/programa/ERP.INI"
check "the unit does not restart a wrong set-up" grep -qx 'RestartPreventExitStatus=78' "$unit"
check "it set up its program folder" test -f "$tmp/programa/ConfTZapto.ini"
mode() { stat -c %a "$1" 2>/dev/null || echo missing; }
check "ConfTZapto.ini is its user's alone ($(mode "$tmp/programa/ConfTZapto.ini"))" \
  test "$(mode "$tmp/programa/ConfTZapto.ini")" = 600
check "console log folder is its user's alone ($(mode "$tmp/programa/LogTzapto"))" \
  test "$(mode "$tmp/programa/LogTzapto")" = 700
check "an older console log is narrowed ($(mode "$tmp/programa/LogTzapto/ConsoleMessage240101_00.log"))" \
  test "$(mode "$tmp/programa/LogTzapto/ConsoleMessage240101_00.log")" = 600
others="$(find "$tmp/programa" -mindepth 1 ! -type l -perm /077 -printf '%m %P\n')"
check "nothing it made can be opened by others${others:+: $others}" test -z "$others"
check "--help names --headless" bash -c "'$tmp/root/opt/pakumo/Pakumo' --help | grep -q -- --headless"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]
