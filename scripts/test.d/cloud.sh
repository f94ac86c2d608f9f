# Sourced by scripts/test: the local cloud stand-in and a private Secret Service for the accounts
# tests. Uses $root, $work and $preset; appends every pid it starts to `pids`.

cloud_server=${build_dir:-$root/build/${preset:-release}}/tools/cloud-test-server/cloud-test-server
[ -x "$cloud_server" ] || { echo "test: $cloud_server is not built" >&2; return 1; }

# The cloud test server on 127.0.0.1, at ports the system picks.
mkdir -p "$work/cloud" && chmod 700 "$work/cloud"
"$cloud_server" --port-file "$work/cloud/ports" --data-dir "$work/cloud/data" >"$work/cloud/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$work/cloud/ports" ] && break
  sleep 0.1
done
[ -s "$work/cloud/ports" ] || { echo "test: cloud-test-server did not start" >&2; cat "$work/cloud/server.log" >&2; return 1; }
cloud_http=$(sed -n 's/^http=//p' "$work/cloud/ports")
cloud_grpc=$(sed -n 's/^grpc=//p' "$work/cloud/ports")
export ZELVO_CLOUD_TEST_HTTP=http://127.0.0.1:$cloud_http
export ZELVO_CLOUD_TEST_GRPC=127.0.0.1:$cloud_grpc
export ZELVO_CLOUD_TEST_API_KEY=test-api-key
export ZELVO_CLOUD_TEST_PROJECT=zelvo-test

# A private D-Bus session with gnome-keyring's Secret Service, its login keyring unlocked. The
# tests point DBUS_SESSION_BUS_ADDRESS at it themselves, so nothing else sees this bus.
# The bus starts no services on demand: a query racing the daemon's start would otherwise launch a
# second, locked keyring that takes the name first.
mkdir -p "$work/secrets/data" "$work/secrets/home" "$work/secrets/runtime" && chmod 700 "$work/secrets" "$work/secrets/runtime"
cat >"$work/secrets/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/secrets</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/secrets/bus.conf" --nofork --print-address=3 3>"$work/secrets/bus" >"$work/secrets/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$work/secrets/bus" ] && break
  sleep 0.1
done
secret_bus=$(head -n 1 "$work/secrets/bus")
[ -n "$secret_bus" ] || { echo "test: dbus-daemon did not start" >&2; return 1; }
# A non-empty password makes gnome-keyring create the login keyring and the "default" alias.
printf 'zelvo-test' | DBUS_SESSION_BUS_ADDRESS=$secret_bus HOME=$work/secrets/home \
  XDG_DATA_HOME=$work/secrets/data XDG_RUNTIME_DIR=$work/secrets/runtime \
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/secrets/keyring.log" 2>&1 &
pids+=($!)
default_collection() {
  DBUS_SESSION_BUS_ADDRESS=$secret_bus dbus-send --session --print-reply --dest=org.freedesktop.secrets \
    /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null
}
for _ in $(seq 1 100); do
  [[ $(default_collection) == *collection* ]] && break
  sleep 0.1
done
[[ $(default_collection) == *collection* ]] ||
  { echo "test: gnome-keyring did not start" >&2; cat "$work/secrets/keyring.log" >&2; return 1; }
export ZELVO_TEST_SECRET_SERVICE_BUS=$secret_bus
