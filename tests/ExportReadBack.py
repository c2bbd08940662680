#!/usr/bin/env python3
"""Reads the grid's export files back with real readers and compares their cells.

Usage: ExportReadBack.py FOLDER

FOLDER holds the files and expected.json: {"file name": {"format": "text" | "html" |
"xml" | "xls", "sheets": [[[cell, ...], ...], ...]}}. Text files are read with the csv
module (TAB-separated, quoted), HTML with html.parser, the Excel XML spreadsheet with
xml.etree and LibreOffice, the .xls workbook with xlrd and LibreOffice (one headless
conversion of all of them to CSV, one file a sheet). Prints what differs; exits 1
when anything does.
"""

import csv
import glob
import html.parser
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import xlrd

SPREADSHEET = "{urn:schemas-microsoft-com:office:spreadsheet}"


def read_text(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return [list(csv.reader(f, delimiter="\t", quotechar='"', doublequote=True, strict=True))]


class TableParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(path):
    parser = TableParser()
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if '<meta charset="utf-8">' not in text:
        raise ValueError("no charset declared")
    parser.feed(text)
    parser.close()
    return [parser.rows]


def read_xml(path):
    sheets = []
    for sheet in ElementTree.parse(path).getroot().iter(SPREADSHEET + "Worksheet"):
        rows = []
        for row in sheet.iter(SPREADSHEET + "Row"):
            cells = []
            for cell in row.iter(SPREADSHEET + "Cell"):
                data = cell.find(SPREADSHEET + "Data")
                cells.append("" if data is None else (data.text or ""))
            rows.append(cells)
        sheets.append(rows)
    return sheets


def read_xls(path):
    book = xlrd.open_workbook(path)
    sheets = []
    for sheet in book.sheets():
        rows = []
        for r in range(sheet.nrows):
            cells = []
            for value, kind in zip(sheet.row_values(r), sheet.row_types(r)):
                if kind not in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    raise ValueError("a cell that is not text at row %d" % r)
                cells.append(value)
            rows.append(cells)
        sheets.append(rows)
    return sheets


def convert_with_libreoffice(folder, names):
    """Converts the files to CSV, all sheets, in one run of LibreOffice."""
    out = os.path.join(folder, "libreoffice-csv")
    profile = os.path.join(folder, "libreoffice-profile")
    csv_filter = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
    subprocess.run(["soffice", "--headless", "--norestore",
                    "-env:UserInstallation=file://" + profile,
                    "--convert-to", csv_filter, "--outdir", out]
                   + [os.path.join(folder, name) for name in names],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return out


def read_libreoffice_csv(out, name):
    base = os.path.splitext(name)[0]
    files = glob.glob(os.path.join(out, glob.escape(base) + "-Sheet*.csv"))
    files.sort(key=lambda f: int(f.rsplit("-Sheet", 1)[1][:-4]))
    sheets = []
    for path in files:
        with open(path, encoding="utf-8", newline="") as f:
            sheets.append(list(csv.reader(f)))
    return sheets


def normalized(sheets):
    """Without the empty cells at the ends of rows and the empty rows at the end of a
    sheet, which readers report differently."""
    result = []
    for rows in sheets:
        rows = [list(row) for row in rows]
        for row in rows:
            while row and row[-1] == "":
                row.pop()
        while rows and not rows[-1]:
            rows.pop()
        result.append(rows)
    return result


def differences(expected, actual):
    expected, actual = normalized(expected), normalized(actual)
    if len(expected) != len(actual):
        return ["%d sheets instead of %d" % (len(actual), len(expected))]
    found = []
    for s, (want, got) in enumerate(zip(expected, actual)):
        if len(want) != len(got):
            found.append("sheet %d: %d rows instead of %d" % (s + 1, len(got), len(want)))
        for r, (want_row, got_row) in enumerate(zip(want, got)):
            if want_row != got_row:
                found.append("sheet %d row %d: %r instead of %r"
                             % (s + 1, r + 1, [c[:80] for c in got_row], [c[:80] for c in want_row]))
            if len(found) > 5:
                return found
    return found


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "expected.json"), encoding="utf-8") as f:
        expected = json.load(f)
    readers = {"text": [("csv", read_text)], "html": [("html.parser", read_html)],
               "xml": [("xml.etree", read_xml)], "xls": [("xlrd", read_xls)]}
    spreadsheets = [name for name, e in sorted(expected.items()) if e["format"] in ("xml", "xls")]
    out = convert_with_libreoffice(folder, spreadsheets)
    failed = False
    readings = 0
    for name, e in sorted(expected.items()):
        chosen = list(readers[e["format"]])
        if name in spreadsheets:
            chosen.append(("LibreOffice", lambda path, name=name: read_libreoffice_csv(out, name)))
        for reader, read in chosen:
            readings += 1
            try:
                found = differences(e["sheets"], read(os.path.join(folder, name)))
            except Exception as error:  # a reader that gives up is a failure to report
                found = ["cannot be read: %s" % error]
            for line in found:
                failed = True
                print("%s read by %s: %s" % (name, reader, line))
    print("%d files, %d readings" % (len(expected), readings))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
