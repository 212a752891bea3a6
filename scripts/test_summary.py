#!/usr/bin/env python3
"""Names what a test run skipped and why, in one line, from ctest's JUnit
file: GoogleTest's skipped tests (their GTEST_SKIP reason) and the skipped
cases inside the Python suites (unittest's "skipped 'reason'").

Usage: test_summary.py ctest-results.xml
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

# GoogleTest prints "file:line: Skipped", then the reason, then "[  SKIPPED ]".
GTEST_REASON = re.compile(r": Skipped\n(.*?)\n\[  SKIPPED \]", re.S)
# unittest -v prints "test_name (module.Class.test_name) ... skipped 'reason'".
UNITTEST_SKIP = re.compile(r"^(\w+) \(([\w.]+)\) \.\.\. skipped '(.*)'$", re.M)


def skipped(junit_text):
    """(name, reason) of every skipped test or case, in the file's order, and
    the number of tests run."""
    root = ElementTree.fromstring(junit_text)
    found = []
    cases = root.iter("testcase")
    count = 0
    for case in cases:
        count += 1
        name = case.get("name", "?")
        output = case.findtext("system-out") or ""
        if case.find("skipped") is not None:
            match = GTEST_REASON.search(output)
            reason = " ".join(match.group(1).split()) if match else "no reason given"
            found.append((name, reason))
            continue
        for test, where, reason in UNITTEST_SKIP.findall(output):
            found.append(("%s %s" % (name, test), reason))
    return found, count


def summary(junit_text):
    found, count = skipped(junit_text)
    if not found:
        return "Skipped: nothing of %d tests." % count
    # The same reason once, with every test it holds for.
    by_reason = {}
    for name, reason in found:
        by_reason.setdefault(reason, []).append(name)
    parts = ["%s (%s)" % (", ".join(names), reason) for reason, names in by_reason.items()]
    return "Skipped %d of %d: %s" % (len(found), count, "; ".join(parts))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
            text = f.read()
        print(summary(text))
    except (OSError, ElementTree.ParseError) as error:
        print("Skipped: unknown, the test results could not be read (%s)" % error)
    return 0


if __name__ == "__main__":
    sys.exit(main())
