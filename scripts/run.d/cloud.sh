# Sourced by scripts/run: without a configured cloud project (no API key in the environment or in
# $XDG_CONFIG_HOME/zelvo/cloud.json), starts the local cloud stand-in and points the application at
# it, so a new user can sign in on this machine. E-mail sign-in links appear on the terminal.
# Uses $root, $work and $preset; appends the pid it starts to `pids`.

cloud_config=${XDG_CONFIG_HOME:-$HOME/.config}/zelvo/cloud.json
if [ -z "${ZELVO_FIREBASE_API_KEY:-}" ] && ! grep -q '"apiKey"' "$cloud_config" 2>/dev/null; then
  cloud_server=$root/build/${preset:-release}/tools/cloud-test-server/cloud-test-server
  [ -x "$cloud_server" ] || { echo "run: $cloud_server is not built" >&2; return 1; }
  cloud_data=${XDG_DATA_HOME:-$HOME/.local/share}/zelvo/cloud-test-server
  mkdir -p "$cloud_data" && chmod 700 "$cloud_data"
  mkdir -p "$work/cloud" && chmod 700 "$work/cloud"
  "$cloud_server" --port-file "$work/cloud/ports" --data-dir "$cloud_data" &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$work/cloud/ports" ] && break
    sleep 0.1
  done
  [ -s "$work/cloud/ports" ] || { echo "run: cloud-test-server did not start" >&2; return 1; }
  cloud_base=http://127.0.0.1:$(sed -n 's/^http=//p' "$work/cloud/ports")
  export ZELVO_FIREBASE_API_KEY=test-api-key ZELVO_FIREBASE_PROJECT_ID=zelvo-test ZELVO_FIREBASE_APP_ID=local
  export ZELVO_OAUTH_CLIENT_ID=local-client.apps.example ZELVO_IDENTITY_TOOLKIT_URL=$cloud_base
  export ZELVO_SECURE_TOKEN_URL=$cloud_base ZELVO_OAUTH_AUTHORIZATION_URL=$cloud_base ZELVO_OAUTH_TOKEN_URL=$cloud_base
  export ZELVO_FIRESTORE_TARGET=127.0.0.1:$(sed -n 's/^grpc=//p' "$work/cloud/ports") ZELVO_FIRESTORE_PLAINTEXT=1
  export ZELVO_REMOTE_CONFIG_URL=$cloud_base ZELVO_ANALYTICS_TOKEN=00000000000000000000000000000000
  export ZELVO_ANALYTICS_URL=$cloud_base ZELVO_UPDATE_FEED_URL=$cloud_base/appcast.xml ZELVO_EMAIL_LINK_URL=$cloud_base
  echo "run: no cloud project configured; using the local cloud test server at $cloud_base"
fi
