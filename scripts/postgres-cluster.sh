#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests.
#   scripts/postgres-cluster.sh start DIR   initdb in DIR, start on a free loopback port, write
#                                          the connection URL to DIR/url (and print it)
#   scripts/postgres-cluster.sh stop DIR    stop it and remove DIR (nothing there: nothing to do)
# Trust authentication on 127.0.0.1 only; the socket lives inside DIR. As root the cluster runs
# as the postgres system user, since initdb and pg_ctl refuse root.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$2

find_tool() {
    local tool=$1 candidate
    if command -v "$tool" >/dev/null 2>&1; then command -v "$tool"; return; fi
    for candidate in /usr/lib/postgresql/*/bin/"$tool"; do
        [ -x "$candidate" ] && { echo "$candidate"; return; }
    done
    echo "$tool not found (Debian: apt-get install postgresql)" >&2
    exit 1
}

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop_cluster() {
    [ -d "$dir" ] || return 0
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$(find_tool pg_ctl)" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
        # A server whose pg_ctl could not reach it (a killed run): end it by its own pid file.
        local pid
        pid=$(head -1 "$dir/data/postmaster.pid" 2>/dev/null || true)
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null \
            && grep -q postgres "/proc/$pid/comm" 2>/dev/null; then
            kill -QUIT "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$dir"
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_cluster() {
    local initdb pg_ctl
    initdb=$(find_tool initdb)
    pg_ctl=$(find_tool pg_ctl)
    # A cluster left behind by a killed run goes first.
    stop_cluster
    mkdir -p "$dir/data" "$dir/socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres: "$dir"
    fi
    chmod 700 "$dir/data"
    as_owner "$initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 --locale=C \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    cat >"$dir/data/pg_hba.conf" <<'HBA'
local all all trust
host all all 127.0.0.1/32 trust
HBA
    # TLS as a database on another machine would use it (clients ask with sslmode).
    openssl req -new -x509 -days 2 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$dir/data/server.key" -out "$dir/data/server.crt" >/dev/null 2>&1 \
        || { echo "openssl could not make the test cluster's certificate" >&2; exit 1; }
    chmod 600 "$dir/data/server.key"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir/data/server.key" "$dir/data/server.crt"
    fi
    local attempt port
    for attempt in $(seq 1 20); do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        port_in_use "$port" && continue
        # Throw-away data: no need to survive a crash, so no waiting for the disk.
        if as_owner "$pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
            -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir/socket -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 -c ssl=on" \
            >/dev/null; then
            local url="postgresql://postgres@127.0.0.1:$port/postgres"
            echo "$url" >"$dir/url"
            echo "$url"
            return 0
        fi
    done
    cat "$dir/server.log" >&2 || true
    echo "the PostgreSQL test cluster did not start" >&2
    exit 1
}

case $action in
start) start_cluster ;;
stop) stop_cluster ;;
*) usage ;;
esac
