#!/usr/bin/python3
"""The web edition in headless Chromium, as a person uses it: served from a local server, the four
examples chosen, a damaged scenario and a cut map dropped, and a folder chosen and its zip
downloaded by keyboard alone; the lines, warnings, reasons and summaries on the page; the zip's
documents compared with the native tool's; files of one name from two folders; the page checked
by axe-core (before and after a conversion) and at phone width on a touch screen; a page that
cannot start saying why; no request going anywhere but to the page's own files; and, with the
server stopped, the page loading and converting again, installable as an app.

Usage: browser_test.py DIST_WEB YORL_CONVERT FIXTURES SOURCE_DIR [SCREENSHOT_DIR]
(SCREENSHOT_DIR: where to write the screenshots of the page after the examples, at laptop and
phone width.)"""

import functools
import http.server
import io
import json
import os
import re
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
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}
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


def cdp_events(driver, method):
    """The CDP events of that method logged since the last call (others are dropped)."""
    events = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == method:
            events.append(message["params"])
    return events


def press(driver, key):
    """A key pressed and released on the focused element, as the keyboard sends it."""
    codes = {"Tab": ("Tab", 9), "Enter": ("Enter", 13), " ": ("Space", 32)}
    code, number = codes[key]
    for kind in ("rawKeyDown", "char", "keyUp") if key in ("Enter", " ") else ("rawKeyDown",
                                                                               "keyUp"):
        params = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": number}
        if kind == "char":
            params["text"] = "\r" if key == "Enter" else " "
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", params)


def tab_to(driver, element_id, most=30):
    """Presses Tab until the element has the focus; the number of presses."""
    for count in range(1, most + 1):
        press(driver, "Tab")
        if driver.execute_script("return document.activeElement.id") == element_id:
            return count
    raise AssertionError("%s never took the focus in %d presses of Tab" % (element_id, most))


def axe_violations(driver):
    """The serious and critical violations axe-core finds on the page."""
    with open(os.path.join(SOURCE, "web", "node_modules", "axe-core", "axe.min.js")) as f:
        driver.execute_script(f.read())
    driver.set_script_timeout(60)
    result = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        " axe.run(document, {resultTypes: ['violations']})"
        "  .then((r) => done(r.violations.map((v) => ({id: v.id, impact: v.impact,"
        "    nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 5)}))),"
        "        (e) => done([{id: 'axe failed: ' + e, impact: 'critical', nodes: []}]))")
    return [v for v in result if v["impact"] in ("serious", "critical")]


def wait_ready(driver):
    wait_until(driver, "return typeof ready !== 'undefined' && ready", 30)


