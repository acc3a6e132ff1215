# Sourced by run.sh and screenshots.sh (and the program's demo test): starts the transmitter
# simulator and the station server simulator on 127.0.0.1 and writes a demo folder whose ini and
# devices.xml point at them. The simulators are stopped when the calling script exits.
#
#   demo_start_simulators BUILD_DIR   sets DEMO_DEVICE_PORT and DEMO_STATION_PORT
#   demo_write_folder FOLDER          writes IrvakConfigurator.ini and devices.xml
#
# The demo's data lies in scripts/demo/: transmitter.ini, what the simulated transmitter and the
# devices behind it are and hold, and devices.xml, the program's tree of the same devices.

DEMO_DATA=$(cd "$(dirname "${BASH_SOURCE[0]}")/demo" && pwd)
DEMO_STATION_USER=operator
DEMO_STATION_PASSWORD=operator
DEMO_DEVICE_ID=$(sed -n 's/^DeviceID=//p' "$DEMO_DATA/transmitter.ini")
demo_pids=()
demo_logs=

demo_stop_simulators() {
    local pid
    for pid in "${demo_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    demo_pids=()
    [ -n "$demo_logs" ] && rm -rf "$demo_logs"
    demo_logs=
}

# Starts a simulator that prints "... 127.0.0.1:PORT ..." once it listens; sets DEMO_PORT.
demo_start_one() {
    local output=$1
    shift
    "$@" >"$output" 2>&1 &
    demo_pids+=($!)
    local tries
    for tries in $(seq 1 100); do
        if grep -q '127\.0\.0\.1:[0-9]' "$output"; then
            DEMO_PORT=$(grep -o '127\.0\.0\.1:[0-9]*' "$output" | head -n 1 | cut -d: -f2)
            return 0
        fi
        sleep 0.1
    done
    echo "The simulator did not start: $*" >&2
    cat "$output" >&2
    return 1
}

demo_start_simulators() {
    local build=$1
    trap demo_stop_simulators EXIT
    demo_logs=$(mktemp -d)
    local logs=$demo_logs
    demo_start_one "$logs/device.out" \
        "$build/tests/irvak-device-simulator" --scenario "$DEMO_DATA/transmitter.ini" --port 0
    DEMO_DEVICE_PORT=$DEMO_PORT
    demo_start_one "$logs/station.out" "$build/bin/station_server_sim" --port 0 \
        --user "$DEMO_STATION_USER" --password "$DEMO_STATION_PASSWORD"
    DEMO_STATION_PORT=$DEMO_PORT
}

demo_write_folder() {
    local folder=$1
    mkdir -p "$folder"
    cat >"$folder/IrvakConfigurator.ini" <<INI
; The demo: device jobs go over TCP/IP to the transmitter simulator; the station server
; simulator takes the login $DEMO_STATION_USER / $DEMO_STATION_PASSWORD.
[Main]
Channel=Channel.NET
ServerHost=127.0.0.1
ServerPort=$DEMO_STATION_PORT
ServerUser=$DEMO_STATION_USER
[Channel.NET]
Host=127.0.0.1
Port=$DEMO_DEVICE_PORT
INI
    cp "$DEMO_DATA/devices.xml" "$folder/devices.xml"
}
