"""For the page in a browser: synthetic saves, the page served over loopback as any static host
serves it, and Debian's Chromium, headless, to open it."""
import os
import random
import shutil
import socket
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


# Offsets of the save file.
RECORD = lambda index: 2660 + 36 * index  # noqa: E731
PARTY, NORMAL_ITEMS, SPECIAL_ITEMS, MONEY, HERO_NAME, MINIMUM_SIZE = 5687, 5760, 5820, 5834, 6674, 6678


def synthetic_save(seed, size=MINIMUM_SIZE):
    """Random bytes with a readable name, a party of three and short item lists."""
    save = bytearray(random.Random(seed).randrange(256) for _ in range(size))
    save[HERO_NAME:HERO_NAME + 4] = "阿龙".encode("gbk")
    save[MONEY:MONEY + 4] = (12345).to_bytes(4, "little")
    save[PARTY:PARTY + 6] = bytes([2, 3, 4, 0, 0, 0])
    for index in range(81):  # every record's armour and runes within their lists
        save[RECORD(index) + 20:RECORD(index) + 27] = bytes([1, 2, 3, 4, 1, 13, 38])
    save[NORMAL_ITEMS:SPECIAL_ITEMS + 10] = bytes(70)
    save[NORMAL_ITEMS:NORMAL_ITEMS + 4] = bytes([0x01, 0x09, 0x01, 0x10])  # [0901], [1001]
    save[SPECIAL_ITEMS] = 0x24  # [0924]
    return save


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve(site):
    """Starts python3's own static server on `site`; returns the server and the page's address."""
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1", "-d", site],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):  # the server is up once it answers
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            break
        except OSError:
            time.sleep(0.05)
    return server, f"http://127.0.0.1:{port}/index.html"


def chromium(profile, downloads=None):
    """Headless Chromium with its own profile folder; downloads land in `downloads` unasked."""
    options = webdriver.ChromeOptions()
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=800,600", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root otherwise
    if downloads:
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
            "profile.default_content_setting_values.automatic_downloads": 1,
        })
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(executable_path=driver), options=options)
