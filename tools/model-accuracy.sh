#!/usr/bin/env bash
# The regional model against the world's reference field, measured by vort itself through
# `vort --batch --model both`: a 1° grid on 01/01 of 1990, 1995 and 2000, over Brazil (the grid
# points inside a coarse outline of the country, good to about 50 km) and over the whole
# rectangle the form accepts (35° S to 7° N, 74° W to 21° W, ocean and neighbours included). Per
# year and area: the mean, the RMS and the largest difference, regional minus reference, of the
# declination in minutes of arc and of its annual variation in minutes a year, and where the
# largest declination difference lies.
# Usage: tools/model-accuracy.sh [path/to/vort]   (build/vort by default)
set -euo pipefail
vort=${1:-build/vort}
# Brazil's outline, longitude and latitude in degrees, clockwise from the Oiapoque.
outline='-51.6 4.2 -54.0 2.2 -56.5 1.9 -58.8 1.2 -59.6 3.9 -60.2 5.3 -60.7 5.2 -62.8 4.0 -64.0 4.0
-64.8 2.0 -66.8 1.2 -69.4 1.1 -69.5 0.0 -70.0 -0.1 -69.4 -1.2 -69.9 -4.2 -72.9 -5.1 -74.0 -7.5
-72.5 -9.5 -70.5 -9.5 -70.6 -11.0 -68.6 -11.1 -65.3 -9.8 -65.3 -10.8 -65.4 -11.9 -63.5 -12.5
-61.9 -13.5 -60.4 -13.5 -60.0 -15.1 -58.4 -16.3 -58.2 -17.5 -57.6 -19.0 -58.1 -20.2 -57.9 -22.1
-55.7 -22.4 -55.4 -23.9 -54.3 -24.1 -54.6 -25.6 -53.6 -26.2 -53.8 -27.1 -55.7 -28.0 -57.6 -30.2
-55.5 -30.9 -53.4 -32.6 -53.4 -33.7 -52.1 -32.2 -50.0 -29.3 -48.6 -28.2 -48.5 -26.0 -47.9 -25.0
-45.0 -23.6 -42.0 -22.9 -41.0 -21.9 -40.0 -20.0 -39.2 -17.7 -38.9 -13.0 -37.0 -11.0 -35.2 -9.0
-34.8 -7.1 -35.2 -5.5 -37.5 -4.7 -38.5 -3.7 -41.0 -2.9 -44.3 -2.5 -46.5 -1.0 -48.5 -0.5 -50.0 0.0
-50.4 1.8'
awk 'BEGIN {
    for (year = 1990; year <= 2000; year += 5)
      for (lat = -35; lat <= 7; ++lat)
        for (lon = -74; lon <= -21; ++lon) print lat ";" lon ";01/01/" year
  }' | LC_ALL=C.UTF-8 "$vort" --batch --model both | awk -F';' -v outline="$outline" '
  function inside(x, y,   i, j, c) {
    c = 0; j = n
    for (i = 1; i <= n; ++i) {
      if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) c = !c
      j = i
    }
    return c
  }
  function add(key, d, r, where) {
    count[key]++; sd[key] += d; sd2[key] += d * d; sv[key] += r; sv2[key] += r * r
    if (!(key in md) || d * d > md[key] * md[key]) { md[key] = d; at[key] = where }
    if (!(key in mv) || r * r > mv[key] * mv[key]) mv[key] = r
  }
  function place(lat, lon) {
    return (lat < 0 ? (-lat) "° S" : lat "° N") " " (-lon) "° W"
  }
  BEGIN {
    k = split(outline, w, /[ \n]+/)
    for (i = 1; i < k; i += 2) { n++; px[n] = w[i]; py[n] = w[i + 1] }
  }
  NR == 1 { next }
  {
    split($2, a, "°"); split($3, b, "°"); lat = a[1] + 0; lon = b[1] + 0
    year = substr($4, 7); d = $15 * 60; r = $16 * 60
    if (inside(lon, lat)) {
      add("Brazil " year, d, r, place(lat, lon))
      add("Brazil, the three years", d, r, place(lat, lon) " in " year)
    }
    add("rectangle " year, d, r, place(lat, lon))
  }
  END {
    printf "| area, year | points | declination: mean | RMS | largest (where) | annual variation: mean | RMS | largest |\n"
    printf "|---|---|---|---|---|---|---|---|\n"
    rows = split("Brazil 1990|Brazil 1995|Brazil 2000|Brazil, the three years|rectangle 1990|rectangle 1995|rectangle 2000", keys, "|")
    for (row = 1; row <= rows; ++row) {
      key = keys[row]
      printf "| %s | %d | %+.1f′ | %.1f′ | %+.1f′ (%s) | %+.2f′/year | %.2f′/year | %+.2f′/year |\n",
        key, count[key], sd[key] / count[key], sqrt(sd2[key] / count[key]), md[key], at[key],
        sv[key] / count[key], sqrt(sv2[key] / count[key]), mv[key]
    }
  }'
