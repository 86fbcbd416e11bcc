#!/bin/sh
# The test suite's own PostgreSQL server.
#
#   test_server.sh start DIR SCHEMA   a scratch cluster in DIR/cluster on a free port of 127.0.0.1, with the
#                                     plant's tables (SCHEMA) in the template every test copies its database from;
#                                     DIR/port and DIR/password tell the tests how to reach it
#   test_server.sh stop DIR           stops it and removes the cluster
#   test_server.sh restart DIR        stops it at once (its sessions are ended) and starts it again on its port,
#                                     as a server restarted under running terminals is
#
# Run as root, the server runs under an unprivileged account (postgres, or nobody), as PostgreSQL demands.
set -eu

action=$1
dir=$(realpath -m "$2")
# The cluster lives in DIR/cluster, or where DIR/cluster-path says when the server's account could not reach DIR.
cluster=$dir/cluster
if [ -f "$dir/cluster-path" ]; then cluster=$(cat "$dir/cluster-path"); fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL's server programs were not found (install postgresql-15)" >&2
    exit 1
fi

as_server() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u "$account" -- "$@"
    else
        "$@"
    fi
}

account=$(id -un)
if [ "$(id -u)" = 0 ]; then
    account=nobody
    id postgres >/dev/null 2>&1 && account=postgres
fi

stop_server() {
    if [ -f "$cluster/postmaster.pid" ]; then
        as_server "$bin/pg_ctl" -D "$cluster" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$cluster"
    if [ -f "$dir/cluster-path" ]; then
        rmdir "$(dirname "$cluster")" 2>/dev/null || true
        rm -f "$dir/cluster-path"
    fi
    cluster=$dir/cluster
}

case "$action" in
stop)
    stop_server
    exit 0
    ;;
restart)
    as_server "$bin/pg_ctl" -D "$cluster" -l "$cluster/server.log" -m fast -w -t 60 restart >/dev/null
    exit 0
    ;;
start) ;;
*)
    echo "usage: $0 start DIR SCHEMA | stop DIR | restart DIR" >&2
    exit 2
    ;;
esac

schema=$(realpath "$3")
stop_server
mkdir -p "$cluster"
if [ "$(id -u)" = 0 ]; then
    chown "$account" "$cluster"
    # Every folder above the cluster must let the server's account through; a build folder inside a private
    # one (a clone in a mode 700 folder) gets its cluster in a scratch folder of the account's own instead.
    if ! runuser -u "$account" -- test -w "$cluster"; then
        rmdir "$cluster"
        scratch=$(mktemp -d /tmp/panel-test-server.XXXXXX)
        chmod 755 "$scratch"
        cluster=$scratch/cluster
        mkdir "$cluster"
        chown "$account" "$cluster"
        printf '%s\n' "$cluster" >"$dir/cluster-path"
    fi
fi

# A fresh password each run.
password="test-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
printf '%s\n' "$password" >"$dir/password"
pwfile=$(mktemp)
printf '%s\n' "$password" >"$pwfile"
if [ "$(id -u)" = 0 ]; then chown "$account" "$pwfile"; fi
as_server "$bin/initdb" -D "$cluster" -U panel --pwfile="$pwfile" --auth-local=trust \
    --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 || {
    rm -f "$pwfile"
    cat "$dir/initdb.log" >&2
    exit 1
}
rm -f "$pwfile"

# A free port: the first of a few random ones the server can bind.
started=
for try in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000))
    if as_server "$bin/pg_ctl" -D "$cluster" -l "$cluster/server.log" -w -t 60 \
        -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories='$cluster' -c fsync=off \
            -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 -c shared_buffers=64MB" \
        start >/dev/null 2>&1; then
        started=yes
        break
    fi
done
if [ -z "$started" ]; then
    echo "the server did not start; its log:" >&2
    cat "$cluster/server.log" >&2
    exit 1
fi

psql_here() {
    psql -X -q -v ON_ERROR_STOP=1 -h "$cluster" -p "$port" -U panel "$@"
}
psql_here -d postgres -c "CREATE DATABASE plant_template"
psql_here -d plant_template -f "$schema" >/dev/null
psql_here -d postgres -c "ALTER DATABASE plant_template WITH IS_TEMPLATE true"
printf '%s\n' "$port" >"$dir/port"
echo "PostgreSQL server on 127.0.0.1:$port, cluster $cluster, running as $account"
