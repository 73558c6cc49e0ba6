#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL on a free loopback port and removes it afterwards.
# The command finds the database in ZRM_TEST_PG_URL. Without PostgreSQL binaries the command runs
# alone and the PostgreSQL tests report themselves skipped, unless ZRM_REQUIRE_POSTGRES=1 asks for
# a failure instead.
set -euo pipefail

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
  if [ "${ZRM_REQUIRE_POSTGRES:-0}" = 1 ]; then
    echo "with-postgres: no PostgreSQL server binaries found, and the tests require one" >&2
    exit 1
  fi
  echo "with-postgres: no PostgreSQL server binaries found; running without it" >&2
  exec "$@"
fi

dir=$(mktemp -d /tmp/zrm-pg.XXXXXX)
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  # initdb refuses to run as root: use a system account of our own.
  id zrmpg >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin zrmpg
  chown zrmpg: "$dir"
  run_as=(runuser -u zrmpg --)
fi
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
echo secret > "$dir/pw"
[ "$(id -u)" -eq 0 ] && chown zrmpg: "$dir/pw"

stop() {
  "${run_as[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT

"${run_as[@]}" "$pgbin/initdb" -D "$dir/data" -U zrm --pwfile="$dir/pw" -A scram-sha-256 --no-sync \
  -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
"${run_as[@]}" "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
  -o "-h 127.0.0.1 -p $port -k $dir -c max_connections=200" start >/dev/null
PGPASSWORD=secret psql -q -h 127.0.0.1 -p "$port" -U zrm -d postgres -c "CREATE DATABASE zrm" >/dev/null

# For the tests of the server riding out a database restart: "control restart" restarts the cluster
# (its sessions ended), "control crash" kills it (-m immediate) and starts it again.
cat > "$dir/control" <<EOF
#!/usr/bin/env bash
set -euo pipefail
ctl=(${run_as[*]} "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60)
opts="-h 127.0.0.1 -p $port -k $dir -c max_connections=200"
case "\$1" in
  restart) "\${ctl[@]}" -m fast -o "\$opts" restart >/dev/null ;;
  crash) "\${ctl[@]}" -m immediate stop >/dev/null; "\${ctl[@]}" -o "\$opts" start >/dev/null ;;
  *) echo "usage: \$0 restart|crash" >&2; exit 2 ;;
esac
EOF
chmod 755 "$dir/control"
export ZRM_TEST_PG_CONTROL="$dir/control"
export ZRM_TEST_PG_URL="postgresql://zrm:secret@127.0.0.1:$port/zrm"
echo "with-postgres: PostgreSQL on 127.0.0.1:$port" >&2
"$@"
