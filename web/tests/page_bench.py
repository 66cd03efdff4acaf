"""Figures for the page, not a test: what a first visit downloads, and how long the page takes
from navigation to a shown save in headless Chromium, at full speed and on a slow link.

Usage: page_bench.py SITE_DIR [RUNS]

The site is served as a static host serves precompressed files (page_support.serve). Every run is
a fresh load with the browser's cache off, so each one fetches every file. The slow link is
Chromium's own network throttling (DevTools network conditions): 1 Mbit/s each way and 50 ms
added to every request. Times are the page's own clock: navigation to the core ready and both
windows built ("ready"); to the last file of the visit fetched, the window's pictures among them
("all fetched"); and the file handed to the file input to its values shown in the main window.
The time a player takes to pick the file is left out.
"""
import os
import shutil
import statistics
import sys
import tempfile

from selenium.webdriver.support.ui import WebDriverWait

from page_support import chromium, serve, synthetic_save

SLOW_LINK = {"offline": False, "latency": 50, "downloadThroughput": 1_000_000 / 8,
             "uploadThroughput": 1_000_000 / 8}
FULL_SPEED = {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}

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

# Waits until every picture of the shown window has arrived; then gives, over the navigation and
# every file it fetched: [requests, bytes sent (headers included), bodies as sent, bodies
# unpacked, when the last one ended].
VISIT = """
    const done = arguments[0];
    const until = async (shown) => { while (!shown()) await new Promise((r) => setTimeout(r, 5)); };
    (async () => {
      await until(() => [...document.images].every((image) => image.complete));
      const entries = [...performance.getEntriesByType("navigation"),
                       ...performance.getEntriesByType("resource")];
      const sum = (key) => entries.reduce((total, entry) => total + entry[key], 0);
      done([entries.length, sum("transferSize"), sum("encodedBodySize"), sum("decodedBodySize"),
            Math.max(...entries.map((entry) => entry.responseEnd))]);
    })();"""

PACKED = (".br", ".gz")


def site_sizes(site):
    """(path, bytes, .gz bytes, .br bytes) for every file of the site (its packed copies aside)."""
    rows = []
    for folder, _, names in os.walk(site):
        for name in sorted(names):
            if name.endswith(PACKED):
                continue
            path = os.path.join(folder, name)
            sizes = [os.path.getsize(path + suffix) if os.path.exists(path + suffix) else 0
                     for suffix in ("", ".gz", ".br")]
            rows.append((os.path.relpath(path, site), *sizes))
    return sorted(rows)


def visit(driver, address, save):
    driver.get(address)
    WebDriverWait(driver, 60).until(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
    ready = driver.execute_script("return performance.getEntriesByName('ready')[0].startTime")
    requests, sent, bodies, unpacked, fetched = driver.execute_async_script(VISIT)
    shown = driver.execute_async_script(OPEN_AND_SHOW, list(save))
    return {"ready": ready, "fetched": fetched, "shown": shown, "requests": requests, "sent": sent,
            "bodies": bodies, "unpacked": unpacked}


def report(title, runs):
    median = lambda key: statistics.median(run[key] for run in runs)  # noqa: E731
    first = runs[0]
    print(f"\n{title}, median of {len(runs)} loads, cache off:")
    print(f"  {first['requests']} requests, {first['sent']} bytes sent with headers "
          f"({first['bodies']} bytes of bodies, {first['unpacked']} unpacked)")
    print(f"  ready {median('ready'):.0f} ms after navigation (fastest {min(r['ready'] for r in runs):.0f}, "
          f"slowest {max(r['ready'] for r in runs):.0f}); all fetched {median('fetched'):.0f} ms; "
          f"file picked to save shown {median('shown'):.0f} ms")
    return median("ready")


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/web/site")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9

    rows = site_sizes(site)
    print(f"{'file':32} {'bytes':>9} {'.gz':>9} {'.br':>9}")
    for path, *sizes in rows:
        print(f"{path:32} " + " ".join(f"{size:9}" for size in sizes))
    totals = [sum(row[k] for row in rows) for k in (1, 2, 3)]
    print(f"{'all ' + str(len(rows)) + ' files':32} " + " ".join(f"{size:9}" for size in totals))

    folder = tempfile.mkdtemp(prefix="osv-bench-")
    server, address = serve(site)
    driver = chromium(os.path.join(folder, "profile"))
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        save = synthetic_save(17)
        visit(driver, address, save)  # the browser's own first start is not the page's
        full = [visit(driver, address, save) for _ in range(runs)]
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", SLOW_LINK)
        slow = [visit(driver, address, save) for _ in range(max(3, runs // 2))]
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", FULL_SPEED)
    finally:
        driver.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    fast_ready = report("full speed (loopback)", full)
    slow_ready = report("1 Mbit/s, 50 ms per request", slow)
    print(f"\nready on the slow link: {slow_ready / fast_ready:.1f}x its time at full speed")
    print(f"in short: the whole site {totals[2] / 1000:.1f} KB as brotli, a first visit "
          f"{slow[0]['sent'] / 1000:.1f} KB with headers, ready after {slow_ready / 1000:.2f} s "
          f"at 1 Mbit/s")


if __name__ == "__main__":
    main()
