#!/bin/sh
# The Debian package of the terminal, made from the build's CPack configuration and taken apart again.
#
#   package_test.sh build     makes the package into $PANEL_DEB_DIR
#   package_test.sh contents  unpacks it into a scratch root: files, control fields, the units, the manual page
#   package_test.sh lintian   lintian finds no error in it
#   package_test.sh kiosk     the kiosk unit's own command line brings the packaged terminal up under cage's
#                             headless back end (as an unprivileged account when run as root); its screenshot is right
#   package_test.sh scripts   runs its postinst and postrm against scratch roots (DPKG_ROOT); root only, else 77
#
# Settings come from the environment (tests/packaging/CMakeLists.txt): PANEL_CPACK, PANEL_CPACK_CONFIG,
# PANEL_DEB_DIR, PANEL_SOURCE_DIR, PANEL_VERSION, PANEL_APP_DIR, PANEL_FREETDS_CONF, PANEL_SCREENSHOT_FACTS.
set -eu

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
check() {
    what="$1"
    shift
    if ! "$@"; then fail "$what"; fi
}
need() {
    command -v "$1" > /dev/null 2>&1 || { echo "FAIL: $1 is missing (install $2)" >&2; exit 1; }
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

name=panel-terminal
need dpkg-deb dpkg
arch=$(dpkg --print-architecture)
deb="$PANEL_DEB_DIR/${name}_${PANEL_VERSION}_${arch}.deb"

work=$(mktemp -d "${TMPDIR:-/tmp}/panel-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

case "${1:-}" in
build)
    need dpkg-shlibdeps dpkg-dev
    need file file
    rm -rf "$PANEL_DEB_DIR"
    mkdir -p "$PANEL_DEB_DIR"
    "$PANEL_CPACK" -G DEB --config "$PANEL_CPACK_CONFIG" -B "$PANEL_DEB_DIR"
    [ -f "$deb" ] || { echo "FAIL: $deb was not made" >&2; ls -la "$PANEL_DEB_DIR" >&2; exit 1; }
    dpkg-deb --info "$deb"
    ;;

contents)
    need desktop-file-validate desktop-file-utils
    need dpkg-architecture dpkg-dev
    [ -f "$deb" ] || { echo "FAIL: no package at $deb (package.build makes it)" >&2; exit 1; }
    root="$work/root"
    control="$work/control"
    dpkg-deb -x "$deb" "$root"
    dpkg-deb -e "$deb" "$control"

    # Control fields.
    field() { dpkg-deb --field "$deb" "$1"; }
    check "Package is $name" [ "$(field Package)" = "$name" ]
    check "Version is $PANEL_VERSION" [ "$(field Version)" = "$PANEL_VERSION" ]
    check "Architecture is $arch" [ "$(field Architecture)" = "$arch" ]
    for key in Maintainer Section Description; do
        check "the control file has $key" [ -n "$(field "$key")" ]
    done
    # The named dependencies, and what dpkg-shlibdeps found in the program (Qt's widgets and the ODBC manager).
    depends=$(field Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//')
    for dep in libqt6sql6-odbc libqt6sql6-sqlite tdsodbc odbcinst fonts-nanum passwd qt6-wayland libqt6widgets6 \
        libodbc2 libc6; do
        echo "$depends" | grep -qx "$dep" || fail "Depends lacks $dep: $(field Depends)"
    done
    recommends=$(field Recommends | tr -d ' ' | tr ',' '\n')
    for dep in cage xwayland; do
        echo "$recommends" | grep -qx "$dep" || fail "Recommends lacks $dep: $(field Recommends)"
    done

    # Maintainer scripts and the conffile.
    for script in postinst postrm; do
        check "$script is executable" [ -x "$control/$script" ]
        check "$script is POSIX sh" sh -n "$control/$script"
        check "$script runs under set -e" grep -qx 'set -e' "$control/$script"
    done
    check "$PANEL_FREETDS_CONF is a conffile" grep -qx "$PANEL_FREETDS_CONF" "$control/conffiles"

    # Every entry is root's, and nothing is writable by group or others.
    dpkg-deb -c "$deb" > "$work/listing"
    awk '$2 != "root/root" { print "not root/root: " $0 }
         substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w" { print "writable by others: " $0 }' \
        "$work/listing" > "$work/bad-entries"
    check "entries owned by root, not group/world writable: $(cat "$work/bad-entries")" [ ! -s "$work/bad-entries" ]
    check "the package does not carry the application folder (the postinst makes it)" \
        [ ! -e "$root$PANEL_APP_DIR" ]

    # The program runs from the scratch root.
    check "usr/bin/panel-terminal is executable" [ -x "$root/usr/bin/panel-terminal" ]
    if QT_QPA_PLATFORM=offscreen "$root/usr/bin/panel-terminal" --help > "$work/help" 2>&1; then
        check "--help lists --app-dir" grep -q -- '--app-dir' "$work/help"
    else
        fail "panel-terminal --help from the unpacked package failed: $(cat "$work/help")"
    fi
    check "--help leaves nothing beside the program" [ "$(ls -A "$root/usr/bin")" = "panel-terminal" ]

    # The SQL, byte for byte.
    for sql in db/schema.sql db/demo.sql db/sqlserver/terminal_indexes.sql; do
        check "$sql installed" cmp -s "$PANEL_SOURCE_DIR/$sql" "$root/usr/share/$name/sql/$(basename "$sql")"
    done

    # Icon and desktop entry.
    icon="$root/usr/share/icons/hicolor/scalable/apps/$name.svg"
    check "the icon is an SVG" grep -q '<svg' "$icon"
    check "the icon carries no text" sh -c '! grep -q "<text" "$1"' sh "$icon"
    desktop="$root/usr/share/applications/$name.desktop"
    # Hints count as faults too: an entry without a main category ends up in the menu's catch-all.
    if ! desktop-file-validate "$desktop" > "$work/validate" 2>&1 || [ -s "$work/validate" ]; then
        fail "desktop-file-validate: $(cat "$work/validate")"
    fi
    for line in 'Name=Production terminal' 'Name[ko]=생산 단말기' "Exec=$name" "Icon=$name"; do
        check "the desktop entry has $line" grep -qxF "$line" "$desktop"
    done

    # The desktop session's start: a user unit on default.target (which every user manager reaches), never on
    # graphical-session.target (which the lighter sessions never reach).
    unit="$root/usr/lib/systemd/user/$name.service"
    check "the user unit is installed" [ -f "$unit" ]
    for line in 'ExecStart=/usr/bin/panel-terminal' 'Restart=on-failure' 'StartLimitIntervalSec=0' \
        'WantedBy=default.target' 'ConditionUser=!@system' 'DefaultDependencies=no' 'KillMode=process'; do
        check "the user unit has $line" grep -qxF "$line" "$unit"
    done
    check "the user unit does not hang on graphical-session.target" sh -c '! grep -q "^[A-Za-z]*=.*graphical-session" "$1"' sh "$unit"
    restart_sec=$(sed -n 's/^RestartSec=//p' "$unit")
    check "RestartSec is a few seconds ($restart_sec)" sh -c '[ "$1" -ge 1 ] && [ "$1" -le 10 ]' sh "$restart_sec"

    # The kiosk start: a system unit that runs cage with the terminal on tty1 as the kiosk's account.
    kiosk="$root/usr/lib/systemd/system/$name-kiosk.service"
    check "the kiosk unit is installed" [ -f "$kiosk" ]
    for line in 'ExecStart=/usr/bin/cage -d -- /usr/bin/panel-terminal' 'User=panel-kiosk' \
        'SupplementaryGroups=panel-terminal' 'PAMName=login' 'TTYPath=/dev/tty1' 'UtmpIdentifier=tty1' \
        'Conflicts=getty@tty1.service' 'Environment=QT_QPA_PLATFORM=wayland' 'Restart=always' \
        'StartLimitIntervalSec=0' 'KillMode=mixed' 'WantedBy=graphical.target'; do
        check "the kiosk unit has $line" grep -qxF "$line" "$kiosk"
    done
    check "the package enables no unit" sh -c '! find "$1" -path "*.wants/*" | grep -q .' sh "$root"
    # Enabled as the README tells IT, in the unpacked root: each unit lands on the target it names.
    systemctl --root="$root" enable "$name-kiosk.service" > /dev/null 2>&1 || fail "systemctl enable of the kiosk unit"
    systemctl --root="$root" --global enable "$name.service" > /dev/null 2>&1 || fail "systemctl --global enable"
    check "the kiosk unit is wanted by graphical.target once enabled" \
        [ -L "$root/etc/systemd/system/graphical.target.wants/$name-kiosk.service" ]
    check "the user unit is wanted by every user manager's default.target once enabled" \
        [ -L "$root/etc/systemd/user/default.target.wants/$name.service" ]

    need systemd-analyze systemd
    # verify wants ExecStart's program where the unit names it, and passes over lines it cannot parse, so any word
    # on a unit fails the test too. The user unit's copy names the unpacked program; the kiosk unit starts cage,
    # which is on this system. man: links are looked up in the unpacked manual.
    mkdir -m 700 "$work/runtime" "$work/unit"
    sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$unit" > "$work/unit/$name.service"
    if ! XDG_RUNTIME_DIR="$work/runtime" MANPATH="$root/usr/share/man" systemd-analyze verify --user \
        "$work/unit/$name.service" > "$work/verify" 2>&1 || grep -q "$name.service" "$work/verify"; then
        fail "systemd-analyze verify --user: $(cat "$work/verify")"
    fi
    need cage cage
    if ! MANPATH="$root/usr/share/man" systemd-analyze verify "$kiosk" > "$work/verify" 2>&1 ||
        grep -q "$name-kiosk.service" "$work/verify"; then
        fail "systemd-analyze verify (kiosk unit): $(cat "$work/verify")"
    fi

    # The manual page: every option --help lists, and the version.
    page="$root/usr/share/man/man1/$name.1.gz"
    check "the manual page is installed, compressed" gzip -t "$page"
    gzip -dc "$page" > "$work/page"
    for option in $(grep -o -- '--[a-z][a-z-]*' "$work/help" | sort -u); do
        man_option=$(printf '%s' "$option" | sed 's/-/\\-/g')
        grep -qF -- "$man_option" "$work/page" || fail "the manual page lacks $option"
    done
    check "the manual page names version $PANEL_VERSION" grep -q "\"panel-terminal $PANEL_VERSION\"" "$work/page"
    check "the copyright file is machine-readable" grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/usr/share/doc/$name/copyright"
    check "the changelog is compressed and names $PANEL_VERSION" \
        sh -c 'gzip -dc "$1" | head -1 | grep -qF "($2)"' sh "$root/usr/share/doc/$name/changelog.gz" "$PANEL_VERSION"

    # FreeTDS settings, the driver template and the sample conf.ini.
    tds="$root$PANEL_FREETDS_CONF"
    check "freetds.conf has [global]" grep -qx '\[global\]' "$tds"
    check "freetds.conf sets tds version 7.4" grep -qE '^[[:space:]]*tds version = 7\.4$' "$tds"
    check "freetds.conf sets client charset UTF-8" grep -qE '^[[:space:]]*client charset = UTF-8$' "$tds"
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    template="$root/usr/share/$name/odbc-driver.ini"
    check "the driver template names [SQL Server]" grep -qx '\[SQL Server\]' "$template"
    check "the driver template names tdsodbc's driver" grep -qx "Driver=/usr/lib/$multiarch/odbc/libtdsodbc.so" "$template"
    sample="$root/usr/share/doc/$name/conf.ini.example"
    for key in DBNAME IMIP DBUSER; do
        check "the sample conf.ini has $key" grep -q "^$key=." "$sample"
    done
    check "the sample conf.ini holds no password" sh -c '! grep -Eq "^[[:space:]]*(DBPWD|SharePass|FTPPass)[[:space:]]*=[[:space:]]*[^[:space:]]" "$1"' sh "$sample"
    finish
    ;;

lintian)
    need lintian lintian
    [ -f "$deb" ] || { echo "FAIL: no package at $deb (package.build makes it)" >&2; exit 1; }
    # Errors fail; warnings and the rest are shown for whoever packages next.
    if ! lintian --fail-on error --display-info "$deb" > "$work/lintian" 2>&1; then
        fail "lintian: $(cat "$work/lintian")"
    fi
    cat "$work/lintian"
    check "lintian reports no error" sh -c '! grep -q "^E:" "$1"' sh "$work/lintian"
    finish
    ;;

