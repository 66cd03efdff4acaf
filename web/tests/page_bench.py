"""Figures for the page, not a test: what a first visit downloads, and how long the page takes
from navigation to a shown save in headless Chromium.

Usage: page_bench.py SITE_DIR [RUNS]

Every run is a fresh load with the browser's cache off, so each one fetches every file from the
local server. The time is the page's own clock: navigation to the core ready and both windows
built ("ready"), plus the file handed to the file input to its values shown in the main window;
the time a player takes to pick the file is left out.
"""
import gzip
import os
import shutil
import statistics
import sys
import tempfile

from selenium.webdriver.support.ui import WebDriverWait

from page_support import chromium, serve, synthetic_save

# Hands the save to the file input as a player's pick does, chooses it in cbSavedFiles and waits
# until the main window shows its hero name; gives the milliseconds from the pick to then.
OPEN_AND_SHOW = """
    const [bytes, done] = arguments;
    const byId = (id) => document.getElementById(id);
    const until = async (shown) => { while (!shown()) await new Promise((r) => setTimeout(r)); };
    (async () => {
      const picked = performance.now();
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], "timed.osv"));
      byId("openSave").files = files.files;
      byId("openSave").dispatchEvent(new Event("change"));
      await until(() => byId("cbSavedFiles").length === 1);
      byId("cbSavedFiles").selectedIndex = 0;
      byId("cbSavedFiles").dispatchEvent(new Event("change"));
      await until(() => byId("txtMyName").value !== "");
      done(performance.now() - picked);
    })();"""


def site_sizes(site):
    """(path, bytes, gzip -9 bytes) for every file of the site."""
    rows = []
    for folder, _, names in os.walk(site):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as file:
                data = file.read()
            rows.append((os.path.relpath(path, site), len(data), len(gzip.compress(data, 9))))
    return sorted(rows)


def load_to_shown(driver, address, save):
    driver.get(address)
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
    ready = driver.execute_script("return performance.getEntriesByName('ready')[0].startTime")
    shown = driver.execute_async_script(OPEN_AND_SHOW, list(save))
    return ready, shown


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/web/site")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9

    rows = site_sizes(site)
    print(f"{'file':32} {'bytes':>9} {'gzip -9':>9}")
    for path, size, packed in rows:
        print(f"{path:32} {size:9} {packed:9}")
    print(f"{'all ' + str(len(rows)) + ' files':32} {sum(r[1] for r in rows):9} {sum(r[2] for r in rows):9}")

    folder = tempfile.mkdtemp(prefix="osv-bench-")
    server, address = serve(site)
    driver = chromium(os.path.join(folder, "profile"))
    try:
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        save = synthetic_save(17)
        load_to_shown(driver, address, save)  # the browser's own first start is not the page's
        times = [load_to_shown(driver, address, save) for _ in range(runs)]
    finally:
        driver.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    median = lambda values: statistics.median(values)  # noqa: E731
    ready, shown = [t[0] for t in times], [t[1] for t in times]
    total = [r + s for r, s in times]
    print(f"\nmedian of {runs} loads, cache off: ready {median(ready):.0f} ms after navigation, "
          f"file picked to save shown {median(shown):.0f} ms, load to a shown save {median(total):.0f} ms "
          f"(fastest {min(total):.0f}, slowest {max(total):.0f})")


if __name__ == "__main__":
    main()
