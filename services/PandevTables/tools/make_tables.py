#!/usr/bin/env python3
"""Writes the English HART common tables from the reference CSVs in tools/reference.

Outputs (committed; run by hand after a change of the CSVs or of this script):
  data/XML/HARTCommonTables9.xml, data/XML/HARTCommonTables1033.xml  (one content)
  services/PandevTables/BuiltInTablesData.cpp                       (the built-in copy)

  python3 services/PandevTables/tools/make_tables.py           write the files
  python3 services/PandevTables/tools/make_tables.py --check   exit 1 when a committed
                                                               file differs from the CSVs
"""
import csv
import pathlib
import sys

TOOLS = pathlib.Path(__file__).resolve().parent
REFERENCE = TOOLS / "reference"
LIBRARY = TOOLS.parent
REPO = LIBRARY.parent.parent
XML_FOLDER = REPO / "data" / "XML"
# Both English ids: the core sets the resource server to 9, hosts speak Windows ids such as 1033.
LANGUAGE_IDS = (9, 1033)
BUILT_IN_SOURCE = LIBRARY / "BuiltInTablesData.cpp"
NAMESPACE = "x-schema:HARTCommonTablesSchema.xml"

# Tables read straight from table-<n>.csv, in the order they appear in the file.
PLAIN_TABLES = [
    (2, "Engineering Unit Codes"),
    (3, "Transfer Function Codes"),
    (4, "Material Codes"),
    (6, "Alarm Selection Codes"),
    (7, "Write Protect Codes"),
    (8, "Manufacturer Identification Codes"),
    (9, "Burst Mode Control Codes"),
    (10, "Physical Signaling Codes"),
    (11, "Flag Assignments"),
    (14, "Operating Mode Codes"),
    (15, "Analog Output Numbering Codes"),
    (16, "Loop Current Mode Codes"),
    (17, "Extended Device Status Codes"),
    (18, "Lock Device Codes"),
    (19, "Write Device Variable Codes"),
    (20, "Device Variable Family Codes"),
    (21, "Device Variable Classification Codes"),
    (22, "Trim Point Codes"),
    (23, "Capture Mode Codes"),
    (24, "Physical Layer Type Codes"),
    (25, "Lock Device Status"),
    (42, "Real-Time Clock Flags"),
    (51, "Wireless Operation Mode"),
    (52, "Join Process Status"),
    (54, "SI Units Control Codes"),
    (57, "Device Profile Codes"),
    (58, "Device Power Status"),
]

# The device-variable code names and the two parts of a device variable's status, read from
# table-<n>.csv after the plain tables, in this order.
STATUS_TABLES = [
    (34, "Device Variable Code Description"),
    (996, "Process Data Status"),
    (997, "Limit Status"),
]

# Unit tables by quantity: table number, title, the classification names (table 2 "quantity").
QUANTITY_TABLES = [
    (964, "Temperature Unit Codes", ["Temperature"]),
    (965, "Pressure Unit Codes", ["Pressure"]),
    (966, "Volumetric Flow Unit Codes", ["Volumetric Flow"]),
    (967, "Velocity Unit Codes", ["Velocity"]),
    (968, "Volume Unit Codes", ["Volume"]),
    (969, "Length Unit Codes", ["Length"]),
    (970, "Time Unit Codes", ["Time"]),
    (971, "Mass Unit Codes", ["Mass"]),
    (972, "Mass Flow Unit Codes", ["Mass Flow"]),
    (973, "Mass per Volume Unit Codes", ["Mass per Volume"]),
    (974, "Viscosity Unit Codes", ["Viscosity"]),
    (975, "Angular Velocity Unit Codes", ["Angular Velocity"]),
    (977, "Energy (Work) Unit Codes", ["Energy (Work)"]),
    (978, "Force Unit Codes", ["Force"]),
    (979, "Power Unit Codes", ["Power"]),
    (980, "Frequency Unit Codes", ["Frequency"]),
    (981, "Analytical Unit Codes", ["Analytical"]),
    (982, "Capacitance Unit Codes", ["Capacitance"]),
    (983, "EMF Unit Codes", ["EMF"]),
    (984, "Current Unit Codes", ["Current"]),
    (985, "Resistance Unit Codes", ["Resistance"]),
    (986, "Angle Unit Codes", ["Angle"]),
    (987, "Conductance Unit Codes", ["Conductance"]),
    (988, "Volume per Volume Unit Codes", ["Volume per Volume"]),
    (989, "Volume per Mass Unit Codes", ["Volume per Mass"]),
    (990, "Concentration Unit Codes", ["Concentration"]),
    # Older tables group 117-119 as radial velocity; newer ones call it angular velocity.
    (999, "Radial Velocity Unit Codes", ["Angular Velocity"]),
]


