// Runs the behaviour table (tests/editor/behaviour_cases.txt, whose head describes its lines)
// against the page's editors in WebAssembly, on the module's file system: each case on a fresh
// module, as a page load gets one. The desktop's editor tests run the same table in C++.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { differences, hex, layout, loadCore, repository } from "./core.mjs";

const TABLE = "tests/editor/behaviour_cases.txt";

const unescape = (word) =>
  word.replace(/\\(x[0-9A-Fa-f]{2}|.)/g, (_, c) =>
    c[0] === "x" ? String.fromCharCode(parseInt(c.slice(1), 16)) : { 0: "\0", s: " " }[c] ?? c);

function readTable() {
  const records = {};
  const cases = [];
  readFileSync(path.join(repository, TABLE), "utf8").split("\n").forEach((text, index) => {
    if (text.startsWith("#")) return;
    const words = text.split(/\s+/).filter(Boolean).map(unescape);
    const rest = text.slice(text.indexOf(" ") + 1);
    if (words.length === 0) return;
    if (words[0] === "record") records[words[1]] = words.slice(2).map((b) => parseInt(b, 16));
    else if (words[0] === "case") cases.push({ what: rest, steps: [] });
    else cases.at(-1).steps.push({ line: index + 1, words });
  });
  return { records, cases };
}

// The bytes std::mt19937 gives the desktop's tests for a seed (the low byte of each number), so
// that a seed names the same save on both sides.
function seededBytes(seed, size) {
  const state = new Uint32Array(624);
  state[0] = seed;
  for (let i = 1; i < 624; ++i) {
    state[i] = Math.imul(1812433253, state[i - 1] ^ (state[i - 1] >>> 30)) + i;
  }
  const bytes = new Uint8Array(size);
  let next = 624;
  for (let k = 0; k < size; ++k) {
    if (next === 624) {
      for (let i = 0; i < 624; ++i) {
        const y = (state[i] & 0x80000000) | (state[(i + 1) % 624] & 0x7fffffff);
        state[i] = state[(i + 397) % 624] ^ (y >>> 1) ^ (y & 1 ? 0x9908b0df : 0);
      }
      next = 0;
    }
    let y = state[next++];
    y ^= y >>> 11;
    y ^= (y << 7) & 0x9d2c5680;
    y ^= (y << 15) & 0xefc60000;
    y ^= y >>> 18;
    bytes[k] = y & 0xff;
  }
  return bytes;
}

// Where `at` (a field such as "money" or "record2+19", or an offset) is in a save.
function offset(at) {
  const [field, more = "0"] = at.split("+");
  const fields = { party: layout.party, normal: layout.normalItems, special: layout.specialItems,
    money: layout.money, name: layout.heroName };
  const start = /^\d+$/.test(field) ? Number(field)
    : field.startsWith("record") ? layout.record(Number(field.slice(6))) : fields[field];
  assert.notEqual(start, undefined, `no field ${field}`);
  return start + Number(more);
}

const hexBytes = (words) => words.map((b) => parseInt(b, 16));
const PARTY = { add: 0, remove: 1, replace: 2 };

// One case's world: a fresh module with its folders, the two editors, and what the last commands
// told and asked that no expectation has taken yet.
class CaseRun {
  constructor(core, records) {
    Object.assign(this, { core, records, written: {}, told: [], asked: null, last: {} });
    core.FS.mkdir("/other");
    this.catalogues = core.catalogues();
    this.windows = core.windows();
  }

  get main() {
    this.editor ??= new this.core.MainEditor("/save");
    return this.editor;
  }

  step(w) {
    if (w[0] === "expect") return this.expect(w.slice(1));
    if (this.files(w)) return;
    this.nothingLeftUnexpected();
    this.last = (w[0] === "items" ? this.itemCommand(w) : this.mainCommand(w)) ?? {};
    this.told.push(...(this.last.notices ?? []));
    this.asked = this.last.question ?? null;
  }

  nothingLeftUnexpected() {
    assert.deepEqual(this.told.map((notice) => notice.text), [], "told, not expected");
    assert.equal(this.asked?.text, undefined, "asked, not expected");
  }

  close() {
    this.items?.close();
    this.items?.delete();
    this.editor?.delete();
  }

  put(file, bytes) {
    this.core.FS.writeFile("/" + file, bytes);
    this.written[file] = Uint8Array.from(bytes);
  }

  read(file) {
    return this.core.FS.readFile("/" + file);
  }

