// The editor's two windows in a page. Like the desktop windows it only turns controls into
// values, hands them to the core (osvweb.js, the core in WebAssembly) and shows what comes back.
// Saves live in the module's own file system under /save while the page edits them. A folder,
// or files opened with the browser's file picker, are read before every step and written back in
// place, the backup first (into the folder, or for a file as a download); files from the plain
// file input stay in the page and leave it as downloads.
(() => {
  "use strict";
  if (typeof document === "undefined") return;  // the module alone, as Node's tests load it
  const SAVE_DIR = "/save";
  const BACKUP_DIR = SAVE_DIR + "/backup";
  const DROP_DIR = "/dropped";
  const settings = {
    title: document.body.dataset.title,
    version: document.body.dataset.version,
    banners: document.body.dataset.banners.split(" "),
    forum: document.body.dataset.forum,
  };

  // ---- Layout (pixels from each window's top-left corner) ----------------------------------

  // The main window's outline pictures: [left, top, right, bottom], picture, stretched.
  const IMG_URL = [
    [[12, 42, 100, 73], "banner0.jpg", false],
    [[12, 84, 100, 115], "banner1.gif", false],
    [[12, 126, 100, 158], "banner2.jpg", true],
    [[12, 210, 100, 241], "banner3.jpg", false],
    [[12, 168, 100, 199], "banner4.jpg", false],
    [[90, 33, 352, 256], "panel_sheet.jpg", true],
    [[3, 264, 433, 290], "strip_bottom.jpg", true],
    [[3, 3, 529, 28], "strip_top.jpg", true],
    [[357, 33, 532, 163], "panel_runes.jpg", true],
    [[357, 168, 532, 256], "main_background.jpg", false],
  ];
  const BANNER_COUNT = 5;
  const IMAGE1 = [[12, 9, 520, 40], [42, 36, 58, 358], [57, 96, 133, 124], [57, 273, 133, 301],
    [132, 42, 520, 352]];

  // Captions by their Label1 index: text, x, y.
  const CAPTIONS = [
    [0, "等级", 189, 51], [1, "生命", 111, 81], [2, "EXP", 273, 51], [3, "力", 111, 108],
    [4, "守", 195, 108], [5, "魔", 111, 135], [6, "魔守", 189, 132], [7, "速", 279, 108],
    [8, "技", 279, 81], [9, "运", 279, 135], [10, "/", 195, 81], [11, "主角名字", 129, 270],
    [12, "金钱", 270, 270], [13, "魔法", 111, 156], [14, "/", 186, 159], [15, "/", 186, 180],
    [16, "/", 186, 201], [17, "/", 186, 222], [18, "武器等级", 366, 51],
    [19, "武器纹章", 366, 75], [20, "头部纹章", 366, 96], [21, "右手纹章", 366, 117],
    [22, "左手纹章", 366, 135], [25, "头盔", 243, 159], [26, "铠甲", 243, 180], [27, "盾", 243, 201],
  ];
  const TEXT1 = [[225, 48], [300, 48], [141, 78], [225, 78], [141, 108], [141, 132], [225, 105],
    [225, 132], [300, 78], [300, 105], [300, 132], [141, 156], [141, 177], [141, 198],
    [141, 219], [198, 156], [198, 177], [198, 198], [198, 219], [429, 48]];
  // The sheet's rows, left to right, for the Tab key (the magic rows follow with the armour lists).
  const SHEET_ROWS = [0, 1, 19, 2, 3, 8, 4, 6, 9, 5, 7, 10];
  const RUNE_SLOTS = [[429, 72], [429, 93], [429, 114], [429, 135]];
  const ARMOUR = [[276, 156], [276, 177], [276, 198]];
  const PICKER_START = [-9, 243];
  const PARTY_LABELS = [["+", 513, 177], ["-", 513, 204], ["#", 513, 231]];
  const [ADD, REMOVE, REPLACE] = [0, 1, 2];

  // The windows' texts, party limit and where the sheet's boxes start, from the core (windows()).
  let design = null;

  // ---- Small helpers -------------------------------------------------------------------------

  const byId = (id) => document.getElementById(id);

  function make(parent, tag, props, [x, y, width, height]) {
    const element = document.createElement(tag);
    Object.assign(element, props);
    element.style.left = x + "px";
    element.style.top = y + "px";
    if (width !== undefined) element.style.width = width + "px";
    if (height !== undefined) element.style.height = height + "px";
    parent.appendChild(element);
    return element;
  }

  function fill(select, texts) {
    select.replaceChildren(...texts.map((text) => new Option(text)));
    select.selectedIndex = -1;
  }

  // A window's outline: the union of its pictures' rectangles.
  function shapeWindow(window, rectangles) {
    const path = rectangles.map(([l, t, r, b]) => `M${l} ${t}H${r}V${b}H${l}Z`).join(" ");
    window.style.clipPath = `path("${path}")`;
  }

  function isPlainLeftPress(event) {
    return event.button === 0 && event.buttons === 1;
  }

  // Moves `window` while the left button stays down on `handle`.
  function dragWindow(window, handle) {
    handle.addEventListener("pointerdown", (event) => {
      if (!isPlainLeftPress(event)) return;
      const [x, y] = [event.clientX, event.clientY];
      const [left, top] = [parseFloat(window.style.left) || 0, parseFloat(window.style.top) || 0];
      handle.setPointerCapture(event.pointerId);
      const move = (e) => {
        window.style.left = left + e.clientX - x + "px";
        window.style.top = top + e.clientY - y + "px";
      };
      const stop = () => {
        handle.removeEventListener("pointermove", move);
        handle.removeEventListener("pointerup", stop);
      };
      handle.addEventListener("pointermove", move);
      handle.addEventListener("pointerup", stop);
    });
  }

  // Runs `handler` with the chosen line of list box `list` when the player clicks a line (also
  // one already chosen) or presses one of `keys` on it; moving with the arrow keys only moves,
  // unless `arrows`.
  function onChoose(list, handler, { arrows = false, keys = ["Enter", " "] } = {}) {
    let handled = false;
    let keyboard = false;
    const choose = () => {
      if (list.selectedIndex >= 0) queue(() => handler(list.selectedIndex));
    };
    list.addEventListener("pointerdown", () => {
      handled = false;
      keyboard = false;
    });
    list.addEventListener("keydown", (event) => {
      keyboard = true;
      if (!keys.includes(event.key)) return;
      event.preventDefault();
      choose();
    });
    list.addEventListener("change", () => {
      if (keyboard && !arrows) return;
      handled = true;
      choose();
    });
    list.addEventListener("click", () => {
      if (!handled) choose();
      handled = false;
    });
  }

  // A label that acts as a button runs `handler` once a click, also for a double-click, as the
  // windows' labels do.
  function onLabelClick(label, handler) {
    label.addEventListener("click", (event) => {
      if (event.detail <= 1) handler(event);
    });
  }

  function setOpeningEnabled(enabled) {
    byId("openSave").disabled = byId("openFolder").disabled = !enabled;
  }

  function openLink(address) {
    window.open(address, "_blank", "noopener");
  }

  // ---- Message boxes -------------------------------------------------------------------------

  const INFORMATION = "information";
  const CRITICAL = "critical";

  // Shows one message; resolves to true for OK, false for Cancel (or Escape). Return answers
  // the focused button: OK, or Cancel where that is the default.
  function showMessage(text, icon, withCancel = false, cancelIsDefault = false) {
    const dialog = byId("message");
    byId("messageCaption").textContent = settings.title;
    byId("messageIcon").className = icon;
    byId("messageText").textContent = text.replace(/\r/g, "\n");
    byId("messageCancel").hidden = !withCancel;
    return new Promise((resolve) => {
      const answer = (ok) => {
        byId("messageOk").onclick = byId("messageCancel").onclick = dialog.oncancel = null;
        dialog.close();
        resolve(ok);
      };
      byId("messageOk").onclick = () => answer(true);
      byId("messageCancel").onclick = () => answer(false);
      dialog.oncancel = (event) => {
        event.preventDefault();
        answer(!withCancel);
      };
      dialog.showModal();
      byId(withCancel && cancelIsDefault ? "messageCancel" : "messageOk").focus();
    });
  }

  // ---- The saves the page holds --------------------------------------------------------------

  // Where the opened saves come from: a folder the page may write, files it may write (their
  // handles by name), or files it may only read.
  class SaveSource {
    constructor(core) {
      this.core = core;
      this.folder = null;
      this.handles = null;
      this.mirroredBackups = new Set();
      this.seen = null;  // the folder's file as the last step read it
      core.FS.mkdir(DROP_DIR);
    }

    clear() {
      const fs = this.core.FS;
      const remove = (path) => {
        for (const name of fs.readdir(path)) {
          if (name === "." || name === "..") continue;
          const child = path + "/" + name;
          if (fs.isDir(fs.stat(child).mode)) {
            remove(child);
            fs.rmdir(child);
          } else {
            fs.unlink(child);
          }
        }
      };
      if (fs.analyzePath(SAVE_DIR).exists) remove(SAVE_DIR);
      else fs.mkdir(SAVE_DIR);
      this.mirroredBackups.clear();
    }

    path(name) {
      return SAVE_DIR + "/" + name;
    }

    has(name) {
      return this.core.FS.analyzePath(this.path(name)).exists;
    }

    bytes(name) {
      return this.core.FS.readFile(this.path(name));
    }

    // The saves are written where they came from, not only downloaded.
    get writesInPlace() {
      return this.folder !== null || this.handles !== null;
    }

    // Files from the file input: kept in the page from now on, listed as a folder of them is.
    // Gives the list and the names in it that stand for the same file as before (by name: the
    // input tells no more).
    async openFiles(files) {
      const same = this.writesInPlace ? new Set() : new Set(this.core.listSaveFiles(SAVE_DIR));
      this.clear();
      this.folder = this.handles = null;
      for (const file of files) {
        this.core.FS.writeFile(this.path(file.name), new Uint8Array(await file.arrayBuffer()));
      }
      return { names: this.core.listSaveFiles(SAVE_DIR), same };
    }

    // Files from the browser's file picker, which the page may write back.
    async openHandles(handles) {
      const same = new Set();
      for (const handle of handles) {
        const before = this.handles?.get(handle.name);
        if (before && (await before.isSameEntry(handle))) same.add(handle.name);
      }
      this.clear();
      this.folder = null;
      this.handles = new Map();
      for (const handle of handles) {
        this.core.FS.writeFile(this.path(handle.name), (await look(handle)).bytes);
        this.handles.set(handle.name, handle);
      }
      return { names: this.core.listSaveFiles(SAVE_DIR), same };
    }

    // Why `file` would not be listed, checked apart from the opened saves; empty when it would.
    async dropProblem(file) {
      const fs = this.core.FS;
      const path = DROP_DIR + "/" + file.name;
      try {
        fs.writeFile(path, new Uint8Array(await file.arrayBuffer()));
        return this.core.dropProblem(DROP_DIR, file.name);
      } catch {
        return `无法读取存档文件"${file.name}"`;  // a dropped folder, or a file gone meanwhile
      } finally {
        if (fs.analyzePath(path).exists) fs.unlink(path);
      }
    }

    // A folder: its entries (and the backups of its backup folder) stand in the module's file
    // system as empty stand-ins, so that the core lists the saves and names backups by its own
    // rules.
    async openFolder(folder) {
      const same = this.folder !== null && (await folder.isSameEntry(this.folder));
      const sameNames = new Set(same ? this.core.listSaveFiles(SAVE_DIR) : []);
      this.clear();
      this.folder = folder;
      this.handles = null;
      const fs = this.core.FS;
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === "directory") {
          fs.mkdir(this.path(name));
          if (name === "backup") {
            for await (const [backup, entry] of handle.entries()) {
              if (entry.kind === "file" && isBackup(backup)) fs.writeFile(BACKUP_DIR + "/" + backup, new Uint8Array(0));
            }
          }
        } else {
          fs.writeFile(this.path(name), new Uint8Array(0));
        }
      }
      return { names: this.core.listSaveFiles(SAVE_DIR), same: sameNames };
    }

    // A file from the picker may be read only until the player lets the page write it; the
    // browser asks then, while the click that saves still counts as the player's.
    async mayWrite(name) {
      if (!this.handles) return;
      const handle = await this.handleOf(name);
      const writable = { mode: "readwrite" };
      if ((await handle.queryPermission(writable)) === "granted") return;
      if ((await handle.requestPermission(writable).catch(() => "denied")) !== "granted") {
        throw new Refusal(`浏览器没有允许写入存档文件"${name}", 没有保存。`);
      }
    }

    async handleOf(name) {
      if (this.folder) return this.folder.getFileHandle(name);
      const handle = this.handles.get(name);
      if (!handle) throw new DOMException(name, "NotFoundError");
      return handle;
    }

    // Brings the page's copy of `name` up to date with the folder before a step reads or
    // compares it; a file gone from the folder goes from the page too, and the core says so.
    async refresh(name) {
      if (!this.writesInPlace) return;
      await this.refuseWaitingJournal(name);
      const fs = this.core.FS;
      this.seen = null;
      try {
        const handle = await this.handleOf(name);
        this.seen = { name, ...(await look(handle)) };
        fs.writeFile(this.path(name), this.seen.bytes);
      } catch (error) {
        if (error.name !== "NotFoundError") throw new Error(`读取存档文件"${name}"失败: ${error.message || error.name}`);
        if (this.has(name)) fs.unlink(this.path(name));
      }
    }

    // A save that the windows or osvtool were cut off in while saving is left to them: only they
    // can see whether that save is still going on, and they put its old bytes back.
    async refuseWaitingJournal(name) {
      if (!this.folder) return;  // a file's folder is not the page's to look into
      const journal = this.core.journalName(name);
      const backups = await this.folder.getDirectoryHandle("backup").catch(() => null);
      if (backups && (await backups.getFileHandle(journal).then(() => true, () => false))) {
        throw new Refusal(`存档"${name}"上次的保存没有完成 (程序被中断或断电), 日志在"backup/${journal}"。` +
          "请先用存档修改器的窗口或 osvtool 打开它一次, 它们会把原来的数据恢复; 网页不读也不写这个存档。");
      }
    }

    // After the core saved into the page's copy: the backup it made goes into the folder first,
    // then the bytes that changed, in place. Resolves to false, having written nothing, when
    // another program wrote the file since the page read it (the page's copy then holds what it
    // wrote); throws with the page's copy put back if a write fails.
    async writeBack(name, before) {
      if (!this.writesInPlace) return true;
      const after = this.bytes(name);
      let writable = null;
      try {
        await this.writeBackups();
        const handle = await this.handleOf(name);
        // The browser writes into a copy of the file, made here, and moves the copy over the file
        // only on close; a failure on the way leaves the file as it was.
        writable = await handle.createWritable({ keepExistingData: true });
        for (const [start, end] of changedRanges(before, after)) {
          await writable.write({ type: "write", position: start, data: after.slice(start, end) });
        }
        // Whatever another program wrote since the page read the file would be undone by that
        // move, so the page looks once more right before it.
        await this.refuseWaitingJournal(name);
        const now = await look(handle);
        if (!sameLook(this.seen, name, now)) {
          await writable.abort();
          this.core.FS.writeFile(this.path(name), now.bytes);  // what the question is about
          return false;
        }
        await writable.close();
        return true;
      } catch (error) {
        await writable?.abort().catch(() => {});
        this.core.FS.writeFile(this.path(name), before);
        if (error instanceof Refusal) throw error;
        throw new Error(`写入存档文件"${name}"失败: ${error.message || error.name}`);
      }
    }

    async writeBackups() {
      const fs = this.core.FS;
      if (!fs.analyzePath(BACKUP_DIR).exists) return;
      for (const name of fs.readdir(BACKUP_DIR)) {
        const path = BACKUP_DIR + "/" + name;
        if (!isBackup(name) || this.mirroredBackups.has(name)) continue;
        const bytes = fs.readFile(path);
        if (bytes.length === 0) continue;  // a stand-in for a backup the folder already holds
        if (!this.folder) {
          download(bytes, name);  // a file's folder is not the page's to write into
          this.mirroredBackups.add(name);
          continue;
        }
        const folder = await this.folder.getDirectoryHandle("backup", { create: true });
        const exists = await folder.getFileHandle(name).then(() => true, () => false);
        if (exists) throw new Error(`备份"${name}"已经存在`);
        const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
        try {
          await writable.write(bytes);
          await writable.close();
        } catch (error) {
          // The empty file the name made would stand in the way of every later save.
          await writable.abort().catch(() => {});
          await folder.removeEntry(name).catch(() => {});
          throw error;
        }
        this.mirroredBackups.add(name);
      }
    }

    download(name) {
      download(this.bytes(name), name);
    }
  }

  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Where the page cannot write a file back: which file holds the edit.
  function downloadedNote(name) {
    return `修改后的存档是下载的文件"${name}" (浏览器可能在名字后加上编号); ` +
      "原来的文件没有改变, 请用下载的文件替换它。";
  }

  // A refusal in the page's own words, shown as it stands.
  class Refusal extends Error {}

  // A file of the folder as the page sees it: its length, time and bytes.
  async function look(handle) {
    const file = await handle.getFile();
    return { size: file.size, modified: file.lastModified, bytes: new Uint8Array(await file.arrayBuffer()) };
  }

  function sameLook(seen, name, now) {
    return seen !== null && seen.name === name && seen.size === now.size &&
      seen.modified === now.modified && seen.bytes.every((byte, i) => byte === now.bytes[i]);
  }

  // The backups the core makes; its journals and half-written files stay the page's own.
  function isBackup(name) {
    return name.endsWith(".bak");
  }

  function changedRanges(before, after) {
    const ranges = [];
    for (let i = 0; i < after.length; ++i) {
      if (before[i] === after[i]) continue;
      const start = i;
      while (i < after.length && before[i] !== after[i]) ++i;
      ranges.push([start, i]);
    }
    return ranges;
  }

  function askOverwrite(core, name) {
    const question = core.overwriteQuestion(name);
    return showMessage(question.text, question.icon, true, question.cancelIsDefault);
  }

  // One save through `save(overwrite)`, the core's save of the page's copy: first without
  // overwriting outside changes, and if the core finds some, again once the player agreed; then,
  // in a folder, the backup and the changed bytes written back, asked again if another program
  // wrote the file meanwhile. After a write that did not reach the file, `reopen()` reads the
  // page's copy afresh, so that the core's record of the file holds what the file holds. Shows
  // what went wrong (a value out of range as `overflowMessage` where given) and resolves to true
  // when saved.
  async function saveWithGuards(source, name, save, reopen, overflowMessage = null) {
    await source.mayWrite(name);
    for (let overwrite = false; ; overwrite = true) {
      await source.refresh(name);
      const before = source.has(name) ? source.bytes(name) : null;
      const result = save(overwrite);
      if (result.outcome === "changed") {
        if (!(await askOverwrite(source.core, result.message))) return false;
        continue;
      }
      if (result.outcome !== "saved") {
        const overflow = result.outcome === "overflow" && overflowMessage;
        await showMessage(overflow ? overflowMessage : result.message, overflow ? INFORMATION : CRITICAL);
        return false;
      }
      let landed = false;
      try {
        landed = await source.writeBack(name, before);
      } catch (error) {
        reopen();
        await showMessage(error.message, CRITICAL);
        return false;
      }
      if (landed) return true;
      reopen();
      if (!(await askOverwrite(source.core, name))) return false;
    }
  }

  // ---- frmMain -------------------------------------------------------------------------------

  class MainWindow {
    constructor(core, source, names) {
      this.core = core;
      this.source = source;
      this.names = names;
      this.savedFiles = [];
      this.shownFile = -1;
      this.shownRoster = -1;  // the roster selector's choice, put back when a choice fails
      this.recordIndex = -1;  // the character whose record the sheet shows and a save writes
      this.runeSlot = 0;
      this.runeNumbers = ["", "", "", ""];
      this.unlistedArmour = [-1, -1, -1];
      this.window = byId("frmMain");
      this.build();
      this.load();
    }

    build() {
      const w = this.window;
      this.imgURL = IMG_URL.map(([[l, t, r, b], picture, stretched], k) => {
        const image = make(w, "img", { id: "imgURL_" + k, src: "skin/" + picture, alt: "", draggable: false },
          stretched ? [l, t, r - l, b - t] : [l, t]);
        if (k < BANNER_COUNT) image.className = "banner";
        return image;
      });
      for (const [index, text, x, y] of CAPTIONS) {
        make(w, "div", { id: "Label1_" + index, className: "caption", textContent: text }, [x, y]);
      }
      byId("Label1_12").style.color = "#000";
      byId("Label1_11").style.letterSpacing = "-1.5px";

      this.lbMe = make(w, "div", { id: "lbMe" }, [12, 9, 469, 19]);
      const texts = design.texts;
      this.lbMini = make(w, "div", { id: "lbMini", className: "button", textContent: texts.minimise, title: texts.minimiseTip }, [489, 6, 13, 19]);
      this.lbClose = make(w, "div", { id: "lbClose", className: "button", textContent: texts.close, title: texts.closeTip }, [513, 6, 13, 19]);

      this.cbSavedFiles = make(w, "select", { id: "cbSavedFiles" }, [9, 267, 109, 20]);
      this.txtMyName = make(w, "input", { id: "txtMyName", maxLength: 4 }, [180, 267, 82, 19]);
      this.txtMoney = make(w, "input", { id: "txtMoney", maxLength: 6 }, [300, 267, 82, 19]);
      this.lbSave = make(w, "div", { id: "lbSave", className: "button", textContent: texts.save }, [396, 270, 31, 19]);

      this.cbmyMan = make(w, "select", { id: "cbmyMan" }, [102, 48, 82, 20]);
      fill(this.cbmyMan, this.names.roster);
      this.Text1 = TEXT1.map(([x, y], i) => make(w, "input", { id: "Text1_" + i }, [x, y, 43, 19]));
      const { magicLeft, magicRight, weaponLevel } = design.boxes;
      for (let row = 0; row < magicRight - magicLeft; ++row) {
        this.Text1[magicLeft + row].maxLength = this.Text1[magicRight + row].maxLength = 2;
      }
      this.Text1[weaponLevel].readOnly = true;
      this.lbWZ = RUNE_SLOTS.map(([x, y], k) => make(w, "div", { id: "lbWZ_" + k, className: "runeSlot" }, [x, y, 97, 19]));
      this.cbZB = ARMOUR.map(([x, y], k) => {
        const combo = make(w, "select", { id: "cbZB_" + k }, [x, y, 67, 20]);
        fill(combo, this.names.gear);
        return combo;
      });
      this.cbWZ = make(w, "select", { id: "cbWZ", hidden: true }, [...PICKER_START, 97, 20]);
      fill(this.cbWZ, this.names.runes);

      this.lstCurMan = make(w, "select", { id: "lstCurMan", size: 5 }, [369, 174, 133, 76]);
      this.lbManEditor = PARTY_LABELS.map(([text, x, y], k) =>
        make(w, "div", { id: "lbManEditor_" + k, className: "button partyLabel", textContent: text }, [x, y]));

      this.lbFocum = make(w, "div", { id: "lbFocum", className: "caption link button", textContent: texts.forum }, [273, 219, 58, 16]);
      this.lbItemEditor = make(w, "div", { id: "lbItemEditor", className: "caption link button", textContent: texts.itemEditor }, [264, 237, 79, 16]);
      this.setTabOrder();
      this.connect();
    }

    // The sheet row by row (the rune picker after the weapon level, each armour list after its
    // magic row), then the party list beside it, then the bottom strip. Every control stands at
    // its own place, so the order of the window's children is the Tab order alone.
    setTabOrder() {
      const { magicLeft, magicRight, weaponLevel } = design.boxes;
      const order = [this.cbmyMan];
      for (const box of SHEET_ROWS) {
        order.push(this.Text1[box]);
        if (box === weaponLevel) order.push(this.cbWZ);
      }
      for (let row = 0; row < magicRight - magicLeft; ++row) {
        order.push(this.Text1[magicLeft + row], this.Text1[magicRight + row]);
        if (row < this.cbZB.length) order.push(this.cbZB[row]);
      }
      order.push(this.lstCurMan, this.cbSavedFiles, this.txtMyName, this.txtMoney);
      this.window.append(...order);
    }

    connect() {
      const act = (handler) => (event) => queue(() => handler(event));
      this.cbSavedFiles.addEventListener("change", act(() => this.chooseSaveFile(this.cbSavedFiles.selectedIndex)));
      this.cbmyMan.addEventListener("change", act(() => this.chooseCharacter()));
      this.cbWZ.addEventListener("change", () => this.chooseRune(this.cbWZ.selectedIndex));
      this.lbWZ.forEach((slot, k) => slot.addEventListener("click", () => this.clickRuneSlot(k)));
      this.cbZB.forEach((combo, k) => combo.addEventListener("change", () => this.chooseArmour(k)));
      this.lbManEditor.forEach((label, k) => {
        onLabelClick(label, () => this.runPartyCommand(k));
        // Red while the button is held, wherever it is let go.
        label.addEventListener("pointerdown", (event) => {
          if (!isPlainLeftPress(event)) return;
          label.classList.add("pressed");
          document.addEventListener("pointerup", () => label.classList.remove("pressed"), { once: true });
        });
      });
      // A click or an arrow key chooses the member; Enter and Space do not.
      onChoose(this.lstCurMan, (line) => this.choosePartyMember(line), { arrows: true, keys: [] });
      onLabelClick(this.lbSave, act(() => this.save()));
      onLabelClick(this.lbItemEditor, act(() => this.openItemEditor()));
      onLabelClick(this.lbFocum, () => openLink(settings.forum));
      this.imgURL.forEach((image, k) => image.addEventListener("mousedown", (event) => {
        if (k < BANNER_COUNT && isPlainLeftPress(event)) openLink(settings.banners[k]);
      }));
      dragWindow(this.window, this.lbMe);
      this.window.addEventListener("drop", (event) => {
        const files = event.dataTransfer.files;
        if (files.length === 1) queue(() => this.openDropped(files[0]));
      });
      onLabelClick(this.lbMini, () => this.minimise());
      onLabelClick(this.lbClose, () => this.close());
    }

    load() {
      shapeWindow(this.window, IMG_URL.map(([rectangle]) => rectangle));
      this.lbMe.textContent = settings.title + design.texts.versionWord + settings.version;
    }

    // The name of the save whose values the window shows, or "".
    get savePath() {
      return this.shownFile >= 0 ? this.savedFiles[this.shownFile] : "";
    }

    // A new list keeps the shown save chosen when it holds that file (`same`: its names stand
    // for the files listed before); otherwise the screen is cleared, so that no command acts on
    // a file the list does not show.
    listSaveFiles({ names, same }) {
      const shown = same.has(this.savePath) ? names.indexOf(this.savePath) : -1;
      if (shown < 0 && this.shownFile >= 0) this.clearShownSave();
      this.savedFiles = names;
      this.shownFile = shown;
      fill(this.cbSavedFiles, names);
      this.cbSavedFiles.selectedIndex = shown;
    }

    clearShownSave() {
      this.core.closeSave();
      this.txtMyName.value = this.txtMoney.value = "";
      this.lstCurMan.replaceChildren();
      for (const box of this.Text1) box.value = "";
      this.lbWZ.forEach((slot) => { slot.textContent = ""; });
      this.runeNumbers.fill("");
      this.cbWZ.hidden = true;
      this.cbZB.forEach((combo, k) => {
        combo.querySelector("option.unlisted")?.remove();
        combo.selectedIndex = -1;
        this.unlistedArmour[k] = -1;
      });
    }

    // A save dropped on the window is listed and chosen, as a pick would; anything the windows
    // would not list gives their message and changes nothing.
    async openDropped(file) {
      const problem = await this.source.dropProblem(file);
      if (problem) return showMessage(problem, CRITICAL);
      this.listSaveFiles(await this.source.openFiles([file]));
      const listed = this.savedFiles.indexOf(file.name);
      this.cbSavedFiles.selectedIndex = listed;
      await this.chooseSaveFile(listed);
    }

    revertChoice(select, index, failure) {
      select.selectedIndex = index;
      return showMessage(failure, CRITICAL);
    }

    async chooseSaveFile(index) {
      if (index < 0 || index >= this.savedFiles.length) return;
      const name = this.savedFiles[index];
      try {
        await this.source.refresh(name);
      } catch (error) {
        return this.revertChoice(this.cbSavedFiles, this.shownFile, error.message);
      }
      // The shown character comes from the new file too, or the choice does not happen at all.
      const save = this.core.openSave(name, this.recordIndex);
      if (save.failure) return this.revertChoice(this.cbSavedFiles, this.shownFile, save.failure);
      this.shownFile = index;
      this.txtMyName.value = save.heroName;
      this.txtMoney.value = save.money;
      this.lstCurMan.replaceChildren();
      for (const number of save.party) {
        const listed = number <= this.names.roster.length;
        this.addPartyLine(listed ? this.names.roster[number - 1] : String(number), number);
      }
      if (save.sheet) this.showRecord(save.sheet);
    }

    async chooseCharacter() {
      const index = this.cbmyMan.selectedIndex;
      if (index < 0) return;
      if (this.savePath) {
        try {
          await this.source.refresh(this.savePath);
        } catch (error) {
          return this.revertChoice(this.cbmyMan, this.shownRoster, error.message);
        }
        const sheet = this.core.readCharacter(index);
        if (sheet.failure) return this.revertChoice(this.cbmyMan, this.shownRoster, sheet.failure);
        this.showRecord(sheet);
      }
      this.recordIndex = index;
      this.shownRoster = index;
    }

    showRecord(sheet) {
      this.cbWZ.hidden = true;
      sheet.boxes.forEach((text, box) => { this.Text1[box].value = text; });
      sheet.runes.forEach((rune, k) => {
        this.lbWZ[k].textContent = rune.caption;
        this.runeNumbers[k] = rune.stored;
      });
      sheet.armour.forEach((slot, k) => {
        const combo = this.cbZB[k];
        combo.querySelector("option.unlisted")?.remove();
        if (slot.selected < 0) {
          const placeholder = new Option(slot.caption);
          placeholder.className = "unlisted";
          combo.add(placeholder);
          combo.selectedIndex = combo.length - 1;
        } else {
          combo.selectedIndex = slot.selected;
        }
        this.unlistedArmour[k] = slot.unlisted;
      });
    }

    sheetOnScreen() {
      return {
        boxes: this.Text1.map((box) => box.value),
        runes: this.lbWZ.map((slot, k) => ({ caption: slot.textContent, stored: this.runeNumbers[k] })),
        armour: this.cbZB.map((combo, k) => ({
          selected: this.unlistedArmour[k] >= 0 ? -1 : combo.selectedIndex,
          unlisted: this.unlistedArmour[k],
        })),
      };
    }

    clickRuneSlot(k) {
      const stored = this.runeNumbers[k];
      if (stored === "") return;
      this.cbWZ.hidden = false;
      this.runeSlot = k;
      this.cbWZ.style.left = this.lbWZ[k].style.left;
      this.cbWZ.style.top = this.lbWZ[k].style.top;
      const entry = Number(stored);
      this.cbWZ.selectedIndex = entry < this.cbWZ.length ? entry : -1;
    }

    chooseRune(index) {
      if (index < 0) return;
      this.lbWZ[this.runeSlot].textContent = this.core.runeCaption(index);
      this.runeNumbers[this.runeSlot] = String(index);
    }

    chooseArmour(k) {
      if (this.unlistedArmour[k] < 0) return;
      const combo = this.cbZB[k];
      const chosen = combo.selectedIndex;
      combo.querySelector("option.unlisted")?.remove();
      combo.selectedIndex = chosen;
      this.unlistedArmour[k] = -1;
    }

    addPartyLine(text, number) {
      const line = new Option(text);
      line.dataset.number = number;
      this.lstCurMan.add(line);
    }

    runPartyCommand(command) {
      const selected = this.lstCurMan.selectedIndex;
      const roster = this.cbmyMan.selectedIndex;
      const lines = this.lstCurMan.options;
      if (command === ADD) {
        if (lines.length >= design.partyLimit) return queue(() => showMessage(design.texts.partyFull, INFORMATION));
        if (roster >= 0) this.addPartyLine(this.names.roster[roster], roster + 1);
      } else if (command === REMOVE) {
        if (lines.length === 1 || selected < 0) return;
        lines[selected].remove();
        this.lstCurMan.selectedIndex = -1;
      } else if (command === REPLACE) {
        if (roster < 0 || selected < 0) return;
        lines[selected].text = this.names.roster[roster];
        lines[selected].dataset.number = roster + 1;
      }
    }

    async choosePartyMember(line) {
      if (line < 0) return;
      // The line's own number, not its text: two roster entries share one name.
      const number = Number(this.lstCurMan.options[line].dataset.number);
      const index = number >= 1 && number <= this.names.roster.length ? number - 1 : -1;
      this.cbmyMan.selectedIndex = index;
      if (index < 0) {
        this.shownRoster = -1;
        return;
      }
      await this.chooseCharacter();
    }

    async save() {
      if (!this.savePath) return showMessage(design.texts.openASave, INFORMATION);
      const plan = {
        roster: this.recordIndex,
        sheet: this.sheetOnScreen(),
        heroName: this.txtMyName.value,
        money: this.txtMoney.value,
        party: [...this.lstCurMan.options].map((line) => Number(line.dataset.number)),
      };
      const name = this.savePath;
      const saved = await saveWithGuards(this.source, name, (overwrite) => this.core.saveMain(plan, overwrite),
        () => this.core.openSave(name, this.recordIndex), design.texts.valueTooLarge);
      if (!saved) return;
      this.txtMyName.value = this.core.shownHeroName(plan.heroName);
      if (this.source.writesInPlace) return showMessage(design.texts.saved, INFORMATION);
      await showMessage(design.texts.saved + "\r" + downloadedNote(name), INFORMATION);
      this.source.download(name);
    }

    async openItemEditor() {
      if (!this.savePath) return showMessage(design.texts.openASaveFirst, INFORMATION);
      await this.source.refresh(this.savePath);
      const inventory = this.core.openInventory(this.savePath);
      if (inventory.failure) return showMessage(inventory.failure, CRITICAL);
      // Modal as on the desktop: the main window is hidden and no other save can be opened
      // until the editor closes.
      this.window.hidden = true;
      setOpeningEnabled(false);
      new ItemEditor(this, inventory, () => {
        this.window.hidden = false;
        setOpeningEnabled(true);
      });
    }

    minimise() {
      this.window.hidden = true;
      const restore = byId("restore");
      restore.textContent = settings.title;
      restore.hidden = false;
      restore.onclick = () => {
        restore.hidden = true;
        this.window.hidden = false;
      };
    }

    close() {
      // Ends the program as it stands: nothing is saved and nothing is asked.
      this.window.remove();
      byId("opening").remove();
      byId("closed").hidden = false;
    }
  }

  // ---- frmItemEditor -------------------------------------------------------------------------

  class ItemEditor {
    constructor(main, inventory, onClose) {
      this.main = main;
      this.core = main.core;
      this.inventory = inventory;
      this.window = byId("frmItemEditor");
      this.window.replaceChildren();
      this.window.style.left = this.window.style.top = "";
      this.build();
      this.showLists();
      this.window.hidden = false;
      this.onClose = onClose;
    }

    build() {
      const w = this.window;
      const names = this.main.names;
      this.Image1 = IMAGE1.map(([l, t, r, b], k) => make(w, "div", { id: "Image1_" + k }, [l, t, r - l, b - t]));
      shapeWindow(w, IMAGE1);
      for (const image of this.Image1) dragWindow(w, image);
      // Editable, as in the windows: a category is picked from the list or typed.
      this.Combo1 = make(w, "input", { id: "Combo1", autocomplete: "off" }, [339, 54, 169, 20]);
      const categories = make(w, "datalist", { id: "Combo1List" }, [0, 0]);
      categories.append(...names.categories.map((row) => new Option(row.caption)));
      this.Combo1.setAttribute("list", categories.id);
      this.lstItemAll = make(w, "select", { id: "lstItemAll", size: 2 }, [339, 81, 169, 254]);
      fill(this.lstItemAll, names.items);
      this.lstItem = make(w, "select", { id: "lstItem", size: 2 }, [144, 54, 184, 134]);
      this.lstItemEx = make(w, "select", { id: "lstItemEx", size: 2 }, [144, 201, 184, 134]);
      this.lbItemSave = make(w, "div", { id: "lbItemSave", className: "button", textContent: design.texts.save }, [417, 15, 50, 16]);
      this.lbItemClose = make(w, "div", { id: "lbItemClose", className: "button", textContent: design.texts.close }, [501, 15, 10, 22]);

      // The program's own choice of a catalogue entry (the category jump) raises no click here,
      // so it never adds an item.
      // A category picked, or typed and confirmed with Enter, jumps there, also the one shown;
      // other text does nothing.
      const typed = () => names.categories.findIndex((row) => row.caption === this.Combo1.value);
      this.Combo1.addEventListener("keydown", (event) => {
        if (event.key === "Enter") this.jumpToCategory(typed());
      });
      this.Combo1.addEventListener("input", (event) => {
        if (event.inputType === undefined || event.inputType === "insertReplacementText") this.jumpToCategory(typed());
      });
      onChoose(this.lstItemAll, (index) => this.addItem(index));
      // Only Delete removes the current line: a stray Space or Enter must not lose an item.
      onChoose(this.lstItem, (index) => this.removeEntry("normal", index), { keys: ["Delete"] });
      onChoose(this.lstItemEx, (index) => this.removeEntry("special", index), { keys: ["Delete"] });
      onLabelClick(this.lbItemSave, () => queue(() => this.save()));
      onLabelClick(this.lbItemClose, () => queue(() => this.close()));
      this.onKey = (event) => {
        if (event.key !== "Escape" || byId("message").open) return;
        event.preventDefault();
        queue(() => this.close());
      };
      document.addEventListener("keydown", this.onKey);
    }

    jumpToCategory(row) {
      if (row < 0) return;
      const first = this.main.names.categories[row].first;
      this.lstItemAll.selectedIndex = first;
      // The chosen category's first entry at the top, as the desktop list shows it.
      this.lstItemAll.scrollTop = first * (this.lstItemAll.scrollHeight / this.lstItemAll.length);
    }

    async addItem(index) {
      if (index < 0) return;
      const result = this.core.addItem(this.inventory, index);
      if (result.refusal) return showMessage(result.refusal, INFORMATION);
      this.inventory = { normal: result.normal, special: result.special };
      this.showLists();
    }

    removeEntry(list, index) {
      if (index < 0 || index >= this.inventory[list].length) return;
      this.inventory[list].splice(index, 1);
      this.showLists();
    }

    showLists() {
      fill(this.lstItem, this.inventory.normal.map((entry) => entry.text));
      fill(this.lstItemEx, this.inventory.special.map((entry) => entry.text));
    }

    async save() {
      const name = this.main.savePath;
      const source = this.main.source;
      const saved = await saveWithGuards(source, name, (overwrite) => this.core.saveInventory(this.inventory, overwrite),
        () => this.core.openInventory(name));
      if (!saved) return;
      // Either answer leaves the save made; Cancel only stays in this window.
      const inPlace = source.writesInPlace;
      const back = await showMessage(design.texts.itemsSaved + (inPlace ? "" : "\r" + downloadedNote(name)),
        INFORMATION, true);
      if (!inPlace) source.download(name);
      if (back) this.close();
    }

    close() {
      if (this.window.hidden) return;  // closed already, by a second Escape or click
      document.removeEventListener("keydown", this.onKey);
      this.core.closeInventory();
      this.window.hidden = true;
      this.window.replaceChildren();
      this.onClose();
    }
  }

  // ---- Start -------------------------------------------------------------------------------

  // Handlers run one after another, as on the desktop's single thread, though some wait for
  // the folder or a message box.
  let pending = Promise.resolve();
  function queue(task) {
    pending = pending.then(task).catch((error) => showMessage(String(error.message || error), CRITICAL));
    return pending;
  }

  // Files dropped anywhere else would make the browser leave the page, and the edits with it.
  for (const type of ["dragover", "drop"]) {
    document.addEventListener(type, (event) => {
      if (event.dataTransfer.types.includes("Files")) event.preventDefault();
    });
  }

  OsvCore().then((core) => {
    design = core.windows();
    const source = new SaveSource(core);
    source.clear();
    const main = new MainWindow(core, source, core.catalogues());
    byId("openSave").addEventListener("change", (event) => queue(async () => {
      main.listSaveFiles(await source.openFiles(event.target.files));
      event.target.value = "";
    }));
    // Files the browser lets the page write back are opened with its own picker.
    if (window.showOpenFilePicker) {
      byId("openSave").parentElement.addEventListener("click", (event) => {
        if (byId("openSave").disabled) return;
        event.preventDefault();
        queue(async () => {
          const handles = await window.showOpenFilePicker({ multiple: true,
            types: [{ description: "存档", accept: { "application/octet-stream": [".osv"] } }] }).catch(() => null);
          if (handles) main.listSaveFiles(await source.openHandles(handles));
        });
      });
    }
    if (window.showDirectoryPicker) {
      const button = byId("openFolder");
      button.hidden = false;
      button.addEventListener("click", () => queue(async () => {
        const folder = await window.showDirectoryPicker({ mode: "readwrite" }).catch(() => null);
        if (folder) main.listSaveFiles(await source.openFolder(folder));
      }));
    }
    globalThis.OsvSafetyNet?.({ core, source, main, queue, showMessage, saveWithGuards, download, isBackup });
    performance.mark("ready");
    document.body.dataset.ready = "true";
  });
})();
