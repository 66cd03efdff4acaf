// The player's safety net in the page: the shown save's backups with what restoring each would
// change, a restore through the core's guarded save (a folder's save in place, a file's backup as
// a download), the shown save compared with another, and the folders opened last. The page hands
// in what it holds once the core is loaded; the texts and every judgement come from the core.
globalThis.OsvSafetyNet = (page) => {
  "use strict";
  const { core, source, main, queue, showMessage, showNotices, ask, saveInPlace, download, isBackup } = page;
  const texts = core.safetyNetTexts();
  const COMPARED_DIR = "/compared";
  const byId = (id) => document.getElementById(id);
  core.FS.mkdir(COMPARED_DIR);

  // The one list dialog: a caption, a heading, lines to choose from, the chosen line's details
  // (or `body` when there are no lines) and `buttons`, [text, action(chosen line)], each acting
  // on the chosen line; an action that resolves to true closes the dialog, as 关闭 does.
  // Resolves once it is closed.
  function showList({ caption, heading, lines = [], details = () => "", body = "", buttons = [] }) {
    const dialog = byId("listDialog");
    const list = byId("listLines");
    byId("listCaption").textContent = caption;
    byId("listHeading").textContent = heading;
    list.replaceChildren(...lines.map((line) => new Option(line)));
    list.hidden = lines.length === 0;
    list.selectedIndex = lines.length ? 0 : -1;
    const showDetails = () => {
      byId("listDetails").textContent = lines.length ? details(list.selectedIndex) : body;
    };
    showDetails();
    list.onchange = showDetails;
    let busy = false;
    return new Promise((resolve) => {
      const close = () => {
        dialog.oncancel = null;
        dialog.close();
        resolve();
      };
      const button = ([text, action]) => {
        const element = Object.assign(document.createElement("button"), { type: "button", textContent: text });
        // The command that opened the dialog holds the page's queue until it closes, so its
        // buttons act directly, one at a time.
        element.onclick = async () => {
          if (busy) return;
          busy = true;
          try {
            if (await action(list.selectedIndex)) close();
          } catch (error) {
            await showMessage(String(error.message || error), "critical");
          } finally {
            busy = false;
          }
        };
        return element;
      };
      byId("listButtons").replaceChildren(...buttons.map(button), button([texts.shut, async () => true]));
      dialog.oncancel = (event) => {
        event.preventDefault();
        close();
      };
      dialog.showModal();
    });
  }

  // ---- Backups ---------------------------------------------------------------------------------

  // Brings the folder's backups of `name` into the module's file system (in place of their empty
  // stand-ins), together with stand-ins for backups made since the folder was opened.
  async function bringBackups(name) {
    const fs = core.FS;
    const folder = await source.folder.getDirectoryHandle("backup").catch(() => null);
    if (!folder) return;
    if (!fs.analyzePath(source.backupDir).exists) fs.mkdir(source.backupDir);
    const handles = new Map();
    for await (const [file, handle] of folder.entries()) {
      if (handle.kind !== "file" || !isBackup(file)) continue;
      handles.set(file, handle);
      if (!fs.analyzePath(source.backupDir + "/" + file).exists) fs.writeFile(source.backupDir + "/" + file, new Uint8Array(0));
    }
    const files = core.backupFiles(source.path(name));
    if (files.failure) throw new Error(files.failure);
    for (const file of files) {
      const path = source.backupDir + "/" + file;
      if (!handles.has(file) || fs.readFile(path).length > 0) continue;
      fs.writeFile(path, new Uint8Array(await (await handles.get(file).getFile()).arrayBuffer()));
      source.mirroredBackups.add(file);  // it stands in the folder already
    }
  }

  async function restoreBackups() {
    const name = main.savePath;
    if (!name) return showMessage(texts.openASave, "information");
    await source.refresh(name);
    if (source.folder) await bringBackups(name);
    const list = core.listBackups(source.path(name));
    await showNotices(list.notices);
    if (!list.backups.length) return;
    const inPlace = source.folder !== null;
    await showList({
      caption: texts.backupsTitle,
      heading: inPlace ? list.heading : list.heading + "\n" + texts.backupDownloadNote,
      lines: list.backups.map((backup) => backup.time + "    " + backup.summary),
      details: (index) => list.backups[index].lines.join("\n"),
      buttons: [inPlace ? [texts.restore, (index) => restore(name, index)]
        : [texts.downloadBackup, async (index) => {
          download(core.FS.readFile(source.backupDir + "/" + list.backups[index].file), list.backups[index].file);
          return false;
        }]],
    });
  }

  // Asks with what the restore would change, then writes the backup over the save as a save of
  // the page is written (the new backup first); the window then shows the save afresh.
  async function restore(name, index) {
    await source.refresh(name);
    const asked = core.restoreQuestion(source.path(name), index);
    await showNotices(asked.notices);
    if (!asked.question) return false;
    if (!(await ask(asked.question))) {
      core.answerRestore(false);
      return false;
    }
    // After a write that did not reach the file, the restore starts again from the file.
    const restorer = {
      save: () => core.answerRestore(true),
      answer: (ok) => core.answerRestore(ok),
      readFileAgainKeepingEdits: () => ({ ...core.restoreQuestion(source.path(name), index), question: undefined }),
    };
    const restored = await saveInPlace(source, name, restorer, (outcome) => showNotices(outcome.notices));
    if (!restored) return false;
    await main.chooseSave(main.editor.state().chosenSave);
    await showNotices(restored.notices);
    return true;
  }

  // ---- Comparison ------------------------------------------------------------------------------

  const comparedInput = Object.assign(document.createElement("input"),
    { type: "file", id: "compareSave", accept: ".osv", hidden: true });
  comparedInput.addEventListener("change", () => queue(async () => {
    const [file] = comparedInput.files;
    comparedInput.value = "";
    if (file) await compareWith(file);
  }));

  async function compareWith(file) {
    const name = main.savePath;
    if (!name) return showMessage(texts.openASave, "information");
    await source.refresh(name);
    const path = COMPARED_DIR + "/" + file.name;
    core.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    try {
      const comparison = core.compareWith(source.path(name), path);
      await showNotices(comparison.notices);
      if (comparison.notices.length) return;
      await showList({ caption: texts.comparisonTitle, heading: comparison.heading,
        body: comparison.lines.join("\n") });
    } finally {
      core.FS.unlink(path);
    }
  }

  // ---- Folders opened last (kept by the browser, which alone may hold their handles) ---------

  const recent = {
    open() {
      return new Promise((resolve, reject) => {
        const request = indexedDB.open("osvedit", 1);
        request.onupgradeneeded = () => request.result.createObjectStore("folders");
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    },
    async run(mode, use) {
      const db = await this.open();
      try {
        return await new Promise((resolve, reject) => {
          const store = db.transaction("folders", mode).objectStore("folders");
          const request = use(store);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
      } finally {
        db.close();
      }
    },
    async folders() {
      return (await this.run("readonly", (store) => store.get("recent"))) ?? [];
    },
    store(folders) {
      return this.run("readwrite", (store) => store.put(folders, "recent"));
    },
    async remember(folder) {
      const kept = [folder];
      for (const other of await this.folders()) {
        if (kept.length < texts.recentLimit && !(await other.isSameEntry(folder))) kept.push(other);
      }
      await this.store(kept);
    },
    async leaveOut(left) {
      const folders = await this.folders();
      const kept = [];
      for (const folder of folders) {
        let out = false;
        for (const gone of left) out ||= await folder.isSameEntry(gone).catch(() => false);
        if (!out) kept.push(folder);
      }
      await this.store(kept);
    },
  };

  // Every folder the page opens is remembered first.
  const openFolder = source.openFolder.bind(source);
  source.openFolder = async (folder, shown, list) => {
    const listed = await openFolder(folder, shown, list);
    await recent.remember(folder).catch(() => {});
    return listed;
  };

  // Whether the page may still open `folder`: "ok", "denied" or "gone".
  async function reach(folder) {
    const writable = { mode: "readwrite" };
    if ((await folder.queryPermission(writable)) !== "granted" &&
        (await folder.requestPermission(writable).catch(() => "denied")) !== "granted") {
      return "denied";
    }
    try {
      await folder.entries().next();
      return "ok";
    } catch (error) {
      return error.name === "NotFoundError" ? "gone" : "denied";
    }
  }

  async function recentFolders() {
    const folders = [];
    const denied = [];
    for (const folder of await recent.folders()) {
      if ((await folder.queryPermission({ mode: "readwrite" })) === "denied") denied.push(folder);
      else folders.push(folder);
    }
    if (denied.length) {
      await recent.leaveOut(denied);
      await showMessage(core.leftOutFolders(denied.map((folder) => folder.name), false), "information");
    }
    await showList({
      caption: texts.recentFolders,
      heading: folders.length ? texts.chooseFolder : texts.noRecentFolders,
      lines: folders.map((folder) => folder.name),
      buttons: folders.length ? [[texts.chooseFolder, async (index) => {
        const folder = folders[index];
        const state = await reach(folder);
        if (state !== "ok") {
          await recent.leaveOut([folder]);
          await showMessage(core.leftOutFolders([folder.name], state === "gone"), "information");
          return true;
        }
        await main.listOpening((shown, list) => source.openFolder(folder, shown, list));
        return true;
      }]] : [],
    });
  }

  // ---- The commands beside the opening buttons -------------------------------------------------

  const commands = [[texts.restoreBackup, "restoreBackups", restoreBackups],
    [texts.compareWith, "compareWith", () => comparedInput.click()]];
  if (window.showDirectoryPicker && window.indexedDB) commands.push([texts.recentFolders, "recentFolders", recentFolders]);
  const row = byId("safetyNet");
  row.append(comparedInput);
  const buttons = commands.map(([text, id, command]) => {
    const button = Object.assign(document.createElement("button"), { type: "button", id, textContent: text });
    // The file chooser opens only from the click itself, not from a queued step.
    button.addEventListener("click", () => (id === "compareWith" ? command() : queue(command)));
    row.append(button);
    return button;
  });
  // While the item editor holds the save, no command may write or swap it, as for opening.
  const opening = byId("openFolder");
  new MutationObserver(() => buttons.forEach((button) => { button.disabled = opening.disabled; }))
    .observe(opening, { attributes: true, attributeFilter: ["disabled"] });
};
