#!/usr/bin/env python3
"""Makes map/data/outline.dat, the countries drawn under the declination map.

The source is Natural Earth's 1:50m countries (public domain), as the npm package world-atlas
ships them in TopoJSON:

    mkdir -p /tmp/atlas && cd /tmp/atlas && npm install world-atlas@2.0.2
    python3 tools/outline/make-outline.py /tmp/atlas/node_modules/world-atlas/countries-50m.json \
        > map/data/outline.dat

Every ring of every country that reaches into the model's rectangle (7.99 N to 36.00 S, 20.00 W
to 74.99 W, with a margin) is kept, simplified by Douglas-Peucker to 0.01 degree, in degrees
rounded to 0.01. The output is plain text: a line "country NAME" opens a country (Brazil is
"Brazil"), a line "ring" opens one of its rings, and each following line is "LONGITUDE LATITUDE".
"""
import json
import sys

WEST, EAST, SOUTH, NORTH = -80.0, -19.0, -40.0, 12.0  # the rectangle and a margin, degrees
TOLERANCE = 0.01


def decode_arcs(topology):
    sx, sy = topology["transform"]["scale"]
    tx, ty = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def ring_points(arcs, indexes):
    points = []
    for index in indexes:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        points.extend(arc if not points else arc[1:])
    return points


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


def main():
    topology = json.load(open(sys.argv[1], encoding="utf-8"))
    arcs = decode_arcs(topology)
    out = sys.stdout
    out.write("# Countries around Brazil, from Natural Earth 1:50m (public domain, naturalearthdata.com)\n")
    out.write("# as shipped by the npm package world-atlas 2.0.2; made by tools/outline/make-outline.py.\n")
    for country in sorted(topology["objects"]["countries"]["geometries"], key=lambda g: g["properties"]["name"]):
        if country["type"] == "Polygon":
            polygons = [country["arcs"]]
        elif country["type"] == "MultiPolygon":
            polygons = country["arcs"]
        else:
            continue
        rings = []
        for polygon in polygons:
            for ring in polygon:
                points = ring_points(arcs, ring)
                if reaches(points):
                    rings.append(simplify(points, TOLERANCE))
        rings = [r for r in rings if len(r) >= 4]
        if not rings:
            continue
        out.write("country %s\n" % country["properties"]["name"])
        for ring in rings:
            out.write("ring\n")
            last = None
            for x, y in ring:
                text = "%.2f %.2f" % (x, y)
                if text != last:
                    out.write(text + "\n")
                last = text


main()
