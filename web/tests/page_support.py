"""For the page in a browser: synthetic saves, the page served over loopback as a static host
serves it (each file's .br or .gz sent as it stands where the browser takes that encoding), and
Debian's Chromium, headless, to open it.

Run as a script (page_support.py SITE PORT) it is that server."""
import os
import http.server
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


class PrecompressedFiles(http.server.SimpleHTTPRequestHandler):
    """python3's static server, plus a file's precompressed copy where the request accepts it."""
    protocol_version = "HTTP/1.1"  # kept-alive connections, as real hosts keep them
    ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, suffix in self.ENCODINGS:
            if encoding in accepted and os.path.isfile(path + suffix):
                file = open(path + suffix, "rb")
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(os.fstat(file.fileno()).st_size))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return file
        return super().send_head()

    def log_message(self, *args):
        pass


def serve(site):
    """Starts the static server on `site`; returns the server and the page's address."""
    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.abspath(__file__), site, str(port)],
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


if __name__ == "__main__":
    handler = lambda *args: PrecompressedFiles(*args, directory=sys.argv[1])  # noqa: E731
    http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler).serve_forever()