def wait_for_download(folder, name, seconds=30):
    path = os.path.join(folder, name)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            return path
        time.sleep(0.05)
    raise AssertionError(name + " was not downloaded; the folder holds " + str(os.listdir(folder)))


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that drops a connection it no longer needs (a reload, the service worker's
        # fetches) is no failure of the page.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve(directory):
    server = QuietServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d" % server.server_address[1]


def main():
    work = tempfile.mkdtemp(prefix="yorl-web-browser-")
    server, origin = serve(DIST)
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1366,768", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-default-apps", "--disable-sync"]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = ChromeService(executable_path="/usr/bin/chromedriver")
    driver = webdriver.Chrome(options=options, service=service)
    broken = []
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

        def no_serious_violation_on_the_fresh_page():
            wait_ready(driver)
            found = axe_violations(driver)
            assert not found, found
        check("axe-core: no serious or critical violation on the page as it opens",
              no_serious_violation_on_the_fresh_page)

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
            # Each map and each button named for its file; each legend only what its map holds.
            names = driver.execute_script(
                "return [...document.querySelectorAll('#lines canvas, #lines button')]"
                ".map((e) => e.getAttribute('aria-label'))")
            assert "Download picture of island.kol (PNG)" in names, names
            assert len(set(names)) == len(names), names
            maps = driver.execute_script(
                "return [...document.querySelectorAll('#lines canvas')]"
                ".map((e) => e.getAttribute('role') + ': ' + e.getAttribute('aria-label'))")
            assert maps[3].startswith("img: Map of island.kol"), maps
            legends = driver.execute_script(
                "return [...document.querySelectorAll('.legend')].map((l) => l.children.length)")
            assert all(0 < n < 21 for n in legends), legends
        check("the four examples chosen: a line each, the summary, maps and buttons named for "
              "their files", examples_converted)

        def pictures_downloaded_at_the_tools_size():
            # The tool's pictures beside its documents, and their sides.
            folder = os.path.join(work, "pictures")
            os.makedirs(folder)
            for source in examples:
                shutil.copy(source, folder)
            subprocess.run([TOOL, "-q", "--picture"] + [os.path.join(folder, os.path.basename(s))
                                                        for s in examples], check=True)
            sides = lambda data: (int.from_bytes(data[16:20], "big"),
                                  int.from_bytes(data[20:24], "big"))
            canvases = driver.execute_script(
                "return [...document.querySelectorAll('#lines canvas')]"
                ".map((c) => [c.width, c.height])")
            buttons = driver.find_elements(By.CSS_SELECTOR, "#lines .picture button")
            for name, button, canvas in zip(["conquest_YORL_SCN", "continent_YORL",
                                             "invasion_YORL_SCN", "island_YORL"], buttons,
                                            canvases):
                button.click()
                path = wait_for_download(downloads, name + ".png")
                with open(path, "rb") as f:
                    got = sides(f.read())
                with open(os.path.join(folder, name + ".png"), "rb") as f:
                    expected = sides(f.read())
                assert got == expected, (name, got, expected)
                assert canvas[0] <= got[0] and canvas[1] <= got[1], (name, canvas, got)
                os.remove(path)
        check("each map shown at the size it is shown, its picture downloaded at the tool's size",
              pictures_downloaded_at_the_tools_size)

        def no_serious_violation_after_a_conversion():
            found = axe_violations(driver)
            assert not found, found
        check("axe-core: no serious or critical violation after a conversion",
              no_serious_violation_after_a_conversion)

        if SHOTS:
            def laptop_screenshot():
                os.makedirs(SHOTS, exist_ok=True)
                height = driver.execute_script("return document.body.scrollHeight")
                driver.set_window_size(1366, height + 200)
                driver.save_screenshot(os.path.join(SHOTS, "web-edition.png"))
                driver.set_window_size(1366, 768)
            check("a screenshot at laptop width", laptop_screenshot)

        def zip_holds_the_tools_documents():
            expected, _ = native_documents(examples, os.path.join(work, "examples"))
            driver.find_element(By.ID, "download-all").click()
            path = wait_for_download(downloads, "yorl-documents.zip")
            with zipfile.ZipFile(path) as z:
                got = {name: z.read(name) for name in z.namelist()}
            assert sorted(got) == sorted(expected), (sorted(got), sorted(expected))
            for name in expected:
                assert got[name] == expected[name], name + " differs from the tool's"
            os.remove(path)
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

        def mask_said_once():
            start_batch(driver)
            driver.find_element(By.ID, "choose-files").send_keys(
                os.path.join(FIXTURES, "masked.map"))
            wait_done(driver)
            note = "scramble mask 0x17, found from the check values"
            got = lines(driver)
            assert got[0]["line"] == "masked.map: converted; " + note, got
            text = driver.execute_script("return document.querySelector('#lines > li').innerText")
            assert text.count(note) == 1, text
        check("a VARN map of another scramble mask: the mask found, said once", mask_said_once)

        def same_names_from_three_folders():
            # As a search result gives them: three files called a.kol, two of them good.
            chosen = []
            for folder, source in [("one", examples[3]), ("two", os.path.join(FIXTURES,
                                                                               "short.kol")),
                                   ("three", examples[3])]:
                os.makedirs(os.path.join(work, "same", folder))
                chosen.append(os.path.join(work, "same", folder, "a.kol"))
                shutil.copy(source, chosen[-1])
            start_batch(driver)
            driver.find_element(By.ID, "choose-files").send_keys("\n".join(chosen))
            wait_done(driver)
            got = lines(driver)
            assert [g["kind"] for g in got] == ["converted", "failed", "converted"], got
            assert got[0]["line"] == "a.kol: converted", got
            assert got[1]["line"].startswith("a.kol: "), got
            reports = driver.execute_script(
                "return [...document.querySelectorAll('.report pre')].map((p) => p.textContent)")
            assert reports and not any("/files" in r for r in reports), reports
            driver.find_element(By.ID, "download-all").click()
            path = wait_for_download(downloads, "yorl-documents.zip")
            expected, _ = native_documents([examples[3]], os.path.join(work, "same", "native"))
            with zipfile.ZipFile(path) as z:
                assert sorted(z.namelist()) == ["a_YORL", "a_YORL (2)"], z.namelist()
                for name in z.namelist():
                    assert z.read(name) == expected["island_YORL"], name
            os.remove(path)
        check("files of one name from three folders: three lines, each its own document",
              same_names_from_three_folders)

        def a_map_pack_in_a_zip_archive():
            pack = os.path.join(work, "archives", "pack.zip")
            os.makedirs(os.path.dirname(pack))
            inner = io.BytesIO()
            with zipfile.ZipFile(inner, "w") as z:
                z.write(examples[3], "hidden.kol")
            with zipfile.ZipFile(pack, "w", zipfile.ZIP_DEFLATED) as z:
                z.write(examples[3], "north/island.kol")
                z.write(examples[0], "south/conquest.kos")
                z.write(os.path.join(FIXTURES, "short.kol"), "short.kol")
                z.writestr("readme.txt", "maps of the north and the south\n")
                z.writestr("inner.zip", inner.getvalue())
            _, stderr = native_documents([os.path.join(FIXTURES, "short.kol")],
                                         os.path.join(work, "archives", "native"))
            reason = stderr.strip().split("short.kol: ", 1)[1]
            start_batch(driver)
            driver.find_element(By.ID, "choose-files").send_keys(pack)
            wait_done(driver)
            got = sorted(g["line"] for g in lines(driver))
            # As in a folder, only the maps and scenarios count (the archive inside is not
            # opened).
            assert got == ["pack/north/island.kol: converted",
                           "pack/short.kol: " + reason,
                           "pack/south/conquest.kos: converted"], got
            assert driver.find_element(By.ID, "caption").text == "pack"
            driver.find_element(By.ID, "download-all").click()
            path = wait_for_download(downloads, "pack.zip")
            expected, _ = native_documents(examples, os.path.join(work, "archives", "tool"))
            with zipfile.ZipFile(path) as z:
                assert sorted(z.namelist()) == ["pack/north/island_YORL",
                                                "pack/south/conquest_YORL_SCN"], z.namelist()
                assert z.read("pack/north/island_YORL") == expected["island_YORL"]
                assert z.read("pack/south/conquest_YORL_SCN") == expected["conquest_YORL_SCN"]
            os.remove(path)
            # An archive in a chosen folder stands for its folder there.
            shelf = os.path.join(work, "archives", "shelf")
            os.makedirs(shelf)
            with zipfile.ZipFile(os.path.join(shelf, "maps.zip"), "w") as z:
                z.write(examples[3], "island.kol")
            start_batch(driver)
            driver.find_element(By.ID, "choose-folder").send_keys(shelf)
            wait_done(driver)
            assert [g["line"] for g in lines(driver)] == ["shelf/maps/island.kol: converted"]
        check("a map pack in a zip archive: each member's line by its path, its maps in the "
              "archive's folders in the download; an archive in a folder", a_map_pack_in_a_zip_archive)

        def damaged_and_hostile_archives():
            folder = os.path.join(work, "hostile")
            os.makedirs(folder)
            with open(os.path.join(folder, "damaged.zip"), "wb") as f:
                f.write(b"PK\x03\x04" + bytes(range(256)) * 4)
            with zipfile.ZipFile(os.path.join(folder, "escape.zip"), "w") as z:
                z.write(examples[3], "../../escape.kol")
            with zipfile.ZipFile(os.path.join(folder, "crowded.zip"), "w") as z:
                for i in range(10001):
                    z.writestr("m%05d.txt" % i, "")
            # A member that claims 3 GB unpacked.
            claim = io.BytesIO()
            with zipfile.ZipFile(claim, "w", zipfile.ZIP_DEFLATED) as z:
                z.writestr("huge.kol", bytes(1000))
            data = bytearray(claim.getvalue())
            central = data.rfind(b"PK\x01\x02")
            data[central + 24:central + 28] = (3 * 1024 ** 3).to_bytes(4, "little")
            with open(os.path.join(folder, "claims.zip"), "wb") as f:
                f.write(data)
            # A member that claims 500 MB, within the archive's limit but more than its few
            # packed bytes can give.
            data[central + 24:central + 28] = (500 * 1024 ** 2).to_bytes(4, "little")
            with open(os.path.join(folder, "overclaims.zip"), "wb") as f:
                f.write(data)
            with zipfile.ZipFile(os.path.join(folder, "notes.zip"), "w") as z:
                z.writestr("readme.txt", "no maps here\n")
            chosen = [os.path.join(folder, n) for n in
                      ["damaged.zip", "escape.zip", "crowded.zip", "claims.zip", "overclaims.zip",
                       "notes.zip"]]
            start_batch(driver)
            driver.find_element(By.ID, "choose-files").send_keys("\n".join(chosen))
            wait_done(driver)
            got = [(g["kind"], g["line"]) for g in lines(driver)]
            assert got == [
                ("failed", "damaged.zip: not a zip archive, or a damaged one"),
                ("failed", "escape.zip: archive with a member outside its folder "
                           "(../../escape.kol): not opened"),
                ("failed", "crowded.zip: archive of more than 10000 members: not opened"),
                ("failed", "claims.zip: archive whose maps and scenarios take more than 1024 MB "
                           "unpacked: not opened"),
                ("failed", "overclaims.zip: archive with a member that claims more than it "
                           "holds (huge.kol): not opened"),
                ("failed", "notes.zip: archive without a kol, kos, map or scn file")], got
            summary = driver.find_element(By.ID, "summary").text
            assert summary == "0 converted, 0 converted with warnings repaired, 6 failed, " \
                "0 skipped", summary
            # The page goes on.
            start_batch(driver)
            driver.find_element(By.ID, "choose-files").send_keys(examples[3])
            wait_done(driver)
            assert [g["line"] for g in lines(driver)] == ["island.kol: converted"]
        check("damaged and hostile archives fail with their reasons, and the page goes on",
              damaged_and_hostile_archives)

        def keyboard_alone_converts_a_folder_and_downloads_its_zip():
            folder = os.path.join(work, "campaign")
            os.makedirs(os.path.join(folder, "north"))
            shutil.copy(examples[3], folder)
            shutil.copy(examples[0], os.path.join(folder, "north"))
            with open(os.path.join(folder, "notes.txt"), "w") as f:
                f.write("not a map\n")
            driver.get(origin + "/index.html")
            wait_ready(driver)
            driver.execute_cdp_cmd("Page.enable", {})
            driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
            cdp_events(driver, "Page.fileChooserOpened")
            try:
                # Enter and Space on the drop zone open the file chooser.
                tab_to(driver, "drop")
                for key in ("Enter", " "):
                    press(driver, key)
                    time.sleep(0.3)
                    opened = cdp_events(driver, "Page.fileChooserOpened")
                    assert len(opened) == 1 and opened[0]["mode"] == "selectMultiple", (key,
                                                                                        opened)
                # The focus ring shows where the keyboard is.
                tab_to(driver, "files-button")
                ring = driver.execute_script(
                    "const s = getComputedStyle(document.activeElement);"
                    " return [s.outlineStyle, parseFloat(s.outlineWidth)]")
                assert ring[0] == "solid" and ring[1] >= 2, ring
                tab_to(driver, "folder-button")
                start_batch(driver)
                press(driver, "Enter")
                time.sleep(0.3)
                opened = cdp_events(driver, "Page.fileChooserOpened")
                assert len(opened) == 1, opened
                driver.execute_cdp_cmd("DOM.setFileInputFiles", {
                    "files": [folder], "backendNodeId": opened[0]["backendNodeId"]})
                wait_done(driver)
            finally:
                driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": False})
            got = [g["line"] for g in lines(driver)]
            assert got == ["campaign/island.kol: converted",
                           "campaign/north/conquest.kos: converted",
                           "campaign/notes.txt: skipped, not a kol, kos, map or scn file"] \
                or got == ["campaign/island.kol: converted",
                           "campaign/north/conquest.kos: converted"], got
            assert driver.find_element(By.ID, "caption").text == "campaign"
            status = driver.execute_script(
                "return document.getElementById('summary').closest('[aria-live]') !== null")
            assert status, "the summary is in no live region"
            tab_to(driver, "download-all")
            press(driver, "Enter")
            path = wait_for_download(downloads, "campaign.zip")
            with zipfile.ZipFile(path) as z:
                names = sorted(z.namelist())
                assert names == ["campaign/island_YORL", "campaign/north/conquest_YORL_SCN"], names
                expected, _ = native_documents(examples, os.path.join(work, "folder"))
                assert z.read("campaign/island_YORL") == expected["island_YORL"]
                assert z.read("campaign/north/conquest_YORL_SCN") == expected["conquest_YORL_SCN"]
        check("by keyboard alone: Enter and Space on the drop zone open the chooser, a folder "
              "is chosen and its zip downloaded", keyboard_alone_converts_a_folder_and_downloads_its_zip)

        def large_sparse_maps_and_stop():
            folder = os.path.join(work, "sparse")
            os.makedirs(folder)
            for name in ["a.kol", "b.kol", "c.kol"]:  # one 1 GB file of holes, three names
                os.link(os.path.join(FIXTURES, "sparse.kol"), os.path.join(folder, name))
            start_batch(driver)
            driver.find_element(By.ID, "choose-folder").send_keys(folder)
            wait_until(driver, "return document.getElementById('progress-text').textContent"
                       ".startsWith('Converting file 1 of 3: sparse/a.kol')", 30)
            # Files chosen meanwhile are not taken, and the page says so.
            driver.find_element(By.ID, "choose-files").send_keys(examples[3])
            notice = driver.find_element(By.ID, "notice").text
            assert notice.startswith("Not taken: 1 item chosen while a batch is converting"), \
                notice
            # How much of the large file is read.
            wait_until(driver, "const b = document.getElementById('progress-bar');"
                       " return !b.hidden && b.value > 0", 30)
            # The second file stopped inside it, long before it would end.
            wait_until(driver, "return document.getElementById('progress-text').textContent"
                       ".startsWith('Converting file 2 of 3: sparse/b.kol')", 120)
            wait_until(driver, "const b = document.getElementById('progress-bar');"
                       " return !b.hidden && b.value > 0", 30)
            driver.find_element(By.ID, "stop").click()
            stopped = time.monotonic()
            wait_done(driver)
            took = time.monotonic() - stopped
            got = [g["line"] for g in lines(driver)]
            assert got == ["sparse/a.kol: converted"], got
            print("     (the first 1 GB map: %s ms; stopped inside the second after %.1f s)" % (
                driver.execute_script(
                    "return document.querySelector('#lines > li').dataset.readyMs"), took))
            assert took < 3, "the Stop took %.1f s" % took
            summary = driver.find_element(By.ID, "summary").text
            assert summary == "1 converted, 0 converted with warnings repaired, 0 failed, " \
                "0 skipped, 2 not converted (stopped)", summary
            memory = int(driver.execute_script(
                "return document.querySelector('#lines > li').dataset.memory"))
            assert memory < 64 * 1024 * 1024, "module memory %d bytes" % memory
            # The page goes on with a new worker.
            start_batch(driver)
            driver.find_element(By.ID, "choose-files").send_keys(examples[3])
            wait_done(driver)
            assert [g["line"] for g in lines(driver)] == ["island.kol: converted"]
        check("1 GB maps read in pieces in under 64 MB of module memory, the part read shown; "
              "files chosen meanwhile refused with a word; Stop inside a file",
              large_sparse_maps_and_stop)

        def phone_with_a_touch_screen():
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                   {"enabled": True, "maxTouchPoints": 5})
            driver.set_window_size(390, 844)
            try:
                driver.get(origin + "/index.html")
                wait_ready(driver)
                title = driver.find_element(By.ID, "drop-title").text
                assert "Drop" not in title, title
                assert not driver.find_element(By.ID, "folder-button").is_displayed()
                start_batch(driver)
                driver.find_element(By.ID, "choose-files").send_keys("\n".join(examples))
                wait_done(driver)
                small = driver.execute_script(
                    "return [...document.querySelectorAll('button, #options label, "
                    " .downloads label, summary')].filter((e) => e.offsetParent !== null)"
                    ".map((e) => [e.textContent.trim().slice(0, 30),"
                    "             Math.round(e.getBoundingClientRect().height)])"
                    ".filter(([, h]) => h < 44)")
                assert not small, small
                width = driver.execute_script("return document.documentElement.scrollWidth")
                assert width <= 390, "the page is %d px wide at phone width" % width
                if SHOTS:
                    height = driver.execute_script("return document.body.scrollHeight")
                    driver.set_window_size(390, min(height + 100, 2400))
                    driver.execute_script("window.scrollTo(0, 0)")
                    driver.save_screenshot(os.path.join(SHOTS, "web-edition-phone.png"))
                # The maps drawn at the phone's size; a picture downloaded at the tool's.
                canvas = driver.execute_script(
                    "const c = document.querySelectorAll('#lines canvas')[3];"
                    " return [c.width, c.height]")
                assert canvas[0] < 390, canvas
                driver.find_elements(By.CSS_SELECTOR, "#lines .picture button")[3].click()
                path = wait_for_download(downloads, "island_YORL.png")
                with open(path, "rb") as f:
                    data = f.read()
                os.remove(path)
                native = os.path.join(work, "phone")
                os.makedirs(native)
                shutil.copy(examples[3], native)
                subprocess.run([TOOL, "-q", "--picture", os.path.join(native, "island.kol")],
                               check=True)
                with open(os.path.join(native, "island_YORL.png"), "rb") as f:
                    expected = f.read()
                assert data[16:24] == expected[16:24], (data[16:24], expected[16:24])
            finally:
                driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
                driver.set_window_size(1366, 768)
        check("a phone's touch screen: no word of dropping or folders, every target 44 px "
              "high, nothing wider than the phone", phone_with_a_touch_screen)

        def a_page_that_cannot_start_says_why():
            copy = os.path.join(work, "broken")
            shutil.copytree(DIST, copy)
            os.remove(os.path.join(copy, "yorl-web.wasm"))
            other, other_origin = serve(copy)
            broken.append(other)
            driver.get(other_origin + "/index.html")
            wait_until(driver, "return document.body.dataset.state === 'unavailable'", 30)
            text = driver.find_element(By.ID, "unavailable").text
            assert "yorl-web.wasm could not be loaded" in text, text
            assert not driver.find_element(By.ID, "drop").is_displayed()
            script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": "delete self.WebAssembly"})
            try:
                driver.get(other_origin + "/index.html")
                wait_until(driver, "return document.body.dataset.state === 'unavailable'", 30)
                text = driver.find_element(By.ID, "unavailable").text
                assert "does not run WebAssembly" in text, text
            finally:
                driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                       {"identifier": script["identifier"]})
            with open(os.path.join(DIST, "index.html")) as f:
                page = f.read()
            assert "<noscript>" in page
        check("a page that cannot start says why: its module missing, no WebAssembly",
              a_page_that_cannot_start_says_why)

        def only_the_pages_own_requests():
            urls = []
            for entry in driver.get_log("performance"):
                message = json.loads(entry["message"])["message"]
                if message["method"] == "Network.requestWillBeSent":
                    urls.append(message["params"]["request"]["url"])
            assert urls, "no requests were seen"
            allowed = [origin] + [other for other in ("http://127.0.0.1:%d" %
                                                       s.server_address[1] for s in broken)]
            foreign = [u for u in urls if not any(u.startswith(o + "/") or
                                                  u.startswith("blob:" + o + "/")
                                                  for o in allowed) and not u.startswith("data:")]
            assert not foreign, foreign
            files = set(os.listdir(DIST)) | {""}
            assert all(p.lstrip("/").split("?")[0] in files for p in QuietHandler.requested), \
                QuietHandler.requested
            assert "/yorl-web.wasm" in QuietHandler.requested
        check("no request but the page's own files", only_the_pages_own_requests)

        def installable_and_working_with_the_server_gone():
            driver.get(origin + "/index.html")
            wait_ready(driver)
            driver.set_script_timeout(30)
            driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                " navigator.serviceWorker.ready.then(() => done(true))")
            driver.execute_cdp_cmd("Page.enable", {})
            errors = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
            assert errors.get("installabilityErrors") == [], errors
            server.shutdown()
            server.server_close()
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            try:
                driver.get(origin + "/index.html")
                wait_ready(driver)
                start_batch(driver)
                driver.find_element(By.ID, "choose-files").send_keys(examples[3])
                wait_done(driver)
                got = [g["line"] for g in lines(driver)]
                assert got == ["island.kol: converted"], got
                driver.get(origin + "/")
                wait_ready(driver)
            finally:
                driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
        check("installable; with the server stopped the page loads again and converts",
              installable_and_working_with_the_server_gone)

        def a_new_build_replaces_the_old():
            # The next build, served where the first one was: its page script changed, and so
            # its service worker's version.
            copy = os.path.join(work, "newer")
            shutil.copytree(DIST, copy)
            with open(os.path.join(copy, "app.js"), "a") as f:
                f.write("\n// the newer build\n")
            with open(os.path.join(copy, "service-worker.js")) as f:
                text = f.read()
            version = re.search(r"kVersion = '([0-9a-f]+)'", text).group(1)
            with open(os.path.join(copy, "service-worker.js"), "w") as f:
                f.write(text.replace(version, "0123456789abcdef"))
            newer = QuietServer(("127.0.0.1", server.server_address[1]),
                                functools.partial(QuietHandler, directory=copy))
            threading.Thread(target=newer.serve_forever, daemon=True).start()
            broken.append(newer)
            driver.get(origin + "/index.html")
            wait_ready(driver)
            driver.set_script_timeout(30)
            keys = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                " const poll = () => caches.keys().then((k) =>"
                "   k.length === 1 && k[0].endsWith('0123456789abcdef') ? done(k)"
                "                                                        : setTimeout(poll, 100));"
                " poll()")
            assert keys == ["yorl-converter-0123456789abcdef"], keys
            script = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                " fetch('app.js').then((r) => r.text()).then(done)")
            assert script.endswith("// the newer build\n"), script[-60:]
        check("a new build's files replace the old ones", a_new_build_replaces_the_old)
    finally:
        driver.quit()
        server.shutdown()
        for other in broken:
            other.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print("all passed" if failures == 0 else "%d failed" % failures)
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
