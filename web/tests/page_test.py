"""The page in headless Chromium, driven as a player would: open synthetic saves, edit in both
windows, save, confirm, and compare the downloaded file with the bytes the edits must give.

Usage: page_test.py SITE_DIR   (Debian's chromium, chromedriver and python3-selenium)
"""
import base64
import os
import shutil
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from page_support import (HERO_NAME, MONEY, NORMAL_ITEMS, PARTY, RECORD, SPECIAL_ITEMS, chromium,
                          serve, synthetic_save)

SITE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/web/site")
SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
TIMEOUT = 20

# Decodes two pictures as the page draws them and gives where their pixels first differ ("" when
# nowhere).
PIXELS_COMPARED = """
    const [first, second, done] = arguments;
    const pixels = async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [image.naturalWidth, image.naturalHeight];
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, canvas.width, canvas.height);
    };
    (async () => {
      const [a, b] = [await pixels(first), await pixels(second)];
      if (a.width !== b.width || a.height !== b.height) {
        return done(`${a.width}x${a.height} against ${b.width}x${b.height}`);
      }
      const at = a.data.findIndex((value, i) => value !== b.data[i]);
      done(at < 0 ? "" : `pixel ${Math.floor(at / 4) % a.width},${Math.floor(at / 4 / a.width)}`);
    })().catch((error) => done(String(error)));"""


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="osv-page-")
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.mkdir(cls.downloads)
        cls.server, cls.address = serve(SITE)
        cls.addClassCleanup(cls.server.wait)
        cls.addClassCleanup(cls.server.terminate)
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cls.driver = chromium(os.path.join(cls.folder, "profile"), cls.downloads)
        cls.addClassCleanup(cls.driver.quit)

    # ---- helpers ------------------------------------------------------------------------------

    def load(self, *saves):
        """Loads the page and opens `saves` (name, bytes) through the file input."""
        self.driver.get(self.address)
        WebDriverWait(self.driver, TIMEOUT).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        if saves:
            self.pick(*saves)

    def pick(self, *files, listed=None):
        """Hands `files` (name, bytes) to the file input; waits until `listed` (all of them
        unless given) are listed."""
        paths = []
        for name, data in files:
            path = os.path.join(self.folder, name)
            with open(path, "wb") as file:
                file.write(data)
            paths.append(path)
        self.by_id("openSave").send_keys("\n".join(paths))
        expected = [name for name, _ in files] if listed is None else listed
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: sorted(self.options("cbSavedFiles")) == sorted(expected))
        self.settle()

    def by_id(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def choose(self, element_id, index=None, text=None):
        select = Select(self.by_id(element_id))
        if text is not None:
            select.select_by_visible_text(text)
        else:
            select.select_by_index(index)
        self.settle()

    def settle(self):
        """Waits until the page's queued handlers have run."""
        self.driver.execute_async_script("requestAnimationFrame(() => setTimeout(arguments[0], 0))")

    def type_into(self, element_id, text):
        box = self.by_id(element_id)
        box.clear()
        box.send_keys(text)

    def click(self, element_id):
        self.by_id(element_id).click()
        self.settle()

    def message(self):
        """The shown message's text (line breaks as the page shows them), waiting for it."""
        WebDriverWait(self.driver, TIMEOUT).until(
            lambda d: d.execute_script("return document.getElementById('message').open"))
        return self.driver.execute_script("return document.getElementById('messageText').textContent")

    def answer(self, ok=True):
        self.click("messageOk" if ok else "messageCancel")

    def saved_as_download(self, name, items=False):
        """The message of a save that leaves the page only as the download `name`."""
        shown = "保存完成\n按[确定]回到主修改界面" if items else "保存完成"
        return (f'{shown}\n修改后的存档是下载的文件"{name}" (浏览器可能在名字后加上编号); '
                "原来的文件没有改变, 请用下载的文件替换它。")

    def wait_for_download(self, name):
        path = os.path.join(self.downloads, name)
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: os.path.exists(path))
        with open(path, "rb") as file:
            data = file.read()
        os.remove(path)
        return data

    def no_download(self):
        time.sleep(0.5)
        return os.listdir(self.downloads) == []

    def options(self, element_id):
        return [option.text for option in Select(self.by_id(element_id)).options]

    # ---- tests --------------------------------------------------------------------------------

    def test_edits_in_both_windows_reach_the_downloaded_save(self):
        original = synthetic_save(15)
        expected = bytearray(original)
        self.load(("demo.osv", bytes(original)), ("short.osv", bytes(100)))
        self.assertEqual(self.options("cbSavedFiles"), ["demo.osv", "short.osv"])
        self.choose("cbSavedFiles", text="demo.osv")
        self.assertEqual(self.by_id("txtMyName").get_attribute("value"), "阿龙")
        self.assertEqual(self.by_id("txtMoney").get_attribute("value"), "12345")
        roster = self.options("cbmyMan")
        self.assertEqual(self.options("lstCurMan"), roster[1:4])

        # Party: add the character chosen in the roster, then remove the first member.
        self.choose("cbmyMan", 5)
        self.click("lbManEditor_0")
        self.driver.find_elements(By.CSS_SELECTOR, "#lstCurMan option")[0].click()
        self.settle()
        self.assertEqual(Select(self.by_id("cbmyMan")).first_selected_option.text, roster[1])
        self.click("lbManEditor_1")
        self.assertEqual(self.options("lstCurMan"), [roster[2], roster[3], roster[5]])
        expected[PARTY:PARTY + 6] = bytes([3, 4, 6, 0, 0, 0])

        # The sheet of the character chosen by the party line (roster 1).
        record = RECORD(1)
        level = int.from_bytes(original[record:record + 2], "little", signed=True)
        self.assertEqual(self.by_id("Text1_0").get_attribute("value"), str(level))
        self.type_into("Text1_0", "20")
        expected[record:record + 2] = (20).to_bytes(2, "little")
        self.type_into("txtMoney", "5000")
        expected[MONEY:MONEY + 4] = (5000).to_bytes(4, "little")
        self.click("lbWZ_1")
        self.assertTrue(self.by_id("cbWZ").is_displayed())
        self.choose("cbWZ", 7)
        self.assertEqual(self.by_id("lbWZ_1").text, self.options("cbWZ")[7])
        expected[record + 21] = 7
        self.choose("cbZB_2", 40)
        expected[record + 26] = 40
        # A name stored with blanks behind it comes back so.
        self.type_into("txtMyName", "AB")
        expected[HERO_NAME:HERO_NAME + 4] = b"AB  "

        # Items: jump to the specials, add one, add a normal item, remove the first normal one.
        self.click("lbItemEditor")
        self.assertFalse(self.by_id("frmMain").is_displayed())
        self.assertEqual(self.options("lstItem"), ["[0901]草药", "[1001]头巾"])
        # Combo1 is typed into, as in the windows; Enter jumps, also to the category shown.
        self.type_into("Combo1", "特殊")
        for _ in range(2):
            self.driver.execute_script("document.getElementById('lstItemAll').selectedIndex = 0")
            self.by_id("Combo1").send_keys(Keys.ENTER)
            self.settle()
            self.assertEqual(Select(self.by_id("lstItemAll")).first_selected_option.text, "[0923]" +
                             self.options("lstItemAll")[121][6:])
        self.assertEqual(self.options("lstItemEx"), ["[0924]布[特殊]"])  # the jump added nothing
        first_shown = self.driver.execute_script(
            "const list = document.getElementById('lstItemAll');"
            "return Math.round(list.scrollTop / (list.scrollHeight / list.length));")
        self.assertEqual(first_shown, 121)  # the category's first entry at the top
        all_items = self.driver.find_elements(By.CSS_SELECTOR, "#lstItemAll option")
        all_items[122].click()  # [0924]布[特殊]
        self.settle()
        all_items[88].click()  # [0902]特效药
        self.settle()
        self.driver.find_elements(By.CSS_SELECTOR, "#lstItem option")[0].click()
        self.settle()
        self.assertEqual(self.options("lstItem"), ["[1001]头巾", "[0902]特效药"])
        self.assertEqual(self.options("lstItemEx"), ["[0924]布[特殊]", "[0924]布[特殊]"])
        self.click("lbItemSave")
        self.assertEqual(self.message(), self.saved_as_download("demo.osv", items=True))
        self.assertTrue(self.no_download(), "a download before the message was confirmed")
        self.answer(ok=True)
        items = bytearray(original)
        items[NORMAL_ITEMS:NORMAL_ITEMS + 6] = bytes([0x01, 0x10, 0x02, 0x09, 0, 0])
        items[SPECIAL_ITEMS:SPECIAL_ITEMS + 3] = bytes([0x24, 0x24, 0])
        self.assertEqual(self.wait_for_download("demo.osv"), bytes(items))
        self.assertTrue(self.by_id("frmMain").is_displayed())
        expected[NORMAL_ITEMS:SPECIAL_ITEMS + 10] = items[NORMAL_ITEMS:SPECIAL_ITEMS + 10]

        # The main window's save: the message first, the download only after it is confirmed.
        self.click("lbSave")
        self.assertEqual(self.message(), self.saved_as_download("demo.osv"))
        self.assertTrue(self.no_download(), "a download before the message was confirmed")
        self.answer(ok=True)
        saved = self.wait_for_download("demo.osv")
        self.assertEqual(len(saved), len(expected))
        differences = [i for i in range(len(saved)) if saved[i] != expected[i]]
        self.assertEqual(differences[:10], [])

        # A short file: its message, no download, and the window keeps the save it showed.
        self.choose("cbSavedFiles", text="short.osv")
        self.assertEqual(self.message(), '存档文件"short.osv"只有 100 字节, 不足 6678 字节, 不是有效的存档')
        self.answer()
        self.assertEqual(Select(self.by_id("cbSavedFiles")).first_selected_option.text, "demo.osv")
        self.assertTrue(self.no_download())

    def test_a_party_line_beyond_the_roster_keeps_the_shown_character(self):
        original = synthetic_save(20)
        original[PARTY:PARTY + 6] = bytes([2, 82, 0, 9, 9, 9])
        self.load(("party.osv", bytes(original)))
        self.choose("cbSavedFiles", 0)
        self.assertEqual(self.options("lstCurMan")[1], "82")
        self.choose("cbmyMan", 1)
        self.driver.find_elements(By.CSS_SELECTOR, "#lstCurMan option")[1].click()
        self.settle()
        self.assertEqual(Select(self.by_id("cbmyMan")).all_selected_options, [])
        self.type_into("Text1_0", "33")
        self.click("lbSave")
        self.assertEqual(self.message(), self.saved_as_download("party.osv"))
        self.answer()
        saved = self.wait_for_download("party.osv")
        self.assertEqual(saved[RECORD(1):RECORD(1) + 2], (33).to_bytes(2, "little"))
        self.assertEqual(saved[PARTY:PARTY + 6], bytes([2, 82, 0, 0, 0, 0]))

    def test_an_item_save_answered_with_cancel_is_downloaded_and_stays_in_the_modal_item_editor(self):
        original = synthetic_save(21)
        self.load(("stay.osv", bytes(original)))
        self.choose("cbSavedFiles", 0)
        self.click("lbItemEditor")
        self.driver.find_elements(By.CSS_SELECTOR, "#lstItem option")[0].click()
        self.settle()
        self.click("lbItemSave")
        self.assertEqual(self.message(), self.saved_as_download("stay.osv", items=True))
        self.answer(ok=False)
        expected = bytearray(original)
        expected[NORMAL_ITEMS:NORMAL_ITEMS + 4] = bytes([0x01, 0x10, 0, 0])
        self.assertEqual(self.wait_for_download("stay.osv"), bytes(expected))
        self.assertTrue(self.by_id("frmItemEditor").is_displayed())
        self.assertFalse(self.by_id("frmMain").is_displayed())
        self.assertEqual(self.options("lstItem"), ["[1001]头巾"])

        # No other save can be opened while the item editor holds this one, as on the desktop.
        other = os.path.join(self.folder, "other.osv")
        with open(other, "wb") as file:
            file.write(bytes(synthetic_save(22)))
        self.assertFalse(self.by_id("openSave").is_enabled())
        self.click("lbItemClose")
        self.by_id("openSave").send_keys(other)
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles") == ["other.osv"])

    def test_the_keyboard_runs_as_in_the_windows(self):
        original = synthetic_save(23)
        self.load(("keys.osv", bytes(original)))
        self.choose("cbSavedFiles", 0)

        # Tab: the sheet row by row (the hidden rune picker left out), then the party list, then
        # the bottom strip.
        self.driver.execute_script("document.getElementById('cbmyMan').focus()")
        visited = []
        while len(visited) < 30 and (not visited or visited[-1] != "txtMoney"):
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            visited.append(self.driver.switch_to.active_element.get_attribute("id"))
        self.assertEqual(visited, [
            "Text1_0", "Text1_1", "Text1_19", "Text1_2", "Text1_3", "Text1_8", "Text1_4", "Text1_6",
            "Text1_9", "Text1_5", "Text1_7", "Text1_10",
            "Text1_11", "Text1_15", "cbZB_0", "Text1_12", "Text1_16", "cbZB_1",
            "Text1_13", "Text1_17", "cbZB_2", "Text1_14", "Text1_18",
            "lstCurMan", "cbSavedFiles", "txtMyName", "txtMoney"])

        # The arrow keys in the party list choose the member as a click does.
        roster = self.options("cbmyMan")
        self.driver.find_elements(By.CSS_SELECTOR, "#lstCurMan option")[0].click()
        self.settle()
        self.by_id("lstCurMan").send_keys(Keys.ARROW_DOWN)
        self.settle()
        self.assertEqual(Select(self.by_id("cbmyMan")).first_selected_option.text, roster[2])
        level = int.from_bytes(original[RECORD(2):RECORD(2) + 2], "little", signed=True)
        self.assertEqual(self.by_id("Text1_0").get_attribute("value"), str(level))

    def test_keys_and_label_buttons_act_as_in_the_windows(self):
        original = synthetic_save(31)
        self.load(("keys.osv", bytes(original)))
        self.choose("cbSavedFiles", 0)
        lines = lambda: len(self.options("lstCurMan"))  # noqa: E731

        # Enter and Space on a party line leave it chosen as it was, and the typed values with it.
        self.driver.find_elements(By.CSS_SELECTOR, "#lstCurMan option")[0].click()
        self.settle()
        self.type_into("Text1_0", "77")
        for key in (Keys.ENTER, Keys.SPACE):
            self.by_id("lstCurMan").send_keys(key)
            self.settle()
        self.assertEqual(self.by_id("Text1_0").get_attribute("value"), "77")

        # "+": a double-click adds once; a press let go beside the label adds nothing and leaves
        # it unpressed.
        self.choose("cbmyMan", 9)
        ActionChains(self.driver).double_click(self.by_id("lbManEditor_0")).perform()
        self.settle()
        self.assertEqual(lines(), 4)
        ActionChains(self.driver).click_and_hold(self.by_id("lbManEditor_0")).move_by_offset(0, 40) \
            .release().perform()
        self.settle()
        self.assertEqual(lines(), 4)
        self.assertNotIn("pressed", self.by_id("lbManEditor_0").get_attribute("class"))

        # The item editor: Space and Enter keep a line, Delete removes it; Escape closes.
        self.click("lbItemEditor")
        normal = self.options("lstItem")
        self.driver.execute_script("const l = document.getElementById('lstItem'); l.focus(); l.selectedIndex = 0;")
        for key in (Keys.SPACE, Keys.ENTER):
            self.by_id("lstItem").send_keys(key)
            self.settle()
        self.assertEqual(self.options("lstItem"), normal)
        self.by_id("lstItem").send_keys(Keys.DELETE)
        self.settle()
        self.assertEqual(self.options("lstItem"), normal[1:])
        self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.settle()
        self.assertFalse(self.by_id("frmItemEditor").is_displayed())
        self.assertTrue(self.by_id("frmMain").is_displayed())

    def test_both_windows_stand_as_the_editors_layout_places_them(self):
        # Each control's corner from its window's, as drawn, against the layout's twips; and the
        # main window's focusable children in the layout's tab order.
        measure = """
            const [name, done] = arguments;
            OsvCore().then((core) => {
              const layout = core.windows().layout;
              const ids = { frmItemEditor: { lbSave: "lbItemSave", lbClose: "lbItemClose" } };
              const window = document.getElementById(name).getBoundingClientRect();
              const misplaced = [];
              for (const control of layout[name].controls) {
                const id = ids[name]?.[control.name] ?? control.name.replace(/\\((\\d+)\\)$/, "_$1");
                const element = document.getElementById(id);
                const want = control.place.slice(0, 2).map((t) => Math.round(t / layout.twipsPerPixel));
                const box = element?.getBoundingClientRect();
                const got = box && [box.left - window.left, box.top - window.top].map(Math.round);
                if (!element || (!element.hidden && String(got) !== String(want))) {
                  misplaced.push([control.name, want, got]);
                }
              }
              const tabOrder = [...document.getElementById(name).children]
                .filter((child) => child.matches("input, select"))
                .map((child) => child.id.replace(/_(\\d+)$/, "($1)"));
              done([misplaced, tabOrder, layout[name].tabOrder]);
            });"""
        self.load(("a.osv", synthetic_save(40)))
        self.choose("cbSavedFiles", text="a.osv")
        misplaced, tab_order, expected = self.driver.execute_async_script(measure, "frmMain")
        self.assertEqual(misplaced, [])
        self.assertEqual(tab_order, expected)
        self.click("lbItemEditor")
        misplaced, _, _ = self.driver.execute_async_script(measure, "frmItemEditor")
        self.assertEqual(misplaced, [])

    def test_choosing_the_shown_save_or_character_again_reads_it_again(self):
        # The events Chromium raises, seen with a real mouse on its own list: a click that opens
        # the list, then the pick, which raises no change when it is the shown entry.
        mouse = """
            const [id, steps] = arguments;
            const select = document.getElementById(id);
            const raise = (...types) => types.forEach((type) => select.dispatchEvent(
              new (type.startsWith("pointer") ? PointerEvent : MouseEvent)(type, { bubbles: true })));
            for (const step of steps) {
              if (step === "open") raise("pointerdown", "mousedown", "pointerup", "mouseup", "click");
              if (step === "pick") raise("pointerup", "mouseup", "click");
            }"""
        self.load(("a.osv", synthetic_save(41)))
        self.choose("cbSavedFiles", text="a.osv")
        self.choose("cbmyMan", 2)
        shown = [self.by_id(box).get_attribute("value") for box in ("txtMoney", "Text1_0")]
        for select, box in (("cbSavedFiles", "txtMoney"), ("cbmyMan", "Text1_0")):
            with self.subTest(select=select):
                self.type_into(box, "7")
                # Opened and closed by a click elsewhere: nothing chosen, the typed value stays.
                self.driver.execute_script(mouse, select, ["open"])
                self.settle()
                self.assertEqual(self.by_id(box).get_attribute("value"), "7")
                self.driver.execute_script(mouse, select, ["open", "pick"])
                self.settle()
                self.assertEqual([self.by_id(b).get_attribute("value") for b in ("txtMoney", "Text1_0")], shown)

    def test_hand_cursors_and_a_readable_closing_text(self):
        self.load()
        for label in ("lbFocum", "lbItemEditor"):
            self.assertIn("hand.cur", self.by_id(label).value_of_css_property("cursor"), label)
        self.click("lbClose")
        shown = self.driver.execute_script("""
            const style = (element) => getComputedStyle(element);
            const closed = document.getElementById("closed");
            return [style(closed).color, style(closed.querySelector("a")).color, style(document.body).backgroundColor];""")
        luminance = lambda rgb: 0.05 + sum(  # noqa: E731
            weight * ((c / 255) / 12.92 if c / 255 <= 0.03928 else ((c / 255 + 0.055) / 1.055) ** 2.4)
            for weight, c in zip((0.2126, 0.7152, 0.0722), map(int, rgb[rgb.index("(") + 1:-1].split(",")[:3])))
        for text in shown[:2]:  # the contrast asked of body text
            self.assertGreaterEqual(luminance(text) / luminance(shown[2]), 4.5, text)

    def test_the_sites_pictures_are_the_skins_pixels(self):
        self.load()
        types = {".jpg": "image/jpeg", ".gif": "image/gif"}
        for name in sorted(os.listdir(os.path.join(SITE, "skin"))):
            kind = types.get(os.path.splitext(name)[1])
            if kind is None:
                continue
            with open(os.path.join(SKIN, name), "rb") as file:
                drawn = f"data:{kind};base64," + base64.b64encode(file.read()).decode()
            differ = self.driver.execute_async_script(PIXELS_COMPARED, "skin/" + name, drawn)
            self.assertEqual(differ, "", name)

    def test_picked_files_list_as_a_folder_and_a_new_list_keeps_the_shown_save(self):
        save = synthetic_save(32)
        self.load()
        self.pick(("notes.txt", b"12"), (".hidden.osv", save), ("b.osv", save), ("a.osv", save),
                  listed=["a.osv", "b.osv"])
        self.choose("cbSavedFiles", text="a.osv")
        self.type_into("txtMoney", "555")

        # The same file among the new ones: still shown, and its edits still save.
        self.pick(("a.osv", save), ("c.osv", save))
        self.assertEqual(Select(self.by_id("cbSavedFiles")).first_selected_option.text, "a.osv")
        self.assertEqual(self.by_id("txtMoney").get_attribute("value"), "555")
        self.click("lbSave")
        self.assertEqual(self.message(), self.saved_as_download("a.osv"))
        self.answer()
        self.assertEqual(self.wait_for_download("a.osv")[MONEY:MONEY + 4], (555).to_bytes(4, "little"))

        # A list without it: nothing shown, nothing to save.
        self.pick(("c.osv", save))
        self.assertEqual(self.by_id("cbSavedFiles").get_attribute("selectedIndex"), "-1")
        self.assertEqual([self.by_id(box).get_attribute("value") for box in ("txtMyName", "txtMoney", "Text1_0")],
                         ["", "", ""])
        self.assertEqual(self.options("lstCurMan"), [])
        self.click("lbSave")
        self.assertEqual(self.message(), "请打开存档")
        self.answer()

    def drop(self, name, data, x, y):
        """Drags the file `name` (with `data`) from outside and drops it at page point x, y, as
        the browser's own drag and drop does."""
        path = os.path.join(self.folder, name)
        with open(path, "wb") as file:
            file.write(data)
        drag = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.driver.execute_cdp_cmd("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": drag})
        self.settle()

    def test_a_save_dropped_on_the_main_window_is_listed_and_shown(self):
        original = synthetic_save(24)
        self.load(("kept.osv", bytes(original)))
        page = self.driver.current_url
        window = self.driver.execute_script("return document.getElementById('frmMain').getBoundingClientRect().toJSON()")
        title = (window["left"] + 100, window["top"] + 15)
        # Beside the windows: nothing is opened, and the browser does not leave the page for the file.
        self.drop("beside.osv", bytes(original), window["right"] + 40, window["top"] + 100)
        self.assertEqual(self.driver.current_url, page)
        self.assertEqual(self.options("cbSavedFiles"), ["kept.osv"])
        self.drop("notes.txt", b"12", *title)
        self.assertEqual(self.message(), '"notes.txt"既不是文件夹, 也不是.osv存档文件')
        self.answer()
        self.assertEqual(self.options("cbSavedFiles"), ["kept.osv"])

        dropped = bytearray(original)
        dropped[MONEY:MONEY + 4] = (999).to_bytes(4, "little")
        self.drop("dropped.osv", bytes(dropped), *title)
        self.assertEqual(self.options("cbSavedFiles"), ["dropped.osv"])
        self.assertEqual(Select(self.by_id("cbSavedFiles")).first_selected_option.text, "dropped.osv")
        self.assertEqual(self.by_id("txtMoney").get_attribute("value"), "999")
        self.type_into("txtMoney", "1000")
        self.click("lbSave")
        self.assertEqual(self.message(), self.saved_as_download("dropped.osv"))
        self.answer()
        dropped[MONEY:MONEY + 4] = (1000).to_bytes(4, "little")
        self.assertEqual(self.wait_for_download("dropped.osv"), bytes(dropped))

    def test_after_a_save_the_name_box_shows_the_name_as_stored(self):
        self.load(("name.osv", bytes(synthetic_save(25))))
        self.choose("cbSavedFiles", 0)
        self.type_into("txtMyName", "张三李四")  # four characters, but room for two
        self.click("lbSave")
        self.assertEqual(self.message(), self.saved_as_download("name.osv"))
        self.assertEqual(self.by_id("txtMyName").get_attribute("value"), "张三")
        self.answer()
        self.assertEqual(self.wait_for_download("name.osv")[HERO_NAME:HERO_NAME + 4], "张三".encode("gbk"))

    def test_refusals_give_their_messages_and_no_download(self):
        full = synthetic_save(16)
        for slot in range(30):
            full[NORMAL_ITEMS + 2 * slot:NORMAL_ITEMS + 2 * slot + 2] = bytes([0x01, 0x09])
        self.load()
        for element_id, text in (("lbSave", "请打开存档"), ("lbItemEditor", "先打开存档文件")):
            self.click(element_id)
            self.assertEqual(self.message(), text, element_id)
            self.answer()

        self.load(("full.osv", bytes(full)))
        self.choose("cbSavedFiles", 0)
        self.choose("cbmyMan", 0)
        for _ in range(3):
            self.click("lbManEditor_0")
        self.assertEqual(len(self.options("lstCurMan")), 6)
        self.click("lbManEditor_0")
        self.assertEqual(self.message(), "只能使用6个角色哦,^_^")
        self.answer()
        self.assertEqual(len(self.options("lstCurMan")), 6)

        for box, text in (("Text1_0", "32768"), ("Text1_4", "256"), ("txtMoney", "1e10"), ("Text1_11", "16")):
            shown = self.by_id(box).get_attribute("value")
            self.type_into(box, text)
            self.click("lbSave")
            self.assertEqual(self.message(), "你输入的部分数值过大!", box)
            self.answer()
            self.assertTrue(self.no_download(), box)
            self.type_into(box, shown)

        self.click("lbItemEditor")
        self.driver.find_elements(By.CSS_SELECTOR, "#lstItemAll option")[87].click()
        self.assertEqual(self.message(), "普通物品最多30个")
        self.answer()
        self.assertEqual(len(self.options("lstItem")), 30)
        self.click("lbItemClose")
        self.assertTrue(self.by_id("frmMain").is_displayed())
        self.assertTrue(self.no_download())

    # The page's private file system stands in for the player's folder: the same kind of folder
    # handle that the folder picker gives.
    FOLDER_SCRIPT = """
        const [files, fresh, done] = arguments;
        (async () => {
          const root = await navigator.storage.getDirectory();
          if (fresh) await root.removeEntry("save", { recursive: true }).catch(() => {});
          const folder = await root.getDirectoryHandle("save", { create: true });
          for (const [path, bytes] of files) {
            if (bytes === null) {
              await folder.getDirectoryHandle(path, { create: true });
              continue;
            }
            const [name, within] = path.split("/").reverse();
            const parent = within ? await folder.getDirectoryHandle(within, { create: true }) : folder;
            const writable = await (await parent.getFileHandle(name, { create: true })).createWritable();
            await writable.write(new Uint8Array(bytes));
            await writable.close();
          }
          window.showDirectoryPicker = async () => folder;
          done();
        })();"""

    def folder_files(self, subfolder=None):
        """The folder's files (name: bytes), or its subfolder's."""
        files = self.driver.execute_async_script("""
            const [subfolder, done] = arguments;
            (async () => {
              let folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("save");
              if (subfolder) folder = await folder.getDirectoryHandle(subfolder).catch(() => null);
              const files = {};
              for await (const [name, handle] of folder ? folder.entries() : []) {
                if (handle.kind === "file") files[name] = [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
              }
              done(files);
            })();""", subfolder)
        return {name: bytes(data) for name, data in files.items()}

    def money_saved_in_place(self, name, original, money):
        """Chooses `name`, saves `money` into it and checks the file holds just that edit;
        gives the file's bytes."""
        self.choose("cbSavedFiles", text=name)
        self.type_into("txtMoney", str(money))
        self.click("lbSave")
        self.assertEqual(self.message(), "保存完成")
        self.answer()
        expected = bytearray(original)
        expected[MONEY:MONEY + 4] = money.to_bytes(4, "little")
        self.assertEqual(self.folder_files()[name], bytes(expected))
        return expected

    def make_folder(self, files, fresh=True):
        """Puts `files` (name or subfolder/name: bytes, or None for a folder) into the stand-in
        folder."""
        entries = [[name, None if data is None else list(data)] for name, data in files.items()]
        self.driver.execute_async_script(self.FOLDER_SCRIPT, entries, fresh)

    def test_a_folder_is_listed_and_its_saves_written_in_place_after_a_backup(self):
        original = synthetic_save(18)
        self.load()
        self.make_folder({"a.osv": original, "B.OSV": synthetic_save(19), ".hidden.osv": original,
                          "notes.txt": b"12", "old.osv": None})
        self.click("openFolder")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.assertEqual(sorted(self.options("cbSavedFiles")), ["B.OSV", "a.osv"])

        expected = self.money_saved_in_place("a.osv", original, 777)
        backups = self.folder_files("backup")
        self.assertEqual(len(backups), 1, backups.keys())
        [(backup, kept)] = backups.items()
        self.assertTrue(backup.startswith("a.osv.") and backup.endswith(".bak"), backup)
        self.assertEqual(kept, bytes(original))

        # The game saves meanwhile: the page asks, and Cancel writes nothing.
        changed = bytearray(expected)
        changed[MONEY:MONEY + 4] = (4242).to_bytes(4, "little")
        self.make_folder({"a.osv": changed}, fresh=False)
        self.type_into("txtMoney", "888")
        question = '存档文件"a.osv"在读取之后被其他程序(例如游戏)修改过。\n按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。'
        self.click("lbSave")
        self.assertEqual(self.message(), question)
        self.answer(ok=False)
        self.assertEqual(self.folder_files()["a.osv"], bytes(changed))
        self.click("lbSave")
        self.assertEqual(self.message(), question)
        # A warning whose Return answers Cancel.
        self.assertEqual(self.driver.execute_script(
            "return [document.getElementById('messageIcon').className, document.activeElement.id]"),
            ["warning", "messageCancel"])
        # Changed again while the question is open: OK overwrites only what it asked about, so it
        # asks again.
        changed[MONEY:MONEY + 4] = (4343).to_bytes(4, "little")
        self.make_folder({"a.osv": changed}, fresh=False)
        self.answer(ok=True)
        self.assertEqual(self.message(), question)
        self.assertEqual(self.folder_files()["a.osv"], bytes(changed))
        self.answer(ok=True)
        self.assertEqual(self.message(), "保存完成")
        self.answer()
        expected[MONEY:MONEY + 4] = (888).to_bytes(4, "little")
        self.assertEqual(self.folder_files()["a.osv"], bytes(expected))
        self.assertEqual(list(self.folder_files("backup")), [backup])  # one backup a file a run
        self.assertTrue(self.no_download())

        # A save that has gone from the folder is not made anew.
        self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.storage.getDirectory().then((root) => root.getDirectoryHandle("save"))
              .then((folder) => folder.removeEntry("a.osv")).then(done);""")
        self.click("lbSave")
        self.assertIn("文件不存在", self.message())
        self.answer()
        self.assertNotIn("a.osv", self.folder_files())


    # Queues other programs' writes: each write of the page into a folder's file, once the
    # browser has made its copy of the file and before the page closes it, runs the next one.
    # A write is [name, [[position, bytes], ...], new length or null]; it goes through the
    # browser's own writer, which replaces the file on close as any program that writes a new
    # file and renames it over the old does.
    WRITERS_BETWEEN_COPY_AND_CLOSE = """
        const [writers, done] = arguments;
        const createWritable = FileSystemFileHandle.prototype.createWritable;
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("save");
        FileSystemFileHandle.prototype.createWritable = async function (options) {
          const copy = await createWritable.call(this, options);
          const writer = options?.keepExistingData ? writers.shift() : undefined;
          if (writer) {
            const [name, pieces, length] = writer;
            const [file, within] = name.split("/").reverse();
            const parent = within ? await folder.getDirectoryHandle(within, { create: true }) : folder;
            const other = await createWritable.call(await parent.getFileHandle(file, { create: true }),
                                                    { keepExistingData: true });
            for (const [position, bytes] of pieces) {
              await other.write({ type: "write", position, data: new Uint8Array(bytes) });
            }
            if (length !== null) await other.truncate(length);
            await other.close();
          }
          return copy;
        };
        done();"""

    def other_writers(self, *writers):
        self.driver.execute_async_script(
            "(async () => {" + self.WRITERS_BETWEEN_COPY_AND_CLOSE + "})();",
            [[name, [[at, list(data)] for at, data in pieces], length] for name, pieces, length in writers])

    def open_folder_save(self, name, data):
        self.load()
        self.make_folder({name: data})
        self.click("openFolder")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.choose("cbSavedFiles", text=name)

    def test_a_folder_write_never_undoes_another_program_that_wrote_meanwhile(self):
        original = synthetic_save(28)
        question = '存档文件"a.osv"在读取之后被其他程序(例如游戏)修改过。\n按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。'
        # Another program's write between the page's copy and its close. The page then saves
        # again from the file as it is now, as the windows would have saved into it: what the
        # save does not write stays theirs, unasked (a byte the page does not edit, a longer
        # file); where they wrote what the save writes, it asks, and Cancel keeps theirs.
        ours = (777).to_bytes(4, "little")
        for pieces, length, asked in (([(100, b"\x5a")], None, False), ([], len(original) + 1, False),
                                      ([(MONEY + 3, b"\x01")], None, True)):
            with self.subTest(pieces=pieces, length=length):
                self.open_folder_save("a.osv", original)
                self.other_writers(("a.osv", pieces, length))
                self.type_into("txtMoney", "777")
                self.click("lbSave")
                self.assertEqual(self.message(), question if asked else "保存完成")
                theirs = bytearray(original) + bytes((length or len(original)) - len(original))
                for at, data in pieces:
                    theirs[at:at + len(data)] = data
                self.answer(ok=not asked)
                if not asked:
                    theirs[MONEY:MONEY + 4] = ours
                self.assertEqual(self.folder_files()["a.osv"], bytes(theirs))
                self.assertFalse([n for n in self.folder_files() if n.endswith(".crswap")])

        # Agreed, and written again meanwhile: saved again over the second write, asked where it
        # wrote what the save writes; agreed, their writes stay beside the page's edit.
        self.open_folder_save("a.osv", original)
        self.other_writers(("a.osv", [(100, b"\x5a")], None), ("a.osv", [(MONEY + 3, b"\x01")], None))
        self.type_into("txtMoney", "777")
        self.click("lbSave")
        self.assertEqual(self.message(), question)
        self.answer(ok=True)
        self.assertEqual(self.message(), "保存完成")
        self.answer()
        expected = bytearray(original)
        expected[100] = 0x5A
        expected[MONEY:MONEY + 4] = ours
        self.assertEqual(self.folder_files()["a.osv"], bytes(expected))

    def test_a_folder_write_that_fails_leaves_the_next_save_unasked(self):
        """A failed write of the backup (the first write) or of the save itself (the second)
        writes nothing, and the next save goes through without a question."""
        original = synthetic_save(30)
        for failing in (1, 2):
            with self.subTest(failing=failing):
                self.open_folder_save("a.osv", original)
                self.driver.execute_script("""
                    let left = arguments[0];
                    const write = FileSystemWritableFileStream.prototype.write;
                    FileSystemWritableFileStream.prototype.write = function (...args) {
                      if (--left > 0) return write.apply(this, args);
                      FileSystemWritableFileStream.prototype.write = write;
                      return Promise.reject(new DOMException("磁盘已满", "QuotaExceededError"));
                    };""", failing)
                self.type_into("txtMoney", "777")
                self.click("lbSave")
                self.assertEqual(self.message(), '写入存档文件"a.osv"失败: 磁盘已满')
                self.answer()
                self.assertEqual(self.folder_files()["a.osv"], bytes(original))
                self.click("lbSave")
                self.assertEqual(self.message(), "保存完成")
                self.answer()
                self.assertEqual(self.folder_files()["a.osv"][MONEY:MONEY + 4], (777).to_bytes(4, "little"))
                [(_, backup)] = self.folder_files("backup").items()
                self.assertEqual(backup, bytes(original))

    def test_files_from_the_browsers_picker_are_written_in_place_with_the_backup_downloaded(self):
        original, other = synthetic_save(33), synthetic_save(34)
        self.load()
        self.make_folder({"a.osv": original, "b.osv": other, "notes.txt": b"12"})
        self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.storage.getDirectory().then((root) => root.getDirectoryHandle("save")).then((folder) => {
              window.showOpenFilePicker = async () =>
                Promise.all(["notes.txt", "b.osv", "a.osv"].map((name) => folder.getFileHandle(name)));
              done();
            });""")
        self.driver.find_element(By.CSS_SELECTOR, "#opening .open").click()
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.assertEqual(sorted(self.options("cbSavedFiles")), ["a.osv", "b.osv"])
        self.money_saved_in_place("a.osv", original, 777)
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: os.listdir(self.downloads))
        [backup] = os.listdir(self.downloads)
        self.assertTrue(backup.startswith("a.osv.") and backup.endswith(".bak"), backup)
        self.assertEqual(self.wait_for_download(backup), bytes(original))

        # A file the player does not let the page write is not written.
        self.driver.execute_script("""
            const query = FileSystemHandle.prototype.queryPermission;
            const request = FileSystemHandle.prototype.requestPermission;
            FileSystemHandle.prototype.queryPermission = async () => "prompt";
            FileSystemHandle.prototype.requestPermission = async () => {
              FileSystemHandle.prototype.queryPermission = query;
              FileSystemHandle.prototype.requestPermission = request;
              return "denied";
            };""")
        self.type_into("txtMoney", "888")
        self.click("lbSave")
        self.assertEqual(self.message(), '浏览器没有允许写入存档文件"a.osv", 没有保存。')
        self.answer()
        self.assertEqual(self.folder_files()["a.osv"][MONEY:MONEY + 4], (777).to_bytes(4, "little"))

        # The last look before the browser moves its copy over the file holds here too.
        self.other_writers(("a.osv", [(MONEY + 3, b"\x01")], None))
        self.type_into("txtMoney", "888")
        self.click("lbSave")
        self.assertIn("在读取之后被其他程序", self.message())
        self.answer(ok=False)
        self.assertEqual(self.folder_files()["a.osv"][MONEY:MONEY + 4], (777).to_bytes(3, "little") + b"\x01")
        self.assertTrue(self.no_download())

    def test_a_save_the_windows_start_while_the_page_writes_is_left_to_them(self):
        original = synthetic_save(29)
        self.open_folder_save("a.osv", original)
        self.other_writers(("backup/a.osv.journal", [(0, b"journal")], None))
        self.type_into("txtMoney", "777")
        self.click("lbSave")
        self.assertIn('存档"a.osv"上次的保存没有完成', self.message())
        self.answer()
        self.assertEqual(self.folder_files()["a.osv"], bytes(original))

    def test_a_save_cut_off_in_the_windows_is_left_to_them(self):
        """The windows' journal of a save they were cut off in: the page neither reads nor writes
        that save, and the other saves of the folder stay usable."""
        cut, other = synthetic_save(26), synthetic_save(27)
        journal = b"journal of the old bytes"
        self.load()
        self.make_folder({"cut.osv": cut, "other.osv": other, "backup/cut.osv.journal": journal,
                          "backup/other.osv.20261222-080000.bak": other})
        self.click("openFolder")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.choose("cbSavedFiles", text="other.osv")
        self.choose("cbSavedFiles", text="cut.osv")
        text = self.message()
        self.assertIn('存档"cut.osv"上次的保存没有完成', text)
        self.assertIn("backup/cut.osv.journal", text)
        self.assertIn("网页不读也不写这个存档", text)
        self.answer()
        self.assertEqual(Select(self.by_id("cbSavedFiles")).first_selected_option.text, "other.osv")

        self.type_into("txtMoney", "31")
        self.click("lbSave")
        self.assertEqual(self.message(), "保存完成")
        self.answer()
        files, backups = self.folder_files(), self.folder_files("backup")
        self.assertEqual(files["cut.osv"], bytes(cut))
        self.assertEqual(files["other.osv"][MONEY:MONEY + 4], (31).to_bytes(4, "little"))
        self.assertEqual(backups.pop("cut.osv.journal"), journal)
        self.assertEqual(backups.pop("other.osv.20261222-080000.bak"), bytes(other))
        [(made, kept)] = backups.items()  # the save's own backup, beside the earlier one
        self.assertTrue(made.startswith("other.osv.") and made.endswith(".bak"), made)
        self.assertEqual(kept, bytes(other))

    # ---- the safety net: backups, restore, comparison, folders opened last ----------------------

    def list_dialog(self):
        """The list dialog's heading, lines and details, waiting for it."""
        WebDriverWait(self.driver, TIMEOUT).until(
            lambda d: d.execute_script("return document.getElementById('listDialog').open"))
        return self.driver.execute_script("""
            const list = document.getElementById('listLines');
            return [document.getElementById('listHeading').textContent,
                    list.checkVisibility() ? [...list.options].map((o) => o.text) : [],
                    document.getElementById('listDetails').textContent];""")

    def list_button(self, text):
        self.driver.find_element(By.XPATH, f"//div[@id='listButtons']/button[text()='{text}']").click()
        self.settle()

    def with_money(self, save, money):
        changed = bytearray(save)
        changed[MONEY:MONEY + 4] = money.to_bytes(4, "little")
        return bytes(changed)

    def test_a_folder_saves_backups_restored_in_place_and_the_restore_undone(self):
        now = bytes(synthetic_save(40))
        older = self.with_money(now, 500)
        longer = older + b"\0"
        self.load()
        self.make_folder({"a.osv": now, "b.osv": synthetic_save(41),
                          "backup/a.osv.20261220-100000.bak": older,
                          "backup/a.osv.20261219-090000.bak": longer,
                          "backup/b.osv.20261221-100000.bak": older})
        self.click("openFolder")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.choose("cbSavedFiles", text="a.osv")
        self.click("restoreBackups")
        heading, lines, details = self.list_dialog()
        self.assertEqual(heading, '存档"a.osv"的备份 (最新的在前), 以及恢复它会改动什么:')
        self.assertEqual(len(lines), 2, lines)  # b.osv's backup is not a.osv's
        self.assertTrue(lines[0].startswith("2026-12-20 10:00:00"), lines)
        self.assertIn("金钱 12345 → 500", lines[0])
        self.assertTrue(lines[1].startswith("2026-12-19 09:00:00"), lines)
        self.assertEqual(details, "金钱 12345 → 500")

        # A backup of another length is refused with nothing written anywhere.
        before, backups_before = self.folder_files(), self.folder_files("backup")
        self.choose("listLines", index=1)
        self.list_button("恢复")
        self.assertEqual(self.message(), '备份有 6679 字节, 存档"a.osv"有 6678 字节, 长度不同, 不能恢复。存档没有被修改。')
        self.answer()
        self.assertEqual(self.folder_files(), before)
        self.assertEqual(self.folder_files("backup"), backups_before)

        # The question tells what changes; Cancel writes nothing.
        self.choose("listLines", index=0)
        self.list_button("恢复")
        question = self.message()
        self.assertEqual(question, '用 2026-12-20 10:00:00 的备份恢复存档"a.osv"? 恢复会改动:\n金钱 12345 → 500\n'
                         "恢复之前会先备份存档现在的内容。按[确定]恢复, 按[取消]不恢复。")
        self.answer(ok=False)
        self.assertEqual(self.folder_files(), before)

        self.list_button("恢复")
        self.assertEqual(self.message(), question)
        self.answer()
        self.assertEqual(self.message(), "已恢复")
        self.answer()
        self.assertEqual(self.folder_files()["a.osv"], older)
        self.assertEqual(self.by_id("txtMoney").get_attribute("value"), "500")
        made = {name: data for name, data in self.folder_files("backup").items() if name not in backups_before}
        self.assertEqual(list(made.values()), [now], made.keys())  # the state before, kept first

        # Undone by restoring the backup the restore made, which now comes first.
        self.click("restoreBackups")
        _, lines, details = self.list_dialog()
        self.assertEqual(len(lines), 3, lines)
        self.assertEqual(details, "金钱 500 → 12345")
        self.list_button("恢复")
        self.assertIn("金钱 500 → 12345", self.message())
        self.answer()
        self.assertEqual(self.message(), "已恢复")
        self.answer()
        self.assertEqual(self.folder_files()["a.osv"], now)
        self.assertEqual(self.folder_files()["b.osv"], before["b.osv"])
        self.assertTrue(self.no_download())

    def test_a_restore_asks_before_overwriting_what_the_game_wrote_meanwhile(self):
        now = bytes(synthetic_save(42))
        self.load()
        self.make_folder({"a.osv": now, "backup/a.osv.20261220-100000.bak": self.with_money(now, 7)})
        self.click("openFolder")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.choose("cbSavedFiles", text="a.osv")
        self.click("restoreBackups")
        self.list_dialog()
        self.list_button("恢复")
        self.assertIn("金钱 12345 → 7", self.message())
        game = self.with_money(now, 4242)
        self.make_folder({"a.osv": game}, fresh=False)
        self.answer()
        self.assertEqual(self.message(), '存档文件"a.osv"在读取之后被其他程序(例如游戏)修改过。\n'
                         "按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。")
        self.answer(ok=False)
        self.assertEqual(self.folder_files()["a.osv"], game)
        self.assertEqual(list(self.folder_files("backup")), ["a.osv.20261220-100000.bak"])

        # Asked afresh, the question shows the game's save; OK keeps what the game wrote as the
        # new backup before the restore writes.
        self.list_button("恢复")
        self.assertIn("金钱 4242 → 7", self.message())
        self.answer()
        self.assertEqual(self.message(), "已恢复")
        self.answer()
        self.assertEqual(self.folder_files()["a.osv"], self.with_money(now, 7))
        backups = self.folder_files("backup")
        del backups["a.osv.20261220-100000.bak"]
        self.assertEqual(list(backups.values()), [game])

    def test_a_files_backup_is_offered_as_a_download(self):
        original = bytes(synthetic_save(43))
        self.load(("a.osv", original))
        self.choose("cbSavedFiles", text="a.osv")
        # While the item editor holds the save, nothing may restore over it.
        self.click("lbItemEditor")
        self.assertFalse(self.by_id("restoreBackups").is_enabled())
        self.click("lbItemClose")
        self.click("restoreBackups")
        self.assertEqual(self.message(), "这个存档还没有备份")
        self.answer()
        self.type_into("txtMoney", "66")
        self.click("lbSave")
        self.message()
        self.answer()
        self.wait_for_download("a.osv")
        self.click("restoreBackups")
        heading, [line], details = self.list_dialog()
        self.assertIn("网页不能把备份写回单独打开的文件", heading)
        self.assertEqual(details, "金钱 66 → 12345")
        self.list_button("下载")
        [name] = os.listdir(self.downloads)
        self.assertTrue(name.startswith("a.osv.") and name.endswith(".bak"), name)
        self.assertEqual(self.wait_for_download(name), original)

    def test_the_shown_save_compared_with_another(self):
        mine = bytes(synthetic_save(44))
        other = bytearray(self.with_money(mine, 99))
        other[HERO_NAME:HERO_NAME + 4] = "小虎".encode("gbk")
        other[6000] ^= 0xFF  # a byte no field holds
        self.load(("a.osv", mine))
        self.choose("cbSavedFiles", text="a.osv")
        path = os.path.join(self.folder, "other.osv")
        with open(path, "wb") as file:
            file.write(other)
        self.by_id("compareSave").send_keys(path)
        heading, lines, details = self.list_dialog()
        self.assertEqual(heading, '从"a.osv"到"other.osv"的不同:')
        self.assertEqual(lines, [])
        self.assertEqual(details, '主角名字 "阿龙" → "小虎"\n金钱 12345 → 99\n另有 1 个字节不同: 0x1770')
        self.list_button("关闭")

        # A file too short to be a save is refused in the core's words, and no list opens.
        short = os.path.join(self.folder, "short.osv")
        with open(short, "wb") as file:
            file.write(mine[:100])
        self.by_id("compareSave").send_keys(short)
        self.assertEqual(self.message(), "文件太短, 不是存档 (至少 6678 字节)")
        self.answer()
        self.assertFalse(self.driver.execute_script("return document.getElementById('listDialog').open"))

    def test_folders_opened_last_are_offered_and_those_out_of_reach_left_out(self):
        self.load()
        self.make_folder({"a.osv": synthetic_save(45)})
        self.click("openFolder")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.storage.getDirectory().then(async (root) => {
              const other = await root.getDirectoryHandle("other", { create: true });
              window.showDirectoryPicker = async () => other;
              done();
            });""")
        self.click("openFolder")
        self.click("openFolder")  # the same folder again stays one line
        self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.storage.getDirectory().then((root) => root.removeEntry("other", { recursive: true })).then(done);""")

        self.load()  # a new visit: the page lists nothing until a folder is chosen
        self.click("recentFolders")
        _, lines, _ = self.list_dialog()
        self.assertEqual(lines, ["other", "save"])  # the last opened first
        self.list_button("选择存档文件夹")
        self.assertEqual(self.message(), "以下最近打开过的文件夹已不存在, 已从列表中去掉:\nother")
        self.answer()
        self.click("recentFolders")
        _, lines, _ = self.list_dialog()
        self.assertEqual(lines, ["save"])
        self.list_button("选择存档文件夹")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles") == ["a.osv"])

        self.driver.execute_script(
            "FileSystemDirectoryHandle.prototype.queryPermission = async () => 'denied';")
        self.click("recentFolders")
        self.assertEqual(self.message(), "浏览器不再允许打开以下最近打开过的文件夹, 已从列表中去掉:\nsave")
        self.answer()
        heading, lines, _ = self.list_dialog()
        self.assertEqual((heading, lines), ("(没有)", []))
    def test_a_journal_older_than_any_running_save_is_dealt_with_as_the_windows_do(self):
        """A journal no writer of ours can still be working on belongs to a save cut short: the
        core deals with it on opening and the player gets the windows' notice. One that does not
        fit its file is set aside, the file kept as it is, and the save then works as any other."""
        cut = synthetic_save(30)
        journal = b"journal of the old bytes"
        self.load()
        self.make_folder({"cut.osv": cut, "backup/cut.osv.journal": journal})
        # The journal was just written; the page is shown a clock past any running save.
        self.driver.execute_script("const now = Date.now; Date.now = () => now() + 60000;")
        self.click("openFolder")
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: self.options("cbSavedFiles"))
        self.choose("cbSavedFiles", text="cut.osv")
        text = self.message()
        self.assertIn('存档"cut.osv"', text)
        self.assertIn("但它的日志已损坏", text)
        self.assertNotIn("网页不读也不写这个存档", text)
        self.answer()
        self.assertEqual(Select(self.by_id("cbSavedFiles")).first_selected_option.text, "cut.osv")
        backups = self.folder_files("backup")
        self.assertNotIn("cut.osv.journal", backups)
        [aside] = [name for name in backups if name.endswith(".unused")]
        self.assertEqual(backups[aside], journal)
        self.assertEqual(self.folder_files()["cut.osv"], bytes(cut))

        self.type_into("txtMoney", "32")
        self.click("lbSave")
        self.assertEqual(self.message(), "保存完成")
        self.answer()
        self.assertEqual(self.folder_files()["cut.osv"][MONEY:MONEY + 4], (32).to_bytes(4, "little"))

if __name__ == "__main__":
    unittest.main(verbosity=2)
