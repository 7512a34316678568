#!/usr/bin/env python3
"""Writes the application's data set of countries and their states from Debian's iso-codes (ISO 3166).

Usage: country-states.py <iso_3166-1.json> <iso_3166-2.json> <output.json>

Each country is named as the country picker names it (the common name where ISO gives one) and gets its
top-level subdivisions (those without a parent), each by its name without the bracketed other-language form.
India is left out: its 36 names are the application's own, built into it.
"""

import json
import re
import sys
from collections import defaultdict

APPLICATIONS_OWN = {"IN"}


def subdivision_name(name):
    # "Wales [Cymru GB-CYM]" -> "Wales"
    return re.sub(r"\s*\[[^\]]*\]\s*$", "", name).strip()


def main(countries_path, subdivisions_path, output_path):
    with open(countries_path, encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    with open(subdivisions_path, encoding="utf-8") as f:
        subdivisions = json.load(f)["3166-2"]

    states = defaultdict(set)
    for subdivision in subdivisions:
        if "parent" in subdivision:
            continue
        country = subdivision["code"].split("-", 1)[0]
        states[country].add(subdivision_name(subdivision["name"]))

    data_set = []
    for country in sorted(countries, key=lambda c: c.get("common_name", c["name"])):
        code = country["alpha_2"]
        if code in APPLICATIONS_OWN:
            continue
        data_set.append({
            "name": country.get("common_name", country["name"]),
            "iso": code,
            "states": sorted(states.get(code, ())),
        })

    with open(output_path, "w", encoding="utf-8") as f:
        json.dump(data_set, f, ensure_ascii=False, indent=0)
        f.write("\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
