#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests.
#   scripts/postgres-cluster.sh start DIR   make a cluster, start it on a free loopback port and
#                                          write the connection URL to DIR/url (and print it)
#   scripts/postgres-cluster.sh stop DIR    stop the cluster DIR names, remove it and DIR
# Trust authentication on 127.0.0.1 only. As root the cluster runs as the postgres system user,
# since initdb and pg_ctl refuse root. That user cannot pass through a private folder (a
# checkout made with mktemp -d or under /root), so the cluster does not live in DIR but in a
# folder of its own under /tmp, owned by postgres; DIR only says where (DIR/location). A start
# that fails removes what it made; a cluster a killed run left behind is removed by the next
# start or stop with the same DIR.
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

# Stops and removes the cluster in $1 (nothing there: nothing to do).
remove_cluster() {
    local cluster=$1
    [ -n "$cluster" ] && [ -d "$cluster" ] || return 0
    if [ -f "$cluster/data/postmaster.pid" ]; then
        as_owner "$(find_tool pg_ctl)" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
        # A server whose pg_ctl could not reach it (a killed run): end it by its own pid file.
        local pid
        pid=$(head -1 "$cluster/data/postmaster.pid" 2>/dev/null || true)
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null \
            && grep -q postgres "/proc/$pid/comm" 2>/dev/null; then
            kill -QUIT "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$cluster"
}

stop_cluster() {
    [ -d "$dir" ] || return 0
    local cluster=""
    [ -f "$dir/location" ] && cluster=$(cat "$dir/location")
    # Only ever a folder this script made: the location file could be stale or edited.
    case $cluster in
    /tmp/mervak-test-postgres.*) remove_cluster "$cluster" ;;
    esac
    rm -rf "$dir"
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_cluster() {
    local initdb pg_ctl cluster
    initdb=$(find_tool initdb)
    pg_ctl=$(find_tool pg_ctl)
    # A cluster left behind by a killed run goes first.
    stop_cluster
    mkdir -p "$dir"
    cluster=$(mktemp -d /tmp/mervak-test-postgres.XXXXXXXX)
    echo "$cluster" >"$dir/location"
    # A start that fails leaves nothing running and nothing behind.
    trap 'remove_cluster "$cluster"; rm -rf "$dir"' EXIT
    mkdir -p "$cluster/data" "$cluster/socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres: "$cluster"
    fi
    chmod 700 "$cluster/data"
    as_owner "$initdb" -D "$cluster/data" -U postgres --auth=trust --encoding=UTF8 --locale=C \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner tee "$cluster/data/pg_hba.conf" >/dev/null <<'HBA'
local all all trust
host all all 127.0.0.1/32 trust
HBA
    # TLS as a database on another machine would use it (clients ask with sslmode).
    as_owner openssl req -new -x509 -days 2 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$cluster/data/server.key" -out "$cluster/data/server.crt" >/dev/null 2>&1 \
        || { echo "openssl could not make the test cluster's certificate" >&2; exit 1; }
    as_owner chmod 600 "$cluster/data/server.key"
    local attempt port
    for attempt in $(seq 1 20); do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        port_in_use "$port" && continue
        # Throw-away data: no need to survive a crash, so no waiting for the disk.
        if as_owner "$pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 start \
            -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$cluster/socket -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 -c ssl=on" \
            >/dev/null; then
            local url="postgresql://postgres@127.0.0.1:$port/postgres"
            echo "$url" >"$dir/url"
            echo "$url"
            trap - EXIT
            return 0
        fi
    done
    cat "$cluster/server.log" >&2 || true
    echo "the PostgreSQL test cluster did not start" >&2
    exit 1
}

case $action in
start) start_cluster ;;
stop) stop_cluster ;;
*) usage ;;
esac
