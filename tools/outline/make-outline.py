#!/usr/bin/env python3
"""Makes map/data/outline.dat, the countries and Brazil's states drawn under the declination map.

The source is DCW-GMT 2.1.1, the Digital Chart of the World as the GMT team processed it
(LGPL-3+), from Debian's package gmt-dcw; its netCDF file is read through ncdump (netcdf-bin):

    apt-get install gmt-dcw netcdf-bin
    python3 tools/outline/make-outline.py /usr/share/gmt-dcw > map/data/outline.dat

Every ring of every country that reaches into the model's rectangle (7.99 N to 36.00 S, 20.00 W
to 74.99 W, with a margin) is kept, and every ring of Brazil's 27 states (BR.AC ... BR.TO), each
simplified by Douglas-Peucker to 0.02 degree, in degrees rounded to 0.01; islands less
than 0.05 degree across are left out. The output is plain
text: a line "country NAME" opens a country (Brazil is "Brazil"), a line "state CODE NAME" one of
Brazil's states ("state SP São Paulo"), a line "ring" opens one of its rings, and each following
line is "LONGITUDE LATITUDE".
"""
import os
import re
import subprocess
import sys

WEST, EAST, SOUTH, NORTH = -80.0, -19.0, -40.0, 12.0  # the rectangle and a margin, degrees
TOLERANCE = 0.02  # degrees; about a fifth of a point on an A4 page
SMALLEST = 0.05  # degrees: smaller islands are left out


def read_names(path, fields):
    """The codes and names of a DCW list: lines of `fields` codes and a name."""
    names = []
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        parts = line.split(None, fields)
        names.append((parts[:fields], parts[fields].strip()))
    return names


def read_ranges(netcdf):
    """Each variable's min and scale, from the file's header."""
    header = subprocess.run(["ncdump", "-h", netcdf], check=True, capture_output=True, text=True).stdout
    ranges = {}
    for name, attribute, value in re.findall(r"^\s+(\w+):(min|scale) = ([-\d.e+]+) ;", header, re.M):
        ranges.setdefault(name, {})[attribute] = float(value)
    return ranges


def read_rings(netcdf, ranges, key):
    """The rings of one country or state: its coordinates, scaled to 0..65535, with a fill value
    between two rings; longitudes from 0 to 360 turned to -180 to 180."""
    text = subprocess.run(["ncdump", "-v", key + "_lon," + key + "_lat", netcdf], check=True, capture_output=True,
                          text=True).stdout
    data = text[text.index("data:"):]
    values = {}
    for axis in ("lon", "lat"):
        found = re.search(key + "_" + axis + r" =([^;]*);", data)
        values[axis] = [v.strip() for v in found.group(1).split(",")]
    rings, ring = [], []
    for lon, lat in zip(values["lon"], values["lat"]):
        if lon == "_" or lat == "_":
            if ring:
                rings.append(ring)
            ring = []
            continue
        x = ranges[key + "_lon"]["min"] + int(lon) / ranges[key + "_lon"]["scale"]
        y = ranges[key + "_lat"]["min"] + int(lat) / ranges[key + "_lat"]["scale"]
        ring.append((x - 360 if x > 180 else x, y))
    if ring:
        rings.append(ring)
    return rings


def simplify(points, tolerance):
    """Douglas-Peucker, keeping the first and the last point."""
    if len(points) < 3:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        (x1, y1), (x2, y2) = points[first], points[last]
        length = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5
        farthest, distance = None, tolerance
        for i in range(first + 1, last):
            x, y = points[i]
            if length == 0:
                d = ((x - x1) ** 2 + (y - y1) ** 2) ** 0.5
            else:
                d = abs((x2 - x1) * (y1 - y) - (x1 - x) * (y2 - y1)) / length
            if d > distance:
                farthest, distance = i, d
        if farthest is not None:
            keep[farthest] = True
            stack += [(first, farthest), (farthest, last)]
    return [p for p, k in zip(points, keep) if k]


def reaches(points):
    return any(WEST <= x <= EAST and SOUTH <= y <= NORTH for x, y in points)


def write_rings(out, rings):
    for ring in rings:
        out.write("ring\n")
        last = None
        for x, y in ring:
            text = "%.2f %.2f" % (x, y)
            if text != last:
                out.write(text + "\n")
            last = text


def extent(points):
    return max(max(x for x, _ in points) - min(x for x, _ in points), max(y for _, y in points) - min(y for _, y in points))


def near(ranges, key):
    """Whether a country's extent, as its header gives it, meets the rectangle."""
    lon, lat = ranges[key + "_lon"], ranges[key + "_lat"]
    west, east = lon["min"], lon["min"] + 65535 / lon["scale"]
    if west > 180:
        west, east = west - 360, east - 360
    south, north = lat["min"], lat["min"] + 65535 / lat["scale"]
    crosses = west <= EAST and east >= WEST or west <= EAST + 360 and east >= WEST + 360
    return crosses and south <= NORTH and north >= SOUTH


def kept(rings):
    rings = [simplify(r, TOLERANCE) for r in rings if reaches(r) and extent(r) >= SMALLEST]
    return [r for r in rings if len(r) >= 4]


def main():
    folder = sys.argv[1]
    netcdf = os.path.join(folder, "dcw-gmt.nc")
    ranges = read_ranges(netcdf)
    out = sys.stdout
    out.write("# Countries around Brazil and Brazil's states, from DCW-GMT 2.1.1 (the Digital Chart of the World\n")
    out.write("# for GMT, LGPL-3+) as Debian's package gmt-dcw ships it; made by tools/outline/make-outline.py.\n")
    for (continent, code), name in sorted(read_names(os.path.join(folder, "dcw-countries.txt"), 2),
                                          key=lambda entry: entry[1]):
        if code + "_lon" not in ranges or not near(ranges, code):
            continue
        rings = kept(read_rings(netcdf, ranges, code))
        if rings:
            out.write("country %s\n" % name)
            write_rings(out, rings)
    for (country, code), name in read_names(os.path.join(folder, "dcw-states.txt"), 2):
        if country != "BR":
            continue
        out.write("state %s %s\n" % (code, name))
        write_rings(out, kept(read_rings(netcdf, ranges, country + code)))


main()
