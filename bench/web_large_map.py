#!/usr/bin/python3
"""The web edition's speed on the large KOLT map (4000 x 4000 squares) of the benchmarks: in
headless Chromium, from the chosen file to its line shown with its map's picture (the document
ready to download, the picture drawn), against the native yorl-convert converting the same file
with its picture (--picture) as a whole program. The best of a few rounds each; the verdict holds
the web edition to at most 3 times the native time.

Usage: bench/web_large_map.py DIST_WEB YORL_CONVERT LARGE_KOL [ROUNDS]
(scripts/build-web makes DIST_WEB; build/release/tests/web/make_web_fixtures DIR --large writes
the map as DIR/large.kol.)"""

import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.by import By

LIMIT = 3.0


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def native_seconds(tool, source, rounds):
    work = tempfile.mkdtemp(prefix="yorl-bench-native-")
    try:
        copy = os.path.join(work, os.path.basename(source))
        shutil.copy(source, copy)
        best = float("inf")
        for _ in range(rounds):
            started = time.monotonic()
            subprocess.run([tool, "-q", "--picture", copy], check=True)
            best = min(best, time.monotonic() - started)
        return best
    finally:
        shutil.rmtree(work, ignore_errors=True)


def web_seconds(dist, source, rounds):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=dist))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1280,1000"]:
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options,
                              service=ChromeService(executable_path="/usr/bin/chromedriver"))
    try:
        best = float("inf")
        ready = float("inf")
        for _ in range(rounds):
            driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
            # The module loaded first, as it is long before a person has picked a file.
            end = time.monotonic() + 30
            while not driver.execute_script("return typeof ready !== 'undefined' && ready"):
                if time.monotonic() > end:
                    raise RuntimeError("the converter did not load")
                time.sleep(0.05)
            driver.find_element(By.ID, "choose-files").send_keys(source)
            end = time.monotonic() + 300
            while True:
                ms = driver.execute_script(
                    "const li = document.querySelector('#lines > li');"
                    " return li ? [li.dataset.kind, Number(li.dataset.readyMs),"
                    "              Number(li.dataset.shownMs)] : null")
                if ms:
                    break
                if time.monotonic() > end:
                    raise RuntimeError("the conversion did not finish")
                time.sleep(0.02)
            if ms[0] != "converted":
                raise RuntimeError("the map did not convert: " + ms[0])
            best = min(best, ms[2] / 1000.0)
            ready = min(ready, ms[1] / 1000.0)
        return best, ready
    finally:
        driver.quit()
        server.shutdown()


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    dist, tool, source = (os.path.abspath(p) for p in sys.argv[1:4])
    rounds = int(sys.argv[4]) if len(sys.argv) == 5 else 3
    native = native_seconds(tool, source, rounds)
    web, ready = web_seconds(dist, source, rounds)
    ratio = web / native
    print("large KOLT map (4000 x 4000), best of %d:" % rounds)
    print("  native yorl-convert --picture  %6.2f s" % native)
    print("  web edition (Chromium), its line shown with its picture %5.2f s  = %.1f x native "
          "(limit %.0f x): %s" % (web, ratio, LIMIT, "ok" if ratio <= LIMIT else "TOO SLOW"))
    print("  (its document ready to download: %.2f s)" % ready)
    return 0 if ratio <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
