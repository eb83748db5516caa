#!/usr/bin/env python3
"""Prints deb-src lines for the Debian archive this machine's apt already uses.

Reads /etc/apt/sources.list and /etc/apt/sources.list.d/ (one-line and deb822
forms) and keeps the "deb" entries whose suite is this release's codename or
one of its updates (bookworm, bookworm-updates, bookworm-security), so that
other vendors' repositories are left out. Nothing is written anywhere.
"""
import glob
import os


def codename():
    with open("/etc/os-release") as f:
        for line in f:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    return ""


def one_line_entries(path):
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line.startswith("deb "):
                continue
            words = line.split()[1:]
            if words and words[0].startswith("["):  # options
                while words and not words[0].endswith("]"):
                    words.pop(0)
                words.pop(0)
            if len(words) >= 3:
                yield words[0], words[1], words[2:]


def deb822_entries(path):
    with open(path) as f:
        stanzas = f.read().split("\n\n")
    for stanza in stanzas:
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            name, value = line.split(":", 1)
            fields[name.strip().lower()] = value.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"])[0] == "no":
            continue
        for uri in fields.get("uris", []):
            for suite in fields.get("suites", []):
                yield uri, suite, fields.get("components", ["main"])


def main():
    release = codename()
    seen = set()
    files = ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*"))
    for path in files:
        if not os.path.isfile(path):
            continue
        entries = deb822_entries(path) if path.endswith(".sources") else one_line_entries(path)
        for uri, suite, components in entries:
            if not release or not (suite == release or suite.startswith(release + "-")):
                continue
            line = "deb-src %s %s %s" % (uri, suite, " ".join(components))
            if line not in seen:
                seen.add(line)
                print(line)


if __name__ == "__main__":
    main()
