#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
#
#   scripts/run.sh          starts IrvakConfigurator in ${XDG_DATA_HOME:-~/.local/share}/IrvakConfigurator/
#                           (its ini file, devices.xml and templates live there)
#   scripts/run.sh --demo   also starts the demo's simulated transmitters and their station server
#                           on 127.0.0.1 and the program in a fresh demo folder
#                           (.../IrvakConfigurator/demo/) whose settings and devices point at
#                           them; the simulators stop when the program ends. While a demo
#                           is open there, a second --demo leaves it as it is: it says which
#                           process holds the demo and ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
demo=0
if [ "${1:-}" = "--demo" ]; then
    demo=1
    shift
fi
folder=${XDG_DATA_HOME:-$HOME/.local/share}/IrvakConfigurator
if [ "$demo" = 1 ]; then
    source scripts/demo-setup.sh
    demo_check_not_open "$folder/demo" || exit 1
fi
scripts/install-deps.sh
cmake --preset default >/dev/null
targets=(IrvakConfigurator)
[ "$demo" = 1 ] && targets+=(irvak-device-simulator)
cmake --build --preset default --target "${targets[@]}"

program=$root/build/bin/IrvakConfigurator
if [ "$demo" = 1 ]; then
    folder=$folder/demo
    # Once more: a demo may have been started while this one was built.
    demo_check_not_open "$folder" || exit 1
    demo_start_simulators "$root/build"
    rm -rf "$folder"
    demo_write_folder "$folder"
    echo "Demo: transmitters $DEMO_DEVICE_IDS on 127.0.0.1:$DEMO_DEVICE_PORT," \
        "their station server on 127.0.0.1:$DEMO_STATION_PORT" \
        "(user $DEMO_STATION_USER, password $DEMO_STATION_PASSWORD)"
fi
mkdir -p "$folder"
cd "$folder"
echo "IrvakConfigurator works in $folder"
# Not exec: the demo's simulators are stopped when the program has ended.
"$program" "$@"