  fixture(w) {
    let i = 4;
    let size = 8192;
    if (w[i] === "size") {
      size = Number(w[i + 1]);
      i += 2;
    }
    const bytes = seededBytes(Number(w[3]), size);
    let listsEmptied = false;
    while (i < w.length) {
      const field = w[i++];
      if (field === "name") {
        bytes.set([...w[i++]].map((c) => c.charCodeAt(0)), layout.heroName);
      } else if (field === "money") {
        new DataView(bytes.buffer).setInt32(layout.money, Number(w[i++]), true);
      } else if (field === "party") {
        bytes.set(w.slice(i, i + 6).map(Number), layout.party);
        i += 6;
      } else if (field === "record") {
        bytes.set(this.records[w[i + 1]], layout.record(Number(w[i])));
        i += 2;
      } else if (field === "normal" || field === "special") {
        // Both lists start empty, whichever is given first.
        if (!listsEmptied) bytes.fill(0, layout.normalItems, layout.specialItems + 10);
        listsEmptied = true;
        let slot = field === "normal" ? layout.normalItems : layout.specialItems;
        for (; i < w.length && w[i] !== "normal" && w[i] !== "special"; ++i) {
          bytes[slot++] = parseInt(w[i].slice(2), 16);
          if (field === "normal") bytes[slot++] = parseInt(w[i].slice(0, 2), 16);
        }
      } else {
        assert.fail(`no field ${field}`);
      }
    }
    return bytes;
  }

  files(w) {
    const { FS } = this.core;
    if (w[0] === "write") this.put(w[1], this.fixture(w));
    else if (w[0] === "poke") {
      const bytes = this.read(w[1]);
      bytes.set(hexBytes(w.slice(3)), offset(w[2]));
      this.put(w[1], bytes);
    } else if (w[0] === "putBack") this.put(w[1], this.written[w[1]]);
    else if (w[0] === "remove") FS.unlink("/" + w[1]);
    else if (w[0] === "folder") FS.mkdir("/" + w[1]);
    else return false;
    return true;
  }

  box(word) {
    return word === "weaponLevel" ? this.windows.boxes.weaponLevel : Number(word);
  }

  mainCommand([command, a, b = ""]) {
    const e = this.main;
    const commands = {
      list: () => e.listSaves("/" + a),
      choose: () => {
        const index = e.state().saves.indexOf(a);
        assert.notEqual(index, -1, `${a} is not listed`);
        return e.chooseSave(index);
      },
      character: () => e.chooseCharacter(Number(a)),
      partyLine: () => e.choosePartyLine(Number(a)),
      party: () => e.runPartyCommand(PARTY[a]),
      runeSlot: () => e.clickRuneSlot(Number(a)),
      rune: () => e.chooseRune(Number(a)),
      armour: () => e.chooseArmour(Number(a), Number(b)),
      box: () => e.editBox(this.box(a), b),
      heroName: () => e.editHeroName(a ?? ""),
      money: () => e.editMoney(a ?? ""),
      save: () => e.save(),
      answer: () => e.answer(a === "ok"),
      readAgain: () => e.readFileAgainKeepingEdits(),
    };
    assert.ok(commands[command], `no command ${command}`);
    return commands[command]();
  }

  itemIndex(key) {
    return this.catalogues.items.findIndex((entry) => entry.startsWith(`[${key}]`));
  }

  itemCommand([, command, a, b]) {
    if (command === "open") {
      const items = new this.core.ItemEditor();
      const opened = items.open(this.main);
      if (opened.opened) this.items = items;
      else items.delete();
      return opened;
    }
    const items = this.items;
    assert.ok(items, "no item editor is open");
    const commands = {
      add: () => items.addItem(this.itemIndex(a)),
      save: () => items.save(),
      answer: () => items.answer(a === "ok"),
      readAgain: () => items.readFileAgainKeepingEdits(),
      jump: () => items.jumpToCategory(Number(a)),
      remove: () => items.removeItem(a === "special", Number(b)),
      close: () => items.close(),
    };
    assert.ok(commands[command], `no item editor command ${command}`);
    return commands[command]();
  }

  // Checks that `shown` is the text that `word`, a TEXT word of the table, names. The page's
  // module makes no outside-change question of its own, so that one is known by the file it
  // names.
  says(shown, word) {
    const named = word.startsWith("~") ? word.slice(1)
      : word.startsWith("overwrite:") ? `"${word.slice(10)}"` : null;
    if (named !== null) {
      assert.ok(shown.includes(named), `"${shown}" does not name ${named}`);
      return;
    }
    const message = this.windows.layout.messages[word];
    assert.notEqual(message, undefined, `no message named ${word}`);
    assert.equal(shown, message);
  }

