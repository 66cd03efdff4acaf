// The editor's two windows in a page. As the desktop windows do, it builds them from the editor's
// layout, turns the player's events into the editor's commands (osvweb.js, the core and the
// editor in WebAssembly) and shows the state and messages that come back. Saves live in the
// module's own file system under /save while the page edits them. A folder,
// or files opened with the browser's file picker, are read before every step and written back in
// place, the backup first (into the folder, or for a file as a download); files from the plain
// file input stay in the page and leave it as downloads.
(() => {
  "use strict";
  if (typeof document === "undefined") return;  // the module alone, as Node's tests load it
  const SAVE_DIR = "/save";
  // Our writers finish a save within milliseconds and wait at most 3 s for each other: a journal
  // older than this belongs to a save that was cut short.
  const CUT_SHORT_AFTER_MS = 10000;
  const settings = {
    title: document.body.dataset.title,
    version: document.body.dataset.version,
    banners: document.body.dataset.banners.split(" "),
    forum: document.body.dataset.forum,
  };

  // The banners are the main window's first pictures; a press on one opens its address.
  const BANNER_COUNT = 5;

  // Both windows' layouts with their fixed messages, from the core (windows()): the page places,
  // captions and limits its controls as the layout says, as the desktop windows do.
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

  // Removes `path` and everything below it from the module's file system.
  function removeTree(fs, path) {
    for (const name of fs.readdir(path)) {
      if (name === "." || name === "..") continue;
      const child = path + "/" + name;
      if (fs.isDir(fs.stat(child).mode)) removeTree(fs, child);
      else fs.unlink(child);
    }
    fs.rmdir(path);
  }

  // Where the opened saves come from: a folder the page may write, files it may write (their
  // handles by name), or files it may only read. Each opening stands in a folder of its own in
  // the module's file system, so that the editor, which tells files apart by their paths, keeps
  // the shown save only when an opening holds that file again.
  class SaveSource {
    constructor(core) {
      this.core = core;
      this.folder = null;
      this.handles = null;
      this.dir = null;  // the opening's folder in the module's file system
      this.openings = 0;
      this.mirroredBackups = new Set();
      this.seen = null;  // the folder's file as the last step read it
      core.FS.mkdir(SAVE_DIR);
    }

    get backupDir() {
      return this.dir + "/backup";
    }

    path(name) {
      return this.dir + "/" + name;
    }

    has(name) {
      return this.dir !== null && this.core.FS.analyzePath(this.path(name)).exists;
    }

    bytes(name) {
      return this.core.FS.readFile(this.path(name));
    }

    // The saves are written where they came from, not only downloaded.
    get writesInPlace() {
      return this.folder !== null || this.handles !== null;
    }

    // Puts the saves of an opening into the module's file system with `fill(dir)` and lists them
    // with `list(dir)`, the editor's listing, which gives its outcome: into the folder of the
    // shown save when the opening holds that file again (`same`), otherwise into a new one. An
    // opening the editor refuses changes nothing.
    async open({ same, folder = null, handles = null }, fill, list) {
      const fs = this.core.FS;
      const dir = same ? this.dir : `${SAVE_DIR}/${++this.openings}`;
      if (same) removeTree(fs, dir);
      fs.mkdir(dir);
      await fill(dir);
      const listed = list(dir);
      if (listed.refused) {
        removeTree(fs, dir);
        return listed;
      }
      if (!same && this.dir !== null) removeTree(fs, this.dir);
      Object.assign(this, { dir, folder, handles });
      this.mirroredBackups.clear();
      return listed;
    }

    // Files from the file input (or one dropped file): kept in the page from now on, listed as a
    // folder of them is. The input tells only their names: a file of the shown save's name
    // stands for it when files were opened so before.
    openFiles(files, shown, list) {
      const same = !this.writesInPlace && files.some((file) => file.name === shown);
      return this.open({ same }, async (dir) => {
        for (const file of files) {
          this.core.FS.writeFile(dir + "/" + file.name, new Uint8Array(await file.arrayBuffer()));
        }
      }, list);
    }

    // Files from the browser's file picker, which the page may write back.
    async openHandles(handles, shown, list) {
      const before = this.handles?.get(shown);
      let same = false;
      for (const handle of handles) same ||= before !== undefined && (await before.isSameEntry(handle));
      const byName = new Map(handles.map((handle) => [handle.name, handle]));
      return this.open({ same, handles: byName }, async (dir) => {
        for (const handle of handles) this.core.FS.writeFile(dir + "/" + handle.name, (await look(handle)).bytes);
      }, list);
    }

    // A folder: its entries (and the backups of its backup folder) stand in the module's file
    // system as empty stand-ins, so that the core lists the saves and names backups by its own
    // rules.
    async openFolder(folder, shown, list) {
      const same = shown !== "" && this.folder !== null && (await folder.isSameEntry(this.folder));
      const fs = this.core.FS;
      return this.open({ same, folder }, async (dir) => {
        for await (const [name, handle] of folder.entries()) {
          if (handle.kind === "directory") {
            fs.mkdir(dir + "/" + name);
            if (name !== "backup") continue;
            for await (const [backup, entry] of handle.entries()) {
              if (entry.kind === "file" && isBackup(backup)) fs.writeFile(dir + "/backup/" + backup, new Uint8Array(0));
            }
          } else {
            fs.writeFile(dir + "/" + name, new Uint8Array(0));
          }
        }
      }, list);
    }

    // A file from the picker may be read only until the player lets the page write it; the
    // browser asks then, while the click that saves still counts as the player's.
    async mayWrite(name) {
      if (!this.handles) return;
      const handle = await this.handleOf(name);
      const writable = { mode: "readwrite" };
      if ((await handle.queryPermission(writable)) === "granted") return;
      if ((await handle.requestPermission(writable).catch(() => "denied")) !== "granted") {
        throw new Refusal(this.core.writeNotAllowed(name));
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
        if (error.name !== "NotFoundError") throw new Error(this.core.fileFailed("读取", name, error.message || error.name));
        if (this.has(name)) fs.unlink(this.path(name));
      }
      if (journal && this.seen) await this.putBack(name, journal);
    }

    // The journal of a save of the windows or osvtool beside `name`: {name, modified, bytes, backups}
    // or null. The page cannot see their writers' lock; their time tells instead (see refresh).
    async waitingJournal(name) {
      if (!this.folder) return null;  // a file's folder is not the page's to look into
      const journal = this.core.journalName(this.path(name));
      const backups = await this.folder.getDirectoryHandle("backup").catch(() => null);
      const handle = await backups?.getFileHandle(journal).catch(() => null);
      return handle ? { name: journal, backups, ...(await look(handle)) } : null;
    }

    // A save that may still be going on is left to its writer.
    refuseJournal(name) {
      const journal = this.core.journalName(this.path(name));
      throw new Refusal(this.core.saveLeftToItsWriter(name, journal));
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
      const backupDir = this.backupDir;
      if (!fs.analyzePath(backupDir).exists) fs.mkdir(backupDir);
      const inPage = backupDir + "/" + journal.name;
      const present = new Set(fs.readdir(backupDir));
      fs.writeFile(inPage, journal.bytes);
      const recovery = this.core.recoverSave(this.path(name));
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
        throw new Error(this.core.fileFailed("写入", name, error.message || error.name));
      }
      for (const made of fs.readdir(backupDir)) {
        if (present.has(made) || made === journal.name || !made.endsWith(".unused")) continue;
        const aside = await (await journal.backups.getFileHandle(made, { create: true })).createWritable();
        await aside.write(fs.readFile(backupDir + "/" + made));
        await aside.close();
      }
      if (!fs.analyzePath(inPage).exists) await journal.backups.removeEntry(journal.name);
      this.seen = { name, ...(await look(handle)) };
      if (recovery.notice) await showMessage(recovery.notice, INFORMATION);
    }

    // After the core saved into the page's copy: the backup it made goes into the folder first,
    // then the bytes that changed, in place. Resolves to false, having written nothing, when
    // another program wrote the file since the page read it; throws if a write fails. Either way
    // the page's copy holds `before` again.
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
        if (!sameLook(this.seen, name, await look(handle))) {
          await writable.abort();
          this.core.FS.writeFile(this.path(name), before);
          return false;
        }
        await writable.close();
        return true;
      } catch (error) {
        await writable?.abort().catch(() => {});
        this.core.FS.writeFile(this.path(name), before);
        if (error instanceof Refusal) throw error;
        throw new Error(this.core.fileFailed("写入", name, error.message || error.name));
      }
    }

    async writeBackups() {
      const fs = this.core.FS;
      if (!fs.analyzePath(this.backupDir).exists) return;
      for (const name of fs.readdir(this.backupDir)) {
        const path = this.backupDir + "/" + name;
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
        if (exists) throw new Error(this.core.backupNameTaken(name));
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

  function ask(question) {
    return showMessage(question.text, question.icon, true, question.cancelIsDefault);
  }

  // An editor's notices, one after another.
  function showNotices(notices) {
    return notices.reduce((shown, notice) => shown.then(() => showMessage(notice.text, notice.icon)),
      Promise.resolve());
  }

  // One save of the page's copy of `name` through to the player's file. `editor.save()` saves
  // the copy as the windows save a file, and asks, through `editor.answer(ok)`, before it
  // overwrites what another program wrote; the page then writes the backup and the changed bytes
  // back where the file came from. After a write that did not reach the file the copy holds its
  // old bytes again, which the editor reads again (`readFileAgainKeepingEdits()`) so that its
  // record of the file is the file's; a write that found another program's change just before
  // it landed saves again, which asks. `show(outcome)` shows what an outcome that is no save
  // tells. Resolves to the saved outcome, which the caller shows, or null.
  async function saveInPlace(source, name, editor, show) {
    await source.mayWrite(name);
    let step = () => editor.save();
    for (;;) {
      await source.refresh(name);
      const before = source.has(name) ? source.bytes(name) : null;
      const outcome = step();
      if (!outcome.saved) {
        await show(outcome);
        if (!outcome.question) return null;
        const ok = await ask(outcome.question);
        if (!ok) {
          await show(editor.answer(false));
          return null;
        }
        step = () => editor.answer(true);
        continue;
      }
      let landed = false;
      try {
        landed = await source.writeBack(name, before);
      } catch (error) {
        await show(editor.readFileAgainKeepingEdits());
        await showMessage(error.message, CRITICAL);
        return null;
      }
      if (landed) return outcome;
      await show(editor.readFileAgainKeepingEdits());
      step = () => editor.save();
    }
  }

  // What a saved outcome tells where the page could not write the player's file: its last
  // notice, or its question, says which file holds the edit.
  function withDownloadedNote(core, outcome, name) {
    const note = "\r" + core.downloadedSaveNote(name);
    if (outcome.question) return { ...outcome, question: { ...outcome.question, text: outcome.question.text + note } };
    const notices = outcome.notices.map((notice, k) =>
      (k === outcome.notices.length - 1 ? { ...notice, text: notice.text + note } : notice));
    return { ...outcome, notices };
  }

  // ---- frmMain -------------------------------------------------------------------------------

  // Sets a box's text only where it differs, so that typing keeps its caret.
  function setValue(box, text) {
    if (box.value !== text) box.value = text;
  }

  // Fills a list only where its entries differ, so that it keeps its scrolling.
  function fillChanged(list, texts) {
    const same = list.length === texts.length && texts.every((text, k) => list.options[k].text === text);
    if (!same) fill(list, texts);
  }

  class MainWindow {
    constructor(core, source, names) {
      this.core = core;
      this.source = source;
      this.names = names;
      this.editor = new core.MainEditor(SAVE_DIR);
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
      const editor = this.editor;
      onDropDownChoose(this.cbSavedFiles, act(() => this.chooseSave(this.cbSavedFiles.selectedIndex)));
      onDropDownChoose(this.cbmyMan, act(() => this.reading(this.savePath, () => editor.chooseCharacter(this.cbmyMan.selectedIndex))));
      this.cbWZ.addEventListener("change", () => this.show(editor.chooseRune(this.cbWZ.selectedIndex)));
      this.lbWZ.forEach((slot, k) => slot.addEventListener("click", () => this.show(editor.clickRuneSlot(k))));
      this.cbZB.forEach((combo, k) => combo.addEventListener("change", () =>
        this.show(editor.chooseArmour(k, combo.selectedIndex))));
      this.Text1.forEach((box, k) => box.addEventListener("input", () => editor.editBox(k, box.value)));
      this.txtMyName.addEventListener("input", () => editor.editHeroName(this.txtMyName.value));
      this.txtMoney.addEventListener("input", () => editor.editMoney(this.txtMoney.value));
      this.lbManEditor.forEach((label, k) => {
        onLabelClick(label, act(() => this.show(editor.runPartyCommand(k))));
        // Red while the button is held, wherever it is let go.
        label.addEventListener("pointerdown", (event) => {
          if (!isPlainLeftPress(event)) return;
          label.classList.add("pressed");
          document.addEventListener("pointerup", () => label.classList.remove("pressed"), { once: true });
        });
      });
      // A click or an arrow key chooses the member; Enter and Space do not.
      onChoose(this.lstCurMan, (line) => this.reading(this.savePath, () => editor.choosePartyLine(line)), { arrows: true, keys: [] });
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

    // The file name of the save the window shows, or "".
    get savePath() {
      const state = this.editor.state();
      return state.chosenSave >= 0 ? state.saves[state.chosenSave] : "";
    }

    // Shows the editor's state after a command, then what the command tells.
    show(outcome) {
      this.render(outcome.state);
      return showNotices(outcome.notices);
    }

    render(state) {
      fillChanged(this.cbSavedFiles, state.saves);
      this.cbSavedFiles.selectedIndex = state.chosenSave;
      setValue(this.txtMyName, state.heroName);
      setValue(this.txtMoney, state.money);
      this.cbmyMan.selectedIndex = state.roster;
      state.sheet.boxes.forEach((text, box) => setValue(this.Text1[box], text));
      state.sheet.runes.forEach((caption, k) => { this.lbWZ[k].textContent = caption; });
      state.sheet.armour.forEach((slot, k) => {
        const combo = this.cbZB[k];
        combo.querySelector("option.unlisted")?.remove();
        if (slot.caption) {
          const placeholder = new Option(slot.caption);
          placeholder.className = "unlisted";
          combo.add(placeholder);
          combo.selectedIndex = combo.length - 1;
        } else {
          combo.selectedIndex = slot.selected;
        }
      });
      const { picker } = state;
      this.cbWZ.hidden = !picker.shown;
      if (picker.shown) {
        this.cbWZ.style.left = this.lbWZ[picker.slot].style.left;
        this.cbWZ.style.top = this.lbWZ[picker.slot].style.top;
        this.cbWZ.selectedIndex = picker.choice;
      }
      fillChanged(this.lstCurMan, state.party.map((line) => line.text));
      this.lstCurMan.selectedIndex = state.partyLine;
    }

    // A command that reads the save `name` (none: ""), run once the page's copy of it is up to
    // date; a copy that cannot be brought up to date is told, and the window shows what it showed.
    async reading(name, command) {
      if (name) {
        try {
          await this.source.refresh(name);
        } catch (error) {
          this.render(this.editor.state());
          return showMessage(error.message, CRITICAL);
        }
      }
      return this.show(command());
    }

    // Lists the saves of an opening (see SaveSource), `open(shown, list)`, with `list(dir)`.
    async listOpening(open, list = (dir) => this.editor.listSaves(dir)) {
      return this.show(await open(this.savePath, list));
    }

    // A save dropped on the window is listed and chosen, as on the desktop; anything the windows
    // would not list gives their message and changes nothing. The editor is given the file's
    // name alone, so that its message names the file as the player knows it.
    openDropped(file) {
      const fs = this.core.FS;
      return this.listOpening((shown, list) => this.source.openFiles([file], shown, list), (dir) => {
        fs.chdir(dir);
        try {
          return this.editor.listSaves(file.name);
        } finally {
          fs.chdir("/");
        }
      });
    }

    chooseSave(index) {
      const name = this.editor.state().saves[index];
      if (name === undefined) return;
      return this.reading(name, () => this.editor.chooseSave(index));
    }

    async save() {
      const name = this.savePath;
      if (!name) return this.show(this.editor.save());
      const saved = await saveInPlace(this.source, name, this.editor, (outcome) => this.show(outcome));
      if (!saved) return;
      if (this.source.writesInPlace) return this.show(saved);
      await this.show(withDownloadedNote(this.core, saved, name));
      this.source.download(name);
    }

    async openItemEditor() {
      const name = this.savePath;
      if (name) await this.source.refresh(name);
      const items = new this.core.ItemEditor();
      const opened = items.open(this.editor);
      if (!opened.opened) {
        items.delete();
        return showNotices(opened.notices);
      }
      // Modal as on the desktop: the main window is hidden and no other save can be opened
      // until the editor closes.
      this.window.hidden = true;
      setOpeningEnabled(false);
      const window = new ItemWindow(this, items, () => {
        items.delete();
        this.window.hidden = false;
        setOpeningEnabled(true);
      });
      await window.show(opened);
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

  class ItemWindow {
    constructor(main, items, onClose) {
      this.main = main;
      this.items = items;
      this.window = byId("frmItemEditor");
      this.window.replaceChildren();
      this.window.style.left = this.window.style.top = "";
      this.build();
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
      onChoose(this.lstItemAll, (index) => this.show(this.items.addItem(index)));
      // Only Delete removes the current line: a stray Space or Enter must not lose an item.
      onChoose(this.lstItem, (index) => this.show(this.items.removeItem(false, index)), { keys: ["Delete"] });
      onChoose(this.lstItemEx, (index) => this.show(this.items.removeItem(true, index)), { keys: ["Delete"] });
      onLabelClick(this.lbItemSave, () => queue(() => this.save()));
      onLabelClick(this.lbItemClose, () => queue(() => this.close()));
      this.onKey = (event) => {
        if (event.key !== "Escape" || byId("message").open) return;
        event.preventDefault();
        queue(() => this.close());
      };
      document.addEventListener("keydown", this.onKey);
    }

    // Shows the editor's state after a command, then what the command tells; a window the
    // editor closed closes.
    async show(outcome) {
      this.render(outcome.state);
      await showNotices(outcome.notices);
      if (outcome.state.closed) this.close();
    }

    render(state) {
      fillChanged(this.lstItem, state.normal);
      fillChanged(this.lstItemEx, state.special);
      this.lstItemAll.selectedIndex = state.catalogueRow;
    }

    jumpToCategory(row) {
      if (row < 0) return;
      this.show(this.items.jumpToCategory(row));
      // The chosen category's first entry at the top, as the desktop list shows it.
      const list = this.lstItemAll;
      list.scrollTop = list.selectedIndex * (list.scrollHeight / list.length);
    }

    async save() {
      const name = this.main.savePath;
      const source = this.main.source;
      const saved = await saveInPlace(source, name, this.items, (outcome) => this.show(outcome));
      if (!saved) return;
      // Either answer leaves the save made; Cancel only stays in this window.
      const inPlace = source.writesInPlace;
      const told = inPlace ? saved : withDownloadedNote(this.main.core, saved, name);
      await this.show(told);
      const back = await ask(told.question);
      if (!inPlace) source.download(name);
      await this.show(this.items.answer(back));
    }

    close() {
      if (this.window.hidden) return;  // closed already, by a second Escape or click
      document.removeEventListener("keydown", this.onKey);
      this.items.close();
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
    const families = design.layout.fontFamilies.map((family) => JSON.stringify(family));
    document.documentElement.style.setProperty("--song", [...families, "serif"].join(", "));
    byId("messageOk").textContent = messages.ok;
    byId("messageCancel").textContent = messages.cancel;
    byId("openFolder").textContent = messages.openFolder;
    const source = new SaveSource(core);
    const main = new MainWindow(core, source, core.catalogues());
    byId("openSave").addEventListener("change", (event) => queue(async () => {
      const files = [...event.target.files];
      event.target.value = "";
      await main.listOpening((shown, list) => source.openFiles(files, shown, list));
    }));
    // Files the browser lets the page write back are opened with its own picker.
    if (window.showOpenFilePicker) {
      byId("openSave").parentElement.addEventListener("click", (event) => {
        if (byId("openSave").disabled) return;
        event.preventDefault();
        queue(async () => {
          const handles = await window.showOpenFilePicker({ multiple: true,
            types: [{ description: "存档", accept: { "application/octet-stream": [".osv"] } }] }).catch(() => null);
          if (handles) await main.listOpening((shown, list) => source.openHandles(handles, shown, list));
        });
      });
    }
    if (window.showDirectoryPicker) {
      const button = byId("openFolder");
      button.hidden = false;
      button.addEventListener("click", () => queue(async () => {
        const folder = await window.showDirectoryPicker({ mode: "readwrite" }).catch(() => null);
        if (folder) await main.listOpening((shown, list) => source.openFolder(folder, shown, list));
      }));
    }
    globalThis.OsvSafetyNet?.({ core, source, main, queue, showMessage, showNotices, ask, saveInPlace, download, isBackup });
    performance.mark("ready");
    document.body.dataset.ready = "true";
  });
})();
