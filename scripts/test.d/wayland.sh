# Sourced by scripts/test: a headless Wayland session for the Wayland capture tests: sway (headless
# output, software renderer), PipeWire with WirePlumber, and xdg-desktop-portal with the wlr backend
# (its chooser takes the headless output without asking), all on a private D-Bus bus. Uses $work;
# appends every pid it starts to `pids`. Nothing of the suite's own environment changes: the tests
# read ZELVO_TEST_WAYLAND_* only. Where a piece cannot start here the tests are told why
# (ZELVO_TEST_WAYLAND_UNAVAILABLE) and skip, so the fragment never fails the suite.

wl_dir=$work/wayland
mkdir -p "$wl_dir"/{runtime,home,config,data,state,cache} && chmod 700 "$wl_dir" "$wl_dir/runtime"

# Runs a program of the session: its own runtime, home and bus; never the suite's X display.
# Leading NAME=value arguments add to its environment.
wl_run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK -u PULSE_SERVER \
    XDG_RUNTIME_DIR="$wl_dir/runtime" HOME="$wl_dir/home" XDG_CONFIG_HOME="$wl_dir/config" \
    XDG_DATA_HOME="$wl_dir/data" XDG_STATE_HOME="$wl_dir/state" XDG_CACHE_HOME="$wl_dir/cache" \
    DBUS_SESSION_BUS_ADDRESS="${wl_bus:-disabled:}" XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland \
    "$@"
}

# Starts a service of the session in the background, its output in the log file; the pid kept in
# `pids` is the service's own (the subshell becomes it), so the suite's cleanup stops it.
wl_service() {
  local log=$1
  shift
  (exec env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK -u PULSE_SERVER \
    XDG_RUNTIME_DIR="$wl_dir/runtime" HOME="$wl_dir/home" XDG_CONFIG_HOME="$wl_dir/config" \
    XDG_DATA_HOME="$wl_dir/data" XDG_STATE_HOME="$wl_dir/state" XDG_CACHE_HOME="$wl_dir/cache" \
    DBUS_SESSION_BUS_ADDRESS="${wl_bus:-disabled:}" XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland \
    "$@" >"$log" 2>&1) &
  pids+=($!)
}

# Waits up to 20 s for a command to succeed.
wl_wait() {
  local _
  for _ in $(seq 1 200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

wl_unavailable() {
  echo "test: Wayland capture tests skip: $1 (logs in $wl_dir)" >&2
  export ZELVO_TEST_WAYLAND_UNAVAILABLE="$1"
}

wl_start() {
  local missing="" program
  for program in sway pipewire wireplumber dbus-daemon dbus-send pw-cli \
    /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr /usr/libexec/xdg-permission-store; do
    command -v "$program" >/dev/null 2>&1 || missing="$missing $program"
  done
  [ -z "$missing" ] || { wl_unavailable "not installed:$missing"; return 0; }

  # The bus starts nothing on demand: every service of the session is started here, in order.
  cat >"$wl_dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$wl_dir</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$wl_dir/bus.conf" --nofork --print-address=3 3>"$wl_dir/bus" >"$wl_dir/dbus.log" 2>&1 &
  pids+=($!)
  wl_wait test -s "$wl_dir/bus" || { wl_unavailable "the session bus did not start"; return 0; }
  wl_bus=$(head -n 1 "$wl_dir/bus")

  cat >"$wl_dir/sway.conf" <<CONF
xwayland disable
output HEADLESS-1 mode 1920x1080@60Hz position 0 0
default_border none
focus_follows_mouse no
CONF
  # sway refuses to run as root; as root it runs in a user namespace of its own where it is not.
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    unshare -U --map-user=1000 --map-group=1000 true 2>/dev/null ||
      { wl_unavailable "sway does not run as root and no user namespace can be made"; return 0; }
    as_user=(unshare -U --map-user=1000 --map-group=1000)
  fi
  wl_service "$wl_dir/sway.log" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${as_user[@]}" sway -c "$wl_dir/sway.conf"
  local socket="" swaysock=""
  for _ in $(seq 1 200); do
    socket=""
    swaysock=""
    for _f in "$wl_dir"/runtime/wayland-?; do [ -S "$_f" ] && socket=$(basename "$_f"); done
    for _f in "$wl_dir"/runtime/sway-ipc.*.sock; do [ -S "$_f" ] && swaysock=$_f; done
    [ -n "$socket" ] && [ -n "$swaysock" ] && break
    sleep 0.1
  done
  [ -n "$socket" ] && [ -n "$swaysock" ] || { wl_unavailable "sway did not start"; return 0; }

  wl_service "$wl_dir/pipewire.log" pipewire
  wl_wait test -S "$wl_dir/runtime/pipewire-0" || { wl_unavailable "pipewire did not start"; return 0; }
  wl_service "$wl_dir/wireplumber.log" wireplumber
  # Outputs are matched whole: a reader that stops early would fail the pipe under pipefail.
  wl_has_session_manager() { [[ $(wl_run pw-cli ls Client 2>/dev/null) == *WirePlumber* ]]; }
  wl_wait wl_has_session_manager || { wl_unavailable "wireplumber did not start"; return 0; }

  wl_service "$wl_dir/permission-store.log" /usr/libexec/xdg-permission-store --replace
  wl_owned() {
    [[ $(wl_run dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null) == *"boolean true"* ]]
  }
  wl_wait wl_owned org.freedesktop.impl.portal.PermissionStore ||
    { wl_unavailable "xdg-permission-store did not start"; return 0; }

  mkdir -p "$wl_dir/config/xdg-desktop-portal-wlr"
  cat >"$wl_dir/config/xdg-desktop-portal-wlr/config" <<CONF
[screencast]
chooser_type=none
output_name=HEADLESS-1
CONF
  # The portal backend wants a DMA-BUF format at screencopy version 3, which the software renderer
  # never has: our preload shows it version 2, where it casts through shared memory.
  local shim=${build_dir:-$root/build/${preset:-release}}/tools/screencopy-shim/zelvo-screencopy-shim.so
  [ -f "$shim" ] || { wl_unavailable "$shim is not built"; return 0; }
  wl_service "$wl_dir/portal-wlr.log" WAYLAND_DISPLAY="$socket" LD_PRELOAD="$shim" \
    /usr/libexec/xdg-desktop-portal-wlr -l INFO -c "$wl_dir/config/xdg-desktop-portal-wlr/config"
  wl_wait wl_owned org.freedesktop.impl.portal.desktop.wlr ||
    { wl_unavailable "xdg-desktop-portal-wlr did not start"; return 0; }

  wl_service "$wl_dir/portal.log" WAYLAND_DISPLAY="$socket" /usr/libexec/xdg-desktop-portal --replace
  wl_has_screencast() {
    [[ $(wl_run dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
      org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.ScreenCast string:AvailableSourceTypes \
      2>/dev/null) == *uint32* ]]
  }
  wl_wait wl_has_screencast || { wl_unavailable "xdg-desktop-portal offers no screen cast"; return 0; }

  export ZELVO_TEST_WAYLAND_RUNTIME=$wl_dir/runtime
  export ZELVO_TEST_WAYLAND_DISPLAY=$socket
  export ZELVO_TEST_WAYLAND_DBUS=$wl_bus
  export ZELVO_TEST_WAYLAND_SWAYSOCK=$swaysock
  return 0
}

wl_start
