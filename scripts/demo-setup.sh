# Sourced by run.sh and screenshots.sh (and the program's demo test): starts the transmitter
# simulator with every demo transmitter on 127.0.0.1, over TCP and behind its station server
# simulator, and writes a demo folder whose ini and devices.xml point at them. The simulator is
# stopped when the calling script exits.
#
#   demo_start_simulators BUILD_DIR   sets DEMO_DEVICE_PORT and DEMO_STATION_PORT
#   demo_write_folder FOLDER          writes IrvakConfigurator.ini and devices.xml
#   demo_check_not_open FOLDER        fails, saying so, while a copy of the program holds the
#                                     store of FOLDER
#
# The demo's data lies in scripts/demo/, two files per transmitter: transmitter-<DeviceID>.ini,
# what the simulated transmitter and the devices behind it are and hold (and how the station
# server knows it), and transmitter-<DeviceID>.xml, the same devices as the program's store keeps
# them; the demo's devices.xml joins the lists of these.

DEMO_DATA=$(cd "$(dirname "${BASH_SOURCE[0]}")/demo" && pwd)
DEMO_STATION_USER=operator
DEMO_STATION_PASSWORD=operator
DEMO_SCENARIOS=("$DEMO_DATA"/transmitter-*.ini)
DEMO_DEVICE_IDS=$(sed -n 's/^DeviceID=//p' "${DEMO_SCENARIOS[@]}" | paste -sd ' ')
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

# The port of the line "<what> 127.0.0.1:PORT ..." in the simulator's output, empty while none.
demo_port_of() {
    sed -n "s/^$1.* 127\.0\.0\.1:\([0-9]*\).*/\1/p" "$2" | head -n 1
}

demo_start_simulators() {
    local build=$1
    trap demo_stop_simulators EXIT
    demo_logs=$(mktemp -d)
    local output=$demo_logs/simulator.out
    # The file exists before the polling below reads it: the background start may not yet have
    # opened it, and a failed read ends a caller that runs with errexit and pipefail.
    : >"$output"
    local arguments=(--port 0 --station-port 0 --station-user "$DEMO_STATION_USER"
        --station-password "$DEMO_STATION_PASSWORD")
    local scenario
    for scenario in "${DEMO_SCENARIOS[@]}"; do
        arguments+=(--scenario "$scenario")
    done
    "$build/tests/irvak-device-simulator" "${arguments[@]}" >"$output" 2>&1 &
    demo_pids+=($!)
    local tries
    for tries in $(seq 1 100); do
        DEMO_DEVICE_PORT=$(demo_port_of Listening "$output")
        DEMO_STATION_PORT=$(demo_port_of Station "$output")
        if [ -n "$DEMO_DEVICE_PORT" ] && [ -n "$DEMO_STATION_PORT" ]; then
            return 0
        fi
        sleep 0.1
    done
    echo "The simulator did not start" >&2
    cat "$output" >&2
    return 1
}

# The program holds its folder's store with a lock (flock) on .devices.xml.lock, into which it
# writes its process number. A shared lock taken for a moment is refused while the program holds
# it; a file left behind by a copy that ended holds no lock.
demo_check_not_open() {
    local lock=$1/.devices.xml.lock
    [ -f "$lock" ] || return 0
    local status=0
    flock --shared --nonblock --conflict-exit-code 75 "$lock" true || status=$?
    [ "$status" = 75 ] || return 0
    local holder
    holder=$(head -c 24 "$lock" 2>/dev/null | tr -dc '0-9')
    echo "The demo in $1 is open in IrvakConfigurator (process ${holder:-unknown});" \
        "close it before starting the demo again" >&2
    return 1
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
    demo_join_stores "${DEMO_SCENARIOS[@]/%.ini/.xml}" >"$folder/devices.xml"
}

# One store of the listitems of every given store, in order, with the first one's declaration.
demo_join_stores() {
    sed -n '1p' "$1"
    echo '<list name="Devices">'
    local store
    for store in "$@"; do
        sed -n '/^<list /,/^<\/list>/{/^<list /d;/^<\/list>/d;p}' "$store"
    done
    echo '</list>'
}
