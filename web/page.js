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
  // Our writers finish a save within milliseconds and wait at most 3 s for each other: a journal
  // older than this belongs to a save that was cut short.
  const CUT_SHORT_AFTER_MS = 10000;
  const DROP_DIR = "/dropped";
  const settings = {
    title: document.body.dataset.title,
    version: document.body.dataset.version,
    banners: document.body.dataset.banners.split(" "),
    forum: document.body.dataset.forum,
  };

  // The banners are the main window's first pictures; a press on one opens its address.
  const BANNER_COUNT = 5;
  const [ADD, REMOVE, REPLACE] = [0, 1, 2];

  // Both windows' layouts with their fixed messages, the party limit and where the sheet's boxes
  // start, from the core (windows()): the page places, captions and limits its controls as the
  // layout says, as the desktop windows do.
  let design = null;
  let messages = null;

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

  // ---- The windows' layouts (the editor's table, places in twips) --------------------------

  // A control's element: "Text1(3)" stands as "Text1_3"; the item editor's own names where the
  // main window has a control of the same name.
  const ITEM_EDITOR_IDS = { lbSave: "lbItemSave", lbClose: "lbItemClose" };
  const elementId = (windowName, name) =>
    (windowName === "frmItemEditor" && ITEM_EDITOR_IDS[name]) || name.replace(/\((\d+)\)$/, "_$1");

  // The controls of `windowName` whose names start with `prefix`, in the layout's order.
  function controlsOf(windowName, prefix) {
    return design.layout[windowName].controls.filter((control) => control.name.startsWith(prefix));
  }

  function controlOf(windowName, name) {
    return controlsOf(windowName, name).find((control) => control.name === name);
  }

  // [left, top, width, height] in whole pixels, as the windows round them; left and top alone
  // for a control sized to its caption.
  function pixels(control) {
    const { twipsPerPixel } = design.layout;
    const [left, top, width, height] = control.place.map((twips) => Math.round(twips / twipsPerPixel));
    return width || height ? [left, top, width, height] : [left, top];
  }

  // [left, top, right, bottom] in pixels, as a window's outline takes them.
  function edges(control) {
    const [left, top, width, height] = pixels(control);
    return [left, top, left + width, top + height];
  }

  // Makes the control `name` of `windowName` where the layout puts it, with its caption, tooltip
  // and typing limits; `props` add what only the page knows.
  function makeControl(parent, windowName, name, tag, props = {}) {
    const control = controlOf(windowName, name);
    const own = { id: elementId(windowName, name) };
    if (control.caption) own.textContent = control.caption;
    if (control.tooltip) own.title = control.tooltip;
    if (control.maxLength) own.maxLength = control.maxLength;
    if (control.readOnly) own.readOnly = true;
    if (control.hidden) own.hidden = true;
    return make(parent, tag, { ...own, ...props }, pixels(control));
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

  // Runs `handler` when the player chooses an entry of drop-down `select`, also the one it shows,
  // as the windows do. Chromium raises no change for the shown entry; a pick from its list
  // raises a click on the select without a press before it (the press opened the list), and a
  // list closed by a click elsewhere raises nothing.
  function onDropDownChoose(select, handler) {
    let pressed = false;
    let changed = false;
    select.addEventListener("pointerdown", () => {
      pressed = true;
      changed = false;
    });
    select.addEventListener("change", () => {
      changed = true;
      handler();
    });
    select.addEventListener("click", () => {
      if (!pressed && !changed && select.selectedIndex >= 0) handler();
      pressed = changed = false;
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
      const journal = await this.waitingJournal(name);
      if (journal && Date.now() - journal.modified < CUT_SHORT_AFTER_MS) this.refuseJournal(name);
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
      if (journal && this.seen) await this.putBack(name, journal);
    }

    // The journal of a save of the windows or osvtool beside `name`: {name, modified, bytes, backups}
    // or null. The page cannot see their writers' lock; their time tells instead (see refresh).
    async waitingJournal(name) {
      if (!this.folder) return null;  // a file's folder is not the page's to look into
      const journal = this.core.journalName(name);
      const backups = await this.folder.getDirectoryHandle("backup").catch(() => null);
      const handle = await backups?.getFileHandle(journal).catch(() => null);
      return handle ? { name: journal, backups, ...(await look(handle)) } : null;
    }

    // A save that may still be going on is left to its writer.
    refuseJournal(name) {
      const journal = this.core.journalName(name);
      throw new Refusal(`存档"${name}"上次的保存没有完成 (程序被中断或断电), 日志在"backup/${journal}"。` +
        "请先用存档修改器的窗口或 osvtool 打开它一次, 它们会把原来的数据恢复; 网页不读也不写这个存档。");
    }

    async refuseWaitingJournal(name) {
      if (await this.waitingJournal(name)) this.refuseJournal(name);
    }

    // A save cut short: the core puts its old bytes back in the page's copy from the journal, as
    // every opening of the windows does, and the folder is left as they would leave it: the file
    // put back, a journal that did not fit set aside beside it, the journal gone. Tells what was
    // done in the windows' words.
    async putBack(name, journal) {
      const fs = this.core.FS;
      if (!fs.analyzePath(BACKUP_DIR).exists) fs.mkdir(BACKUP_DIR);
      const inPage = BACKUP_DIR + "/" + journal.name;
      const present = new Set(fs.readdir(BACKUP_DIR));
      fs.writeFile(inPage, journal.bytes);
      const recovery = this.core.recoverSave(name);
      if (recovery.failure) {
        if (fs.analyzePath(inPage).exists) fs.unlink(inPage);
        throw new Error(recovery.failure);
      }
      const handle = await this.handleOf(name);
      const writable = await handle.createWritable();
      try {
        await writable.write(this.bytes(name));
        await writable.close();
      } catch (error) {
        await writable.abort().catch(() => {});
        fs.writeFile(this.path(name), this.seen.bytes);
        if (fs.analyzePath(inPage).exists) fs.unlink(inPage);
        throw new Error(`写入存档文件"${name}"失败: ${error.message || error.name}`);
      }
      for (const made of fs.readdir(BACKUP_DIR)) {
        if (present.has(made) || made === journal.name || !made.endsWith(".unused")) continue;
        const aside = await (await journal.backups.getFileHandle(made, { create: true })).createWritable();
        await aside.write(fs.readFile(BACKUP_DIR + "/" + made));
        await aside.close();
      }
      if (!fs.analyzePath(inPage).exists) await journal.backups.removeEntry(journal.name);
      this.seen = { name, ...(await look(handle)) };
      if (recovery.notice) await showMessage(recovery.notice, INFORMATION);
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
      const main = "frmMain";
      const at = (name, tag, props) => makeControl(w, main, name, tag, props);
      this.imgURL = controlsOf(main, "imgURL(").map((image, k) => {
        const element = at(image.name, "img", { src: "skin/" + image.picture, alt: "", draggable: false });
        if (!image.stretched) element.style.width = element.style.height = "";  // its own size
        if (k < BANNER_COUNT) element.className = "banner";
        return element;
      });
      for (const caption of controlsOf(main, "Label1(")) {
        const label = at(caption.name, "div", { className: "caption" });
        if (caption.colour) label.style.color = `rgb(${caption.colour.join(",")})`;
        if (caption.font.letterSpacing) label.style.letterSpacing = caption.font.letterSpacing + "px";
      }

      this.lbMe = at("lbMe", "div");
      this.lbMini = at("lbMini", "div", { className: "button" });
      this.lbClose = at("lbClose", "div", { className: "button" });

      this.cbSavedFiles = at("cbSavedFiles", "select");
      this.txtMyName = at("txtMyName", "input");
      this.txtMoney = at("txtMoney", "input");
      this.lbSave = at("lbSave", "div", { className: "button" });

      this.cbmyMan = at("cbmyMan", "select");
      fill(this.cbmyMan, this.names.roster);
      this.Text1 = controlsOf(main, "Text1(").map((box) => at(box.name, "input"));
      this.lbWZ = controlsOf(main, "lbWZ(").map((slot) =>
        at(slot.name, "div", { className: "runeSlot" }));
      this.cbZB = controlsOf(main, "cbZB(").map((list) => {
        const combo = at(list.name, "select");
        fill(combo, this.names.gear);
        return combo;
      });
      this.cbWZ = at("cbWZ", "select");
      fill(this.cbWZ, this.names.runes);

      this.lstCurMan = at("lstCurMan", "select", { size: 5 });
      this.lbManEditor = controlsOf(main, "lbManEditor(").map((label) =>
        at(label.name, "div", { className: "button partyLabel" }));

      this.lbFocum = at("lbFocum", "div", { className: "caption link button" });
      this.lbItemEditor = at("lbItemEditor", "div", { className: "caption link button" });
      this.setTabOrder();
      this.connect();
    }

    // Every control stands at its own place, so the order of the window's children is the Tab
    // order alone.
    setTabOrder() {
      const order = design.layout.frmMain.tabOrder.map((name) => byId(elementId("frmMain", name)));
      this.window.append(...order);
    }

    connect() {
      const act = (handler) => (event) => queue(() => handler(event));
      onDropDownChoose(this.cbSavedFiles, act(() => this.chooseSaveFile(this.cbSavedFiles.selectedIndex)));
      onDropDownChoose(this.cbmyMan, act(() => this.chooseCharacter()));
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
      shapeWindow(this.window, controlsOf("frmMain", "imgURL(").map(edges));
      this.lbMe.textContent = settings.title + messages.versionWord + settings.version;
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
        if (lines.length >= design.partyLimit) return queue(() => showMessage(messages.partyFull, INFORMATION));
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
      if (!this.savePath) return showMessage(messages.openASave, INFORMATION);
      const plan = {
        roster: this.recordIndex,
        sheet: this.sheetOnScreen(),
        heroName: this.txtMyName.value,
        money: this.txtMoney.value,
        party: [...this.lstCurMan.options].map((line) => Number(line.dataset.number)),
      };
      const name = this.savePath;
      const saved = await saveWithGuards(this.source, name, (overwrite) => this.core.saveMain(plan, overwrite),
        () => this.core.openSave(name, this.recordIndex), messages.valueTooLarge);
      if (!saved) return;
      this.txtMyName.value = this.core.shownHeroName(plan.heroName);
      if (this.source.writesInPlace) return showMessage(messages.saved, INFORMATION);
      await showMessage(messages.saved + "\r" + downloadedNote(name), INFORMATION);
      this.source.download(name);
    }

    async openItemEditor() {
      if (!this.savePath) return showMessage(messages.openASaveFirst, INFORMATION);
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
      const items = "frmItemEditor";
      const at = (name, tag, props) => makeControl(w, items, name, tag, props);
      const outline = controlsOf(items, "Image1(");
      this.Image1 = outline.map((piece) => at(piece.name, "div"));
      shapeWindow(w, outline.map(edges));
      for (const image of this.Image1) dragWindow(w, image);
      // Editable, as in the windows: a category is picked from the list or typed.
      this.Combo1 = at("Combo1", "input", { autocomplete: "off" });
      const categories = make(w, "datalist", { id: "Combo1List" }, [0, 0]);
      categories.append(...names.categories.map((row) => new Option(row.caption)));
      this.Combo1.setAttribute("list", categories.id);
      this.lstItemAll = at("lstItemAll", "select", { size: 2 });
      fill(this.lstItemAll, names.items);
      this.lstItem = at("lstItem", "select", { size: 2 });
      this.lstItemEx = at("lstItemEx", "select", { size: 2 });
      this.lbItemSave = at("lbSave", "div", { className: "button" });
      this.lbItemClose = at("lbClose", "div", { className: "button" });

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
      const back = await showMessage(messages.itemsSaved + (inPlace ? "" : "\r" + downloadedNote(name)),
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
    messages = design.layout.messages;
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
