#!/bin/sh
# Makes the batch's input files as the programs surveyors use write them, from the two sources
# here: pontos-calc.csv (a sheet typed in LibreOffice Calc under pt_BR, UTF-8 with ";" and
# decimal commas; the last date typed with two digits of year) and pontos.gpx (three waypoints
# of a GPS unit, with height and time). Run in this folder; needs libreoffice-calc, gpsbabel
# and gdal-bin. The files it makes are kept in the tree, so the tests need none of them.
set -eu
export LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8
home=$(mktemp -d)
export HOME="$home"
work=$(mktemp -d)
# The sheet as Calc holds it, its numbers and dates read under pt_BR (language 1046).
soffice --headless --infilter="CSV:59,34,76,1,,1046" --convert-to ods --outdir "$work" pontos-calc.csv
# Calc's CSV export as it comes: the system's code page under pt_BR (Windows-1252), "," between
# fields, the decimal commas quoted.
soffice --headless --convert-to csv --outdir "$work" "$work/pontos-calc.ods"
mv "$work/pontos-calc.csv" calc-ptbr-cp1252.csv
# The export a user asks for: UTF-8, ";" between fields.
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir "$work" "$work/pontos-calc.ods"
mv "$work/pontos-calc.csv" calc-ptbr-utf8.csv
# GPSBabel's universal CSV: No,Latitude,Longitude,Name,Altitude,Date,Time.
gpsbabel -i gpx -f pontos.gpx -o unicsv -F gpsbabel-unicsv.csv
# GDAL's CSV (as QGIS writes it too): X (the longitude), Y, then the waypoint's fields.
ogr2ogr -f CSV "$work/xy.csv" pontos.gpx waypoints -lco GEOMETRY=AS_XY
mv "$work/xy.csv" ogr2ogr-xy.csv
# The GPX's own fields under their own names: name,lat,lon,ele,time.
ogr2ogr -f CSV "$work/plain.csv" pontos.gpx -dialect sqlite \
    -sql "SELECT name, ST_Y(geometry) AS lat, ST_X(geometry) AS lon, ele, time FROM waypoints"
mv "$work/plain.csv" ogr2ogr-name-lat-lon.csv
rm -rf "$home" "$work"
