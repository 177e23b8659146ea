#!/usr/bin/python3
"""The web edition in headless Chromium, as a person uses it: served from a local server, the four
examples chosen, a damaged scenario and a cut map dropped, and a folder chosen; the lines,
warnings, reasons and summaries on the page; the zip downloaded and its documents compared with
the native tool's; and no request going anywhere but to the page's own files.

Usage: browser_test.py DIST_WEB YORL_CONVERT FIXTURES SOURCE_DIR [SCREENSHOT_DIR]
(SCREENSHOT_DIR: where to write the screenshots of the page after the examples, at laptop and
phone width.)"""

import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import zipfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.by import By

DIST, TOOL, FIXTURES, SOURCE = (os.path.abspath(p) for p in sys.argv[1:5])
SHOTS = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
EXAMPLES = ["conquest.kos", "continent.map", "invasion.scn", "island.kol"]

failures = 0


def check(what, test):
    global failures
    try:
        test()
        print("ok   " + what, flush=True)
    except Exception:  # every failure is reported, and the next check still runs
        failures += 1
        print("FAIL " + what + "\n" + traceback.format_exc(), flush=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}
    requested = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        QuietHandler.requested.append(self.path)
        super().do_GET()


def native_documents(sources, work):
    """The documents the native tool writes for the sources (copied into a folder of its own),
    by file name."""
    folder = os.path.join(work, "native")
    os.makedirs(folder)
    for source in sources:
        shutil.copy(source, folder)
    names = [os.path.join(folder, os.path.basename(s)) for s in sources]
    run = subprocess.run([TOOL, "-j", "1"] + names, capture_output=True)
    documents = {}
    for name in os.listdir(folder):
        if "_YORL" in name:
            with open(os.path.join(folder, name), "rb") as f:
                documents[name] = f.read()
    return documents, run.stderr.decode("latin-1")


def wait_until(driver, condition, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if driver.execute_script(condition):
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + condition)


def wait_done(driver):
    wait_until(driver, "return document.body.dataset.state === 'done'")


def start_batch(driver):
    driver.execute_script("delete document.body.dataset.state")


def lines(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#lines > li')].map(li => ({"
        " kind: li.dataset.kind, line: li.querySelector('.line').textContent,"
        " warnings: [...li.querySelectorAll('.warnings pre')].map(p => p.textContent),"
        " title: (li.querySelector('.warning-list summary') || {}).textContent || ''}))")


def wait_for_download(folder, name, seconds=30):
    path = os.path.join(folder, name)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            return path
        time.sleep(0.05)
    raise AssertionError(name + " was not downloaded; the folder holds " + str(os.listdir(folder)))