kiosk)
    need cage cage
    need timeout coreutils
    [ -f "$deb" ] || { echo "FAIL: no package at $deb (package.build makes it)" >&2; exit 1; }
    [ -x "${PANEL_SCREENSHOT_FACTS:-}" ] || { echo "FAIL: no screenshot_facts program" >&2; exit 1; }
    root="$work/root"
    dpkg-deb -x "$deb" "$root"
    unit="$root/usr/lib/systemd/system/$name-kiosk.service"
    # The unit's own command line and environment, with the unpacked program in the installed one's place.
    exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
    case "$exec_line" in
    *" /usr/bin/$name"*) ;;
    *) echo "FAIL: the kiosk unit's ExecStart does not run /usr/bin/$name: $exec_line" >&2; exit 1 ;;
    esac
    command=$(printf '%s\n' "$exec_line" | sed "s| /usr/bin/$name| $root/usr/bin/$name|")
    environment=$(sed -n 's/^Environment=//p' "$unit")
    check "the kiosk unit sets QT_QPA_PLATFORM=wayland" sh -c 'printf "%s\n" "$1" | grep -qx QT_QPA_PLATFORM=wayland' sh "$environment"

    # cage will not run as root (nor will the kiosk): as root the run drops to nobody, as the unit's User= does.
    mkdir -m 700 "$work/runtime" "$work/home" "$work/app"
    as_user=""
    if [ "$(id -u)" -eq 0 ]; then
        need setpriv util-linux
        chmod 755 "$work"
        chown nobody:nogroup "$work/runtime" "$work/home" "$work/app"
        as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    fi
    shot="$work/app/kiosk.png"
    # $environment and $command are the unit's words, split as systemd splits these unquoted lines.
    # shellcheck disable=SC2086
    if ! timeout 90 env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 $environment \
        $as_user $command --demo --app-dir "$work/app" --screenshot "$shot" > "$work/cage.log" 2>&1; then
        fail "cage with the terminal did not end well: $(cat "$work/cage.log")"
    fi
    if [ -f "$shot" ]; then
        "$PANEL_SCREENSHOT_FACTS" "$shot" > "$work/facts" 2>&1 || fail "the screenshot is no image: $(cat "$work/facts")"
        cat "$work/facts"
        check "the screenshot is the terminal's 1280 x 1024 screen" grep -qx 'size 1280x1024' "$work/facts"
        colours=$(sed -n 's/^colours //p' "$work/facts")
        check "the screenshot is not blank ($colours colours)" [ "${colours:-0}" -ge 16 ]
        check "the screenshot shows the list's orange button (#FF8000)" grep -qx 'orange yes' "$work/facts"
        [ -z "${PANEL_KIOSK_SHOT:-}" ] || cp "$shot" "$PANEL_KIOSK_SHOT"
    else
        fail "the terminal under cage saved no screenshot: $(cat "$work/cage.log")"
    fi
    finish
    ;;

