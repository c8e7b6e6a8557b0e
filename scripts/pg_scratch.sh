#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a scratch folder, on loopback:
#
#   scripts/pg_scratch.sh start FOLDER   initdb (once) and start; prints the URL
#   scripts/pg_scratch.sh stop FOLDER    stop it (fast: sessions are cut off)
#   scripts/pg_scratch.sh url FOLDER     the URL of a server started there
#
# The server takes a free TCP port on 127.0.0.1 (kept in FOLDER/port, so a
# restart keeps it), trusts local connections and has one database,
# zelmoran, owned by the user zelmoran. initdb and pg_ctl refuse to run as
# root, so as root they run as the user nobody (the folder is made its own).
set -euo pipefail

action=${1:?start, stop or url}
folder=${2:?a scratch folder}
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
data=$folder/data

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

url() { echo "postgresql://zelmoran@127.0.0.1:$(cat "$folder/port")/zelmoran"; }

case $action in
  start)
    mkdir -p "$folder"
    if [ ! -f "$folder/port" ]; then
      python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' \
        >"$folder/port"
    fi
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$folder"
    if [ ! -f "$data/PG_VERSION" ]; then
      as_owner "$bin/initdb" -D "$data" -U zelmoran --auth=trust -E UTF8 --no-locale >"$folder/initdb.log"
    fi
    if as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
      url
      exit 0
    fi
    as_owner "$bin/pg_ctl" -D "$data" -l "$folder/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $(cat "$folder/port") -k $folder -c fsync=off" start >/dev/null
    if ! as_owner "$bin/psql" -h 127.0.0.1 -p "$(cat "$folder/port")" -U zelmoran -d postgres -tAc \
      "SELECT 1 FROM pg_database WHERE datname = 'zelmoran'" | grep -q 1; then
      as_owner "$bin/createdb" -h 127.0.0.1 -p "$(cat "$folder/port")" -U zelmoran zelmoran
    fi
    url
    ;;
  stop)
    if [ -f "$data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
    fi
    ;;
  url)
    url
    ;;
  *)
    echo "unknown action $action" >&2
    exit 2
    ;;
esac
