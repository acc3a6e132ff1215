#!/usr/bin/env bash
# Writes PNGs of what a user sees into build/screenshots/, each named after the class it shows:
# the main window (empty; on the demo folder with each kind of device selected; connected to the
# demo's station server), every dialog of the main window, two that Qt draws in the program's
# language (the question of "Удалить", the file dialog of "Загрузка событий"), the widget gallery
# and the device pages (<type id>-<page class>.png: one transmitter of each command set, every tab
# of SPI.Irvak.L3.02 and of the PV series, the modules that show transmitter pages, each kind of
# panel-side page).
# Runs the program's windows under Xvfb with the demo's simulators on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target IrvakConfigurator irvak_screenshots widget_gallery \
    page_screenshots panel_page_gallery irvak-device-simulator

out=$root/build/screenshots
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
source scripts/demo-setup.sh
demo_start_simulators "$root/build"
trap 'demo_stop_simulators; rm -rf "$work"' EXIT
mkdir -p "$work/empty"
demo_write_folder "$work/demo"

screen=(-a -s "-screen 0 1280x1024x24")
xvfb-run "${screen[@]}" build/tools/irvak_screenshots "$out" "$work/empty" "$work/demo" \
    "$DEMO_STATION_PASSWORD"
xvfb-run "${screen[@]}" build/tools/widget_gallery --screenshot "$out/CGalleryWindow.png"
xvfb-run "${screen[@]}" build/tools/page_screenshots --plugins build/bin/plugins --out "$out"
xvfb-run "${screen[@]}" build/tools/panel_page_gallery --screenshot "$out"
ls "$out"