scripts)
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: the maintainer scripts create a group and hand out owners; run as root to test them"
        exit 77
    fi
    need groupadd passwd
    need odbcinst odbcinst
    need dpkg-architecture dpkg-dev
    [ -f "$deb" ] || { echo "FAIL: no package at $deb (package.build makes it)" >&2; exit 1; }
    control="$work/control"
    dpkg-deb -e "$deb" "$control"
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    driver="/usr/lib/$multiarch/odbc/libtdsodbc.so"
    check "tdsodbc's driver is at $driver on this system" [ -f "$driver" ]
    # The name the terminal's update check reads the installed version from.
    version_file=$(sed -n 's/.*kVersionFileName = QStringLiteral("\([^"]*\)").*/\1/p' \
        "$PANEL_SOURCE_DIR/src/updates/update_check.h")
    [ -n "$version_file" ] || { echo "FAIL: kVersionFileName not found in update_check.h" >&2; exit 1; }

    # What the running system must keep, byte for byte.
    host_state() {
        for f in /etc/group /etc/gshadow /etc/passwd /etc/shadow /etc/odbcinst.ini /etc/odbc.ini; do
            if [ -e "$f" ]; then sha256sum "$f"; else echo "absent $f"; fi
        done
        if [ -e "$PANEL_APP_DIR" ]; then
            stat -c '%n %a %u %g' "$PANEL_APP_DIR"
            ls -la --time-style=full-iso "$PANEL_APP_DIR"
        else
            echo "absent $PANEL_APP_DIR"
        fi
    }
    host_state > "$work/host-before"

    # A scratch root with the package unpacked and the account files groupadd --prefix works on.
    make_root() {  # make_root NAME [nounpack]
        r="$work/$1"
        mkdir -p "$r/etc" "$r/var/lib"
        [ "${2:-}" = nounpack ] || dpkg-deb -x "$deb" "$r"
        printf 'root:x:0:\nusers:x:100:\nlast:x:999:\n' > "$r/etc/group"
        printf 'root:*::\nusers:*::\nlast:*::\n' > "$r/etc/gshadow"
        printf 'root:x:0:0:root:/root:/bin/sh\n' > "$r/etc/passwd"
        printf 'root:*:19000:0:99999:7:::\n' > "$r/etc/shadow"
        chmod 640 "$r/etc/gshadow" "$r/etc/shadow"
    }
    run() {  # run ROOT SCRIPT ARGS...: the unpacked maintainer script against ROOT
        r="$1"
        script="$2"
        shift 2
        if ! env DPKG_ROOT="$r" ODBCSYSINI="$r/etc" sh "$control/$script" "$@" > "$work/out" 2>&1; then
            fail "$script $* against the scratch root: $(cat "$work/out")"
        fi
    }
    sections() { grep -c '^\[SQL Server\]' "$1" 2> /dev/null || true; }

    # A first install.
    make_root fresh
    r="$work/fresh"
    run "$r" postinst configure
    gid=$(sed -n 's/^panel-terminal:x:\([0-9]*\):.*/\1/p' "$r/etc/group")
    check "the group is in the root's /etc/group ($(cat "$r/etc/group"))" [ -n "$gid" ]
    check "the group is a system group ($gid)" test "${gid:-1000}" -lt 1000
    check "the group is in the root's /etc/gshadow" grep -q '^panel-terminal:' "$r/etc/gshadow"
    app="$r$PANEL_APP_DIR"
    check "the application folder is root:panel-terminal 2770 ($(stat -c '%a %u %g' "$app" 2>&1))" \
        [ "$(stat -c '%a %u %g' "$app" 2>&1)" = "2770 0 $gid" ]
    check "the version file holds $PANEL_VERSION" [ "$(cat "$app/$version_file" 2>&1)" = "$PANEL_VERSION" ]
    check "the version file is root:panel-terminal 644" [ "$(stat -c '%a %u %g' "$app/$version_file" 2>&1)" = "644 0 $gid" ]
    ini="$r/etc/odbcinst.ini"
    check "[SQL Server] registered once in the root's odbcinst.ini" [ "$(sections "$ini")" = 1 ]
    check "[SQL Server] names tdsodbc's driver" grep -qx "Driver=$driver" "$ini"
    check "only the version file was left in the folder" [ "$(ls -A "$app")" = "$version_file" ]

    # A reconfigure (an upgrade): nothing doubles, and a link planted where the version file goes is replaced, not
    # followed.
    cp "$r/etc/group" "$work/group-once"
    cp "$ini" "$work/odbcinst-once"
    echo "a file of root's" > "$r/victim"
    rm "$app/$version_file"
    ln -s "$r/victim" "$app/$version_file"
    run "$r" postinst configure "$PANEL_VERSION"
    check "the reconfigure leaves /etc/group as it was" cmp -s "$work/group-once" "$r/etc/group"
    check "the reconfigure leaves odbcinst.ini as it was (no second registration)" cmp -s "$work/odbcinst-once" "$ini"
    check "the linked file was not written through" [ "$(cat "$r/victim")" = "a file of root's" ]
    check "the version file is a file of its own again" sh -c '[ -f "$1" ] && [ ! -L "$1" ]' sh "$app/$version_file"
    check "the version file holds $PANEL_VERSION after the reconfigure" [ "$(cat "$app/$version_file")" = "$PANEL_VERSION" ]

    # Removal keeps conf.ini and the logs; the purge takes the folder and the registration, and leaves the group.
    printf '[DB_SETTING]\nDBPWD=secret\n' > "$app/conf.ini"
    touch "$app/202401.err"
    run "$r" postrm remove
    check "remove takes the version file" [ ! -e "$app/$version_file" ]
    check "remove keeps conf.ini" [ -f "$app/conf.ini" ]
    check "remove keeps the logs" [ -f "$app/202401.err" ]
    run "$r" postrm purge
    check "purge removes the application folder" [ ! -e "$app" ]
    check "purge unregisters [SQL Server] ($(cat "$ini"))" [ "$(sections "$ini")" = 0 ]
    check "purge keeps the group" grep -q "^panel-terminal:x:$gid:" "$r/etc/group"

    # The same through dpkg itself, which runs the scripts with DPKG_ROOT alone (no ODBCSYSINI), in a root where the
    # administrator made a [SQL Server] of their own: install and purge keep it.
    make_root admin nounpack
    r="$work/admin"
    mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates"
    touch "$r/var/lib/dpkg/status" "$r/var/lib/dpkg/available"
    printf '[SQL Server]\nDescription=The plant'"'"'s own FreeTDS\nDriver=/opt/freetds/lib/libtdsodbc.so\n' > "$r/etc/odbcinst.ini"
    cp "$r/etc/odbcinst.ini" "$work/odbcinst-admin"
    # The scratch root has no packages, so the dependencies cannot be met there.
    dpkg_root() {
        env -u ODBCSYSINI PATH="$PATH:/usr/sbin:/sbin" dpkg --root="$r" --log=/dev/null --force-script-chrootless \
            --force-depends "$@" > "$work/out" 2>&1 || fail "dpkg $*: $(cat "$work/out")"
    }
    status() { dpkg-query --admindir="$r/var/lib/dpkg" -W -f='${db:Status-Abbrev}' "$name" 2> /dev/null || true; }
    dpkg_root -i "$deb"
    check "dpkg installed the package ($(status))" [ "$(status)" = "ii " ]
    check "dpkg's configure made the application folder" [ -d "$r$PANEL_APP_DIR" ]
    check "dpkg's configure wrote the version file" [ "$(cat "$r$PANEL_APP_DIR/$version_file" 2>&1)" = "$PANEL_VERSION" ]
    check "the install keeps the administrator's [SQL Server]" cmp -s "$work/odbcinst-admin" "$r/etc/odbcinst.ini"
    check "freetds.conf is installed" [ -f "$r$PANEL_FREETDS_CONF" ]
    dpkg_root --purge "$name"
    check "dpkg purged the package ($(status))" [ -z "$(status)" ]
    check "the purge keeps the administrator's [SQL Server]" cmp -s "$work/odbcinst-admin" "$r/etc/odbcinst.ini"
    check "the purge removes the application folder" [ ! -e "$r$PANEL_APP_DIR" ]
    check "the purge removes freetds.conf" [ ! -e "$r$PANEL_FREETDS_CONF" ]

    host_state > "$work/host-after"
    check "the running system's accounts, ODBC files and application folder are unchanged: $(diff "$work/host-before" "$work/host-after")" \
        cmp -s "$work/host-before" "$work/host-after"
    finish
    ;;

*)
    echo "usage: $0 build|contents|lintian|kiosk|scripts" >&2
    exit 2
    ;;
esac