  saveOpen() {
    this.core.FS.writeFile("/probe.osv", seededBytes(99, layout.minimumSize));
    return this.core.recoverSave("/probe.osv").failure !== undefined;
  }

  entryTexts(keys) {
    return keys.map((key) => this.catalogues.items[this.itemIndex(key)]);
  }

  expect([what, ...rest]) {
    const [a = "", b = "", c] = rest;
    const state = () => this.main.state();
    const checks = {
      told: () => {
        assert.ok(this.told.length > 0, "nothing (more) was told");
        const notice = this.told.shift();
        assert.equal(notice.icon, a, notice.text);
        this.says(notice.text, b);
      },
      asked: () => {
        const question = this.asked;
        assert.ok(question, "nothing was asked");
        this.asked = null;
        assert.deepEqual([question.icon, question.cancelIsDefault], [a, c === "cancelDefault"],
          question.text);
        this.says(question.text, b);
      },
      refused: () => assert.equal(this.last.refused, true),
      written: () => assert.equal(this.last.saved, true),
      saves: () => assert.deepEqual(state().saves, rest),
      savesInFolderOrder: () => {
        const listed = this.core.FS.readdir("/" + a).filter((name) => rest.slice(1).includes(name));
        assert.equal(listed.length, rest.length - 1);
        assert.deepEqual(state().saves, listed);
      },
      folder: () => assert.equal(state().folder, "/" + a),
      chosen: () => assert.equal(state().saves[state().chosenSave], a),
      chosenSave: () => assert.equal(state().chosenSave, Number(a)),
      shown: () => assert.equal(this.main.shownSave(), a === "none" ? "" : "/" + a),
      heroName: () => assert.equal(state().heroName, a),
      money: () => assert.equal(state().money, a),
      roster: () => assert.equal(state().roster, Number(a)),
      partyLine: () => assert.equal(state().partyLine, Number(a)),
      // Each line as "text (number)", so that a failure reads.
      party: () => assert.deepEqual(state().party.map((line) => `${line.text} (${line.number})`),
        rest.map((line) => {
          const number = Number(line.replace(/^#/, ""));
          const text = line.startsWith("#") ? String(number) : this.catalogues.roster[number - 1];
          return `${text} (${number})`;
        })),
      box: () => assert.equal(state().sheet.boxes[this.box(a)], b),
      rune: () => assert.equal(state().sheet.runes[Number(a)], this.catalogues.runes[Number(b)]),
      picker: () => {
        const { picker } = state();
        assert.equal(picker.shown, a === "shown");
        if (picker.shown) assert.deepEqual([picker.slot, picker.choice], [Number(b), Number(c)]);
      },
      itemsOpen: () => assert.equal(this.items !== undefined, a === "yes"),
      saveOpen: () => assert.equal(this.saveOpen(), a === "yes"),
      normal: () => assert.deepEqual(this.items.state().normal, this.entryTexts(rest)),
      special: () => assert.deepEqual(this.items.state().special, this.entryTexts(rest)),
      catalogueAt: () => assert.equal(this.items.state().catalogueRow, this.itemIndex(a)),
      closed: () => assert.equal(this.items.state().closed, a === "yes"),
      bytes: () => {
        const expected = this.records[rest[2]] ?? hexBytes(rest.slice(2));
        const at = offset(b);
        assert.equal(hex(this.read(a).subarray(at, at + expected.length)), hex(expected));
      },
      unchanged: () => {
        const [file, wrote] = [this.read(a), this.written[a]];
        assert.ok(file.length === wrote.length && file.every((x, i) => x === wrote[i]),
          differences(file, wrote));
      },
    };
    assert.ok(checks[what], `no expectation ${what}`);
    checks[what]();
  }
}

const { records, cases } = readTable();

for (const { what, steps } of cases) {
  test(what, async () => {
    const run = new CaseRun(await loadCore(), records);
    try {
      for (const { line, words } of steps) {
        try {
          run.step(words);
        } catch (failure) {
          failure.message = `${TABLE}:${line}: ${failure.message}`;
          throw failure;
        }
      }
      run.nothingLeftUnexpected();
    } finally {
      run.close();
    }
  });
}
