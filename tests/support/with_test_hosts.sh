#!/bin/sh
# Runs a command where the test hosts' names lead to 127.0.0.1: in a mount namespace of its own,
# over whose /etc/hosts a file naming them is laid. Tests that need real host names (cookie
# domains) run under it; the system's own /etc/hosts is not touched. Needs root (unshare).
#   with_test_hosts.sh COMMAND [ARGS...]
#
# The names: pan.quorvel.test (the share pages), d.pcs.quorvel.test and cdn.quorvel.test (download
# hosts under the same parent domain), other.test (a host of another site).
set -eu
hosts=$(mktemp "${TMPDIR:-/tmp}/quorvel-hosts.XXXXXX")
trap 'rm -f "$hosts"' EXIT
cat >"$hosts" <<'HOSTS'
127.0.0.1 localhost
::1 localhost ip6-localhost ip6-loopback
127.0.0.1 quorvel.test pan.quorvel.test d.pcs.quorvel.test cdn.quorvel.test other.test
HOSTS
chmod 644 "$hosts"
unshare --mount --propagation private sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' \
  "$hosts" "$@"
