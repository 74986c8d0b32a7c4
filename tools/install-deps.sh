#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, when it is missing.
# With --run, only what building and running the program needs: the compiler, CMake, ncurses,
# cairo and PROJ.
set -euo pipefail
need=()
packages=(cmake g++ libncurses-dev)
packages+=(libcairo2-dev)  # the map's drawing (vort --map): SVG, PNG and PDF through cairo
# PROJ: positions given in a coordinate system (the batch's --crs and --grid), their datum shifts
# and the meridian convergence; its database (proj-data) comes with the library.
packages+=(libproj-dev)
# The tests add GeographicLib (the independent spherical harmonic sum the reference field's own
# synthesis is checked against), GoogleTest, Google Benchmark, tmux, clang's fuzzing runtime, valgrind, the
# formatter and the linter, the terminal descriptions and the X terminals of the end-to-end tests,
# lintian and hardening-check (in devscripts) for the Debian package, the locales to generate
# pt_BR.UTF-8, and dialog and whiptail, the peers the program benchmark measures beside vort.
[ "${1:-}" = --run ] || packages+=(libgeographiclib-dev libgtest-dev libbenchmark-dev tmux clang libclang-rt-14-dev valgrind \
  clang-format clang-tidy lintian devscripts locales \
  ncurses-term xvfb xterm xdotool x11-utils rxvt-unicode dialog whiptail)
# GNU screen, whose Esc wait the end-to-end tests meet as tmux's; PuTTY's pterm, whose keypad
# they type on and whose size they change; st (Debian's stterm), whose editing keys depend on its
# keypad's mode; xfce4-terminal and mlterm, which grow when a program asks, as xterm does not by
# default; and openbox, the window manager those terminals' windows are resized under.
[ "${1:-}" = --run ] || packages+=(screen pterm stterm xfce4-terminal mlterm openbox)
# PROJ's own tools (cs2cs, proj) give the expected values the coordinate system tests were checked
# against.
[ "${1:-}" = --run ] || packages+=(proj-bin)
# strace holds the screen capture in its fsync, so that a test can end the program while it writes.
[ "${1:-}" = --run ] || packages+=(strace)
# The print test starts its own print server with a cups-pdf queue and renders its pages.
[ "${1:-}" = --run ] || packages+=(cups cups-client printer-driver-cups-pdf poppler-utils)
# The batch's end-to-end test has LibreOffice Calc (without its windows) export a sheet under
# pt_BR as users' spreadsheets do, and reads what it writes.
[ "${1:-}" = --run ] || packages+=(libreoffice-calc-nogui)
# The map's tests read its SVG with libxml2 (and its PDF with poppler's pdftotext, above) and
# convert its GeoJSON to a shapefile with GDAL's ogr2ogr, as a QGIS user would; the README's map
# is made smaller with pngquant.
[ "${1:-}" = --run ] || packages+=(libxml2-dev gdal-bin pngquant)
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# The users' own locale, under which the tests run as well as under C.UTF-8.
need_locale=false
if [ "${1:-}" != --run ] && ! locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8'; then
  need_locale=true
fi
[ ${#need[@]} -gt 0 ] || [ "$need_locale" = true ] || exit 0
# Installing takes root: a user who is not runs this script again through sudo where it is
# installed, and is told the command otherwise.
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo bash "$0" "$@"
  fi
  echo "missing: ${need[*]}$([ "$need_locale" = true ] && echo ' locale pt_BR.UTF-8')" >&2
  echo "sudo is not installed; as root, run: bash $(printf %q "$(realpath "$0")")${1:+ $1}" >&2
  exit 1
fi
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
if [ "$need_locale" = true ]; then
  sed -i 's/^# *\(pt_BR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