def main():
    work = tempfile.mkdtemp(prefix="yorl-web-browser-")
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=DIST))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    origin = "http://127.0.0.1:%d" % server.server_address[1]
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1280,1000", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-default-apps", "--disable-sync"]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = ChromeService(executable_path="/usr/bin/chromedriver")
    driver = webdriver.Chrome(options=options, service=service)
    try:
        driver.execute_cdp_cmd("Page.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
        examples = [os.path.join(SOURCE, "examples", name) for name in EXAMPLES]

        def loads_within_a_second():
            # The page as a running browser loads it afresh: the browser's own start (its first
            # page starts its renderer) is not the page's, and nothing comes from the cache.
            driver.get(origin + "/index.html")
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            driver.get(origin + "/index.html")
            wait_until(driver, "const d = document.getElementById('drop');"
                       " return d && d.offsetHeight > 0", 5)
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
            # From the request of the page to its drop zone usable (its scripts run and the
            # handlers in place), by the browser's own clock.
            ms = driver.execute_script(
                "return performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd")
            assert 0 < ms < 1000, "the drop zone was usable after %.0f ms" % ms
        check("the page shows its drop zone within a second", loads_within_a_second)

        def examples_converted():
            start_batch(driver)
            driver.find_element(By.ID, "choose-files").send_keys("\n".join(examples))
            wait_done(driver)
            got = lines(driver)
            assert [g["line"] for g in got] == [n + ": converted" for n in EXAMPLES], got
            summary = driver.find_element(By.ID, "summary").text
            assert summary == "4 converted, 0 converted with warnings repaired, 0 failed, " \
                "0 skipped", summary
            pictures = driver.execute_script(
                "return document.querySelectorAll('#lines canvas').length")
            assert pictures == 4, pictures
        check("the four examples chosen: a line each and the summary", examples_converted)

        if SHOTS:
            def screenshots():
                os.makedirs(SHOTS, exist_ok=True)
                height = driver.execute_script("return document.body.scrollHeight")
                driver.set_window_size(1280, height + 200)
                driver.save_screenshot(os.path.join(SHOTS, "web-edition.png"))
                driver.set_window_size(390, 1600)
                width = driver.execute_script("return document.documentElement.scrollWidth")
                assert width <= 390, "the page is %d px wide at phone width" % width
                driver.save_screenshot(os.path.join(SHOTS, "web-edition-phone.png"))
                driver.set_window_size(1280, 1000)
            check("screenshots at laptop and phone width; nothing wider than a phone", screenshots)

        def zip_holds_the_tools_documents():
            expected, _ = native_documents(examples, os.path.join(work, "examples"))
            driver.find_element(By.ID, "download-all").click()
            path = wait_for_download(downloads, "yorl-documents.zip")
            with zipfile.ZipFile(path) as z:
                got = {name: z.read(name) for name in z.namelist()}
            assert sorted(got) == sorted(expected), (sorted(got), sorted(expected))
            for name in expected:
                assert got[name] == expected[name], name + " differs from the tool's"
        check("Download all (.zip): the documents the tool writes, by the tool's names",
              zip_holds_the_tools_documents)

        def damaged_and_failed_dropped():
            damaged = os.path.join(FIXTURES, "damaged.scn")
            cut = os.path.join(FIXTURES, "short.kol")
            _, stderr = native_documents([damaged, cut], os.path.join(work, "dropped"))
            reason = [l for l in stderr.splitlines() if "short.kol: " in l][-1].split("short.kol: ", 1)[1]
            count = int([l for l in stderr.splitlines()
                         if l.endswith(" consistency warnings")][0].split(": ")[-1].split()[0])
            printed = stderr.split("yorl-convert: ")[0]  # the warnings, before the tool's lines
            # A drop of the two files, as the browser delivers it.
            driver.execute_script(
                "const i = document.createElement('input'); i.type = 'file'; i.multiple = true;"
                " i.id = 'test-drop'; document.body.append(i)")
            driver.find_element(By.ID, "test-drop").send_keys(damaged + "\n" + cut)
            start_batch(driver)
            driver.execute_script(
                "const t = new DataTransfer();"
                " for (const f of document.getElementById('test-drop').files) t.items.add(f);"
                " document.getElementById('drop').dispatchEvent("
                "   new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true}));"
                " document.getElementById('test-drop').remove()")
            wait_done(driver)
            got = lines(driver)
            assert got[0]["line"] == "damaged.scn: converted, %d warnings repaired" % count, got
            assert got[0]["kind"] == "warned"
            assert got[0]["title"] == "%d consistency warnings" % count, got[0]["title"]
            assert len(got[0]["warnings"]) == count
            assert "".join(w + "\n" for w in got[0]["warnings"]) == printed
            assert got[1] == {"kind": "failed", "line": "short.kol: " + reason, "warnings": [],
                              "title": ""}, got[1]
            summary = driver.find_element(By.ID, "summary").text
            assert summary == "0 converted, 1 converted with warnings repaired, 1 failed, " \
                "0 skipped", summary
        check("a damaged scenario and a cut map dropped: the warnings with their count, and "
              "the failure's reason", damaged_and_failed_dropped)

        def folder_chosen():
            folder = os.path.join(work, "campaign")
            os.makedirs(os.path.join(folder, "north"))
            shutil.copy(examples[3], folder)
            shutil.copy(examples[0], os.path.join(folder, "north"))
            with open(os.path.join(folder, "notes.txt"), "w") as f:
                f.write("not a map\n")
            start_batch(driver)
            driver.find_element(By.ID, "choose-folder").send_keys(folder)
            wait_done(driver)
            got = [g["line"] for g in lines(driver)]
            assert got == ["campaign/island.kol: converted",
                           "campaign/north/conquest.kos: converted",
                           "campaign/notes.txt: skipped, not a kol, kos, map or scn file"] \
                or got == ["campaign/island.kol: converted",
                           "campaign/north/conquest.kos: converted"], got
            assert driver.find_element(By.ID, "caption").text == "campaign"
            driver.find_element(By.ID, "download-all").click()
            path = wait_for_download(downloads, "campaign.zip")
            with zipfile.ZipFile(path) as z:
                names = sorted(z.namelist())
                assert names == ["campaign/island_YORL", "campaign/north/conquest_YORL_SCN"], names
                expected, _ = native_documents(examples, os.path.join(work, "folder"))
                assert z.read("campaign/island_YORL") == expected["island_YORL"]
                assert z.read("campaign/north/conquest_YORL_SCN") == expected["conquest_YORL_SCN"]
        check("a folder chosen: its files with their subfolder's, the zip named after it",
              folder_chosen)

        def large_sparse_maps_and_stop():
            folder = os.path.join(work, "sparse")
            os.makedirs(folder)
            for name in ["a.kol", "b.kol", "c.kol"]:  # one 1 GB file of holes, three names
                os.link(os.path.join(FIXTURES, "sparse.kol"), os.path.join(folder, name))
            start_batch(driver)
            driver.find_element(By.ID, "choose-folder").send_keys(folder)
            wait_until(driver, "return document.getElementById('progress-text').textContent"
                       ".startsWith('Converting file 1 of 3: sparse/a.kol')", 30)
            driver.find_element(By.ID, "stop").click()
            wait_done(driver)
            got = [g["line"] for g in lines(driver)]
            assert got[0] == "sparse/a.kol: converted", got
            print("     (the first 1 GB map: %s ms)" % driver.execute_script(
                "return document.querySelector('#lines > li').dataset.readyMs"))
            assert len(got) < 3, got
            summary = driver.find_element(By.ID, "summary").text
            assert summary.endswith(" not converted (stopped)"), summary
            memory = int(driver.execute_script("return document.body.dataset.memory"))
            assert memory < 64 * 1024 * 1024, "module memory %d bytes" % memory
        check("1 GB maps read a slice at a time in under 64 MB of module memory; Stop after the "
              "file being converted", large_sparse_maps_and_stop)

        def only_the_pages_own_requests():
            urls = []
            for entry in driver.get_log("performance"):
                message = json.loads(entry["message"])["message"]
                if message["method"] == "Network.requestWillBeSent":
                    urls.append(message["params"]["request"]["url"])
            assert urls, "no requests were seen"
            foreign = [u for u in urls if not (u.startswith(origin + "/") or
                                               u.startswith("blob:" + origin + "/") or
                                               u.startswith("data:"))]
            assert not foreign, foreign
            files = set(os.listdir(DIST))
            assert all(p.lstrip("/").split("?")[0] in files for p in QuietHandler.requested), \
                QuietHandler.requested
            assert "/yorl-web.wasm" in QuietHandler.requested
        check("no request but the page's own files", only_the_pages_own_requests)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print("all passed" if failures == 0 else "%d failed" % failures)
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
