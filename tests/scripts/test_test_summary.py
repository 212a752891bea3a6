"""The line `make test` ends with: what was skipped, and why."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scripts"))
import test_summary  # noqa: E402

RESULTS = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4">
  <testcase name="LanBrowser.FindsServers" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>[ RUN      ] LanBrowser.FindsServers
/src/tests/setup/browser_test.cpp:90: Skipped
needs root for network
namespaces
[  SKIPPED ] LanBrowser.FindsServers (0 ms)
</system-out>
  </testcase>
  <testcase name="LanBrowser.Refresh" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>/src/b.cpp:3: Skipped
needs root for network namespaces
[  SKIPPED ] LanBrowser.Refresh (0 ms)
</system-out>
  </testcase>
  <testcase name="Plain.Passes" status="run"><system-out>[  PASSED  ] 1 test.</system-out></testcase>
  <testcase name="e2e_test_speech" status="run">
    <system-out>test_reads (test_speech.SpeechTest.test_reads) ... ok
test_orca (test_speech.SpeechTest.test_orca) ... skipped 'no at-spi bus here'
</system-out>
  </testcase>
</testsuite>
"""


class SummaryTest(unittest.TestCase):
    def test_names_each_skip_with_its_reason_once(self):
        self.assertEqual(
            test_summary.summary(RESULTS),
            "Skipped 3 of 4: LanBrowser.FindsServers, LanBrowser.Refresh (needs root for network "
            "namespaces); e2e_test_speech test_orca (no at-spi bus here)")

    def test_says_so_when_nothing_was_skipped(self):
        self.assertEqual(
            test_summary.summary('<testsuite><testcase name="a" status="run"/></testsuite>'),
            "Skipped: nothing of 1 tests.")


if __name__ == "__main__":
    unittest.main()