def read_csv(number):
    with open(REFERENCE / f"table-{number}.csv", encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def unit_text(row):
    # Engineering tools show the short symbol beside a value; the long name where none exists.
    return row["symbol"] or row["name"]


def build_tables():
    """Returns [(number, title, [(code, text), ...])] in file order."""
    units = read_csv(2)
    tables = []
    for number, title in PLAIN_TABLES:
        if number == 2:
            # Expansion codes 170-219 repeat once per classification; the flat unit table
            # keeps each code once (its first meaning) so that a code has one text and one
            # position. The per-quantity tables below carry the other meanings.
            seen = set()
            rows = []
            for r in units:
                code = int(r["code"])
                if code not in seen:
                    seen.add(code)
                    rows.append((code, unit_text(r)))
        else:
            rows = [(int(r["code"]), r["name"]) for r in read_csv(number)]
        tables.append((number, title, rows))
    for number, title in STATUS_TABLES:
        tables.append((number, title, [(int(r["code"]), r["name"]) for r in read_csv(number)]))
    for number, title, quantities in QUANTITY_TABLES:
        rows = [(int(r["code"]), unit_text(r)) for r in units if r["quantity"] in quantities]
        if not rows:
            raise SystemExit(f"no units for table {number}")
        tables.append((number, title, rows))
    for number, _, rows in tables:
        for code, text in rows:
            if not -2**31 <= code < 2**31 or not text:
                raise SystemExit(f"bad row {code!r} {text!r} in table {number}")
    return tables


def xml_attr(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def render_xml(tables):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Generated by services/PandevTables/tools/make_tables.py; edit the CSVs there. -->",
           f'<HARTCommonTables xmlns="{NAMESPACE}">']
    for number, title, rows in tables:
        if not rows:
            out.append(f'  <Table ID="{number}" Name="{xml_attr(title)}"/>')
            continue
        out.append(f'  <Table ID="{number}" Name="{xml_attr(title)}">')
        for code, text in rows:
            out.append(f'    <Entry ID="{code}" Name="{xml_attr(text)}"/>')
        out.append("  </Table>")
    out.append("</HARTCommonTables>")
    return "\n".join(out) + "\n"


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render_cpp(tables):
    out = ["// Generated by tools/make_tables.py from tools/reference; do not edit.",
           '#include "PandevTables/BuiltInTablesData.h"',
           "",
           "namespace PandevTables {",
           "namespace {",
           "",
           "constexpr BuiltInRow kRows[] = {"]
    spans = []
    first = 0
    for number, _, rows in tables:
        spans.append((number, first, len(rows)))
        first += len(rows)
        for code, text in rows:
            out.append(f"    {{{code}, {cpp_string(text)}}},")
    out += ["};",
            "",
            "constexpr BuiltInTable kTables[] = {"]
    for number, start, count in spans:
        out.append(f"    {{{number}, {start}, {count}}},")
    out += ["};",
            "",
            "}  // namespace",
            "",
            "std::span<const BuiltInRow> builtInRows() { return kRows; }",
            "std::span<const BuiltInTable> builtInTables() { return kTables; }",
            "",
            "}  // namespace PandevTables",
            ""]
    return "\n".join(out)


def outputs():
    tables = build_tables()
    xml = render_xml(tables)
    files = {XML_FOLDER / f"HARTCommonTables{lang}.xml": xml for lang in LANGUAGE_IDS}
    files[BUILT_IN_SOURCE] = render_cpp(tables)
    return files


def main(argv):
    files = outputs()
    if "--check" in argv:
        stale = [p for p, text in files.items()
                 if not p.exists() or p.read_text(encoding="utf-8") != text]
        for p in stale:
            print(f"{p.relative_to(REPO)} differs from the reference CSVs; run {sys.argv[0]}")
        return 1 if stale else 0
    for path, text in files.items():
        path.write_text(text, encoding="utf-8", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
