# Sourced by run.sh and screenshots.sh: starts the transmitter simulator and the station server
# simulator on 127.0.0.1 and writes a demo folder whose ini and devices.xml point at them. The
# simulators are stopped when the calling script exits.
#
#   demo_start_simulators BUILD_DIR   sets DEMO_DEVICE_PORT and DEMO_STATION_PORT
#   demo_write_folder FOLDER          writes IrvakConfigurator.ini, devices.xml and the scenario

DEMO_STATION_USER=operator
DEMO_STATION_PASSWORD=operator
DEMO_DEVICE_ID=1234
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
    # The transmitter answers as an "SPI.Irvak.R6" (model 3) with the demo's DeviceID and the
    # default connection password; a partition and two panels answer through it.
    cat >"$logs/scenario.ini" <<INI
[Device]
DeviceID=$DEMO_DEVICE_ID
Password=85207
Model=3
Version=2.13.A.4
[Children]
1=3,2.13.A.4
2=3,2.13.A.4
INI
    demo_start_one "$logs/device.out" \
        "$build/tests/irvak-device-simulator" --scenario "$logs/scenario.ini" --port 0
    DEMO_DEVICE_PORT=$DEMO_PORT
    demo_start_one "$logs/station.out" "$build/bin/station_server_sim" --port 0 \
        --user "$DEMO_STATION_USER" --password "$DEMO_STATION_PASSWORD"
    DEMO_STATION_PORT=$DEMO_PORT
}

# One device object of devices.xml: ID, type id, name, DeviceID, PID, Address, Partition, flags;
# with the connection password the program gives every new object.
demo_item() {
    cat <<XML
    <listitem ID="$1" Type="$2">
        <var name="Name">$3</var>
        <var name="DeviceID">$4</var>
        <var name="PID">$5</var>
        <var name="Address">$6</var>
        <var name="Partition">$7</var>
        <var name="DeviceFlags">$8</var>
        <var name="Password">85207</var>
    </listitem>
XML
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
    {
        echo '<?xml version="1.0" standalone="no" ?>'
        echo '<list name="Devices">'
        # The simulated transmitter with every kind of child, and two transmitters that the
        # station server knows (device 3 in alarm).
        demo_item 1 SPI.Irvak.R6 "Демонстрационный СПИ" "$DEMO_DEVICE_ID" -1 0 0 0
        demo_item 2 BUS.CONTROL "" -1 "$DEMO_DEVICE_ID" 0 0 0
        demo_item 3 PAR.Irvak.R6 "" -1 "$DEMO_DEVICE_ID" 1 0 0
        demo_item 4 PKP.Irvak.R6 "" -1 "$DEMO_DEVICE_ID" 1 1 1
        demo_item 5 PKP.Irvak.R6 "" -1 "$DEMO_DEVICE_ID" 2 1 0
        demo_item 6 EXT.ETHERNET "" -1 "$DEMO_DEVICE_ID" 5 0 0
        demo_item 7 SPI.Irvak.L3.02 "Склад" 1 -1 0 0 0
        demo_item 8 SPI.Irvak.R6.03 "Офис" 3 -1 0 0 0
        echo '</list>'
    } >"$folder/devices.xml"
}
