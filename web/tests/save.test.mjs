// The page's core on synthetic saves: what it reads, what one edit of each kind writes, what a
// save with nothing edited leaves (every byte, but for what the file format normalises), and
// what it refuses.
import assert from "node:assert/strict";
import { test } from "node:test";

import { differences, getSave, hex, layout, loadCore, putSave, syntheticSave } from "./core.mjs";

const core = await loadCore();
const ROSTER = core.catalogues().roster.length;

// The windows' editors over the module's folder /save, as the page drives them. Every command
// answers {notices, question, refused, saved, state}.
const PARTY = { add: 0, remove: 1, replace: 2 };

function mainEditor() {
  const editor = new core.MainEditor("/save");
  editor.listSaves("/save");
  return editor;
}

// Chooses character `roster`, then the save `name`, as a player would; fails on any notice.
function shown(name, roster) {
  const editor = mainEditor();
  quiet(editor.chooseCharacter(roster));
  quiet(editor.chooseSave(editor.state().saves.indexOf(name)));
  return editor;
}

function quiet(outcome) {
  assert.deepEqual(outcome.notices, [], JSON.stringify(outcome.notices));
  return outcome;
}

const told = (outcome) => outcome.notices.map((notice) => notice.text);
const SAVED = core.windows().layout.messages.saved;

// The item editor on the save `editor` shows; the caller closes it.
function itemEditor(editor) {
  const items = new core.ItemEditor();
  const opened = items.open(editor);
  assert.ok(opened.opened, JSON.stringify(opened.notices));
  return items;
}

// The item editor's load, save and close, with `edit(items)` in between.
function saveInventory(editor, edit = () => {}) {
  const items = itemEditor(editor);
  edit(items);
  const result = items.save();
  items.close();
  items.delete();
  return result;
}

// What saving both windows with nothing edited makes of a save.
function normalised(original) {
  const bytes = Uint8Array.from(original);
  const name = bytes.subarray(layout.heroName, layout.heroName + 4);
  const nul = name.indexOf(0);
  if (nul >= 0) name.fill(0x20, nul);  // a name ends at its first NUL and is filled with blanks
  const party = bytes.subarray(layout.party, layout.party + 6);
  const members = party.indexOf(0);
  if (members >= 0) party.fill(0, members);  // the party ends at its first zero
  let slot = 0;
  for (; slot < 30; ++slot) {
    const category = layout.normalItems + 2 * slot + 1;
    if (bytes[category] === 0) break;
    bytes[category] = bytes[category] < 0x10 ? 0x09 : bytes[category] & 0xf0;
  }
  bytes.fill(0, layout.normalItems + 2 * slot, layout.specialItems);
  const specials = bytes.subarray(layout.specialItems, layout.specialItems + 10);
  const used = specials.indexOf(0);
  if (used >= 0) specials.fill(0, used);
  return bytes;
}

test("a save with nothing edited comes back byte for byte, but for what the format normalises", () => {
  for (let seed = 1; seed <= 40; ++seed) {
    const original = syntheticSave(seed, layout.minimumSize + (seed % 3) * 50);
    // Every other save gets short lists, so both ends of each list are met.
    if (seed % 2 === 0) {
      original[layout.party + (seed % 6)] = 0;
      original[layout.normalItems + 2 * (seed % 30) + 1] = 0;
      original[layout.specialItems + (seed % 10)] = 0;
    }
    const name = `seed${seed}.osv`;
    putSave(core, name, original);
    const editor = shown(name, (seed * 7) % ROSTER);
    assert.ok(editor.save().saved, `seed ${seed}`);
    assert.ok(saveInventory(editor).saved, `seed ${seed}`);
    editor.delete();
    const saved = getSave(core, name);
    assert.equal(saved.length, original.length);
    assert.ok(saved.every((b, i) => b === normalised(original)[i]),
      `seed ${seed}: ${differences(saved, normalised(original))}`);
  }
});

const ROSTER_INDEX = 1;
const RECORD = layout.record(ROSTER_INDEX);
const le16 = (value) => [value & 0xff, (value >> 8) & 0xff];
const le32 = (value) => [value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff, (value >>> 24) & 0xff];

// A neutral save: empty lists, a short name, one party member.
function baseSave() {
  const bytes = syntheticSave(99);
  bytes.set([0x41, 0x42, 0x20, 0x20], layout.heroName);
  bytes.set([2, 0, 0, 0, 0, 0], layout.party);
  bytes.fill(0, layout.normalItems, layout.specialItems + 10);
  for (let k = 0; k < 3; ++k) bytes[RECORD + 24 + k] = k;  // armour within the gear list
  for (let k = 0; k < 4; ++k) bytes[RECORD + 20 + k] = k;  // runes within the rune list
  return bytes;
}

// The main window's boxes: Text1_0 shows the level, Text1_1 the experience, Text1_2 the life's
// left number, Text1_4 the power, Text1_5 the magic power; the magic rows' boxes follow.
const { boxes } = core.windows();
const [LEVEL, EXP, LIFE_LEFT, POWER, MAGIC_POWER] = [0, 1, 2, 4, 5];
const typing = (values) => (editor) => values.forEach(([box, text]) => editor.editBox(box, text));

// Each edit: the commands that make it, and the bytes it writes (offset, bytes).
const EDITS = [
  ["level", typing([[LEVEL, "20"]]), [[RECORD, le16(20)]]],
  ["experience read as signed", typing([[EXP, "-25536"]]), [[RECORD + 2, [0x40, 0x9c]]]],
  ["life", typing([[LIFE_LEFT, "-1"]]), [[RECORD + 4, [0xff, 0xff]]]],
  ["attribute rounded before its range test", typing([[POWER, "255.4"]]), [[RECORD + 12, [255]]]],
  ["magic row carries into the high bits", typing([[boxes.magicLeft, "1"], [boxes.magicRight, "20"]]), [[RECORD + 8, [0x24]]]],
  ["rune", (e) => { e.clickRuneSlot(2); e.chooseRune(5); }, [[RECORD + 22, [5]]]],
  ["armour", (e) => e.chooseArmour(1, 31), [[RECORD + 25, [31]]]],
  ["hero name filled with blanks", (e) => e.editHeroName("乔"), [[layout.heroName, [0xc7, 0xc7, 0x20, 0x20]]]],
  ["money", (e) => e.editMoney("-5"), [[layout.money, le32(-5)]]],
  ["party, by the lines' own numbers", (e) => {
    quiet(e.choosePartyLine(0));
    quiet(e.chooseCharacter(80));
    quiet(e.runPartyCommand(PARTY.replace));
    quiet(e.chooseCharacter(0));
    quiet(e.runPartyCommand(PARTY.add));
  }, [[layout.party, [81, 1, 0, 0, 0, 0]]]],
];

test("one edit of each kind writes exactly its bytes", () => {
  for (const [what, edit, writes] of EDITS) {
    putSave(core, "edit.osv", baseSave());
    const editor = shown("edit.osv", ROSTER_INDEX);
    const unedited = getSave(core, "edit.osv");
    edit(editor);
    const saved = editor.save();
    assert.deepEqual([saved.saved, told(saved)], [true, [SAVED]], what);
    const expected = Uint8Array.from(unedited);
    for (const [offset, bytes] of writes) expected.set(bytes, offset);
    const written = getSave(core, "edit.osv");
    assert.ok(written.every((b, i) => b === expected[i]), `${what}: ${differences(written, expected)}`);
    editor.delete();
  }
});

test("the inventory: added, removed and written slot by slot", () => {
  putSave(core, "items.osv", baseSave());
  const catalogue = core.catalogues().items;
  const editor = shown("items.osv", ROSTER_INDEX);
  const result = saveInventory(editor, (items) => {
    assert.deepEqual([items.state().normal, items.state().special], [[], []]);
    for (const entry of ["[0901]草药", "[0924]布[特殊]", "[1001]头巾", "[0902]特效药"]) {
      quiet(items.addItem(catalogue.indexOf(entry)));
    }
    assert.deepEqual(items.state().special, ["[0924]布[特殊]"]);
    items.removeItem(false, 1);  // [1001]
  });
  assert.ok(result.saved);
  assert.equal(result.question.text, core.windows().layout.messages.itemsSaved);
  const saved = getSave(core, "items.osv");
  assert.equal(hex(saved.subarray(layout.normalItems, layout.normalItems + 6)), "01 09 02 09 00 00");
  assert.equal(hex(saved.subarray(layout.specialItems, layout.specialItems + 2)), "24 00");
  const again = itemEditor(editor);
  assert.deepEqual(again.state().normal, ["[0901]草药", "[0902]特效药"]);
  assert.ok(again.answer(true).state.closed === false, "no question was open");
  again.close();
  again.delete();
  editor.delete();
});

test("refusals write nothing and say why", () => {
  putSave(core, "refuse.osv", baseSave());
  const before = getSave(core, "refuse.osv");
  const { valueTooLarge } = core.windows().layout.messages;
  const refused = [
    ["money beyond 32 bits", (e) => e.editMoney("1e10")],
    ["level beyond 16 bits", typing([[LEVEL, "32768"]])],
    ["negative attribute", typing([[MAGIC_POWER, "-1"]])],
    ["magic row beyond a byte", typing([[boxes.magicLeft, "16"], [boxes.magicRight, "0"]])],
  ];
  for (const [what, bad] of refused) {
    const editor = shown("refuse.osv", ROSTER_INDEX);
    bad(editor);
    const result = editor.save();
    assert.deepEqual([result.saved, told(result)], [false, [valueTooLarge]], what);
    assert.equal(hex(getSave(core, "refuse.osv")), hex(before), what);
    editor.delete();
  }

  const catalogue = core.catalogues().items;
  const editor = shown("refuse.osv", ROSTER_INDEX);
  const items = itemEditor(editor);
  for (let k = 0; k < 30; ++k) items.addItem(catalogue.indexOf("[0901]草药"));
  for (let k = 0; k < 10; ++k) items.addItem(catalogue.indexOf("[0924]布[特殊]"));
  assert.deepEqual(told(items.addItem(catalogue.indexOf("[0902]特效药"))), ["普通物品最多30个"]);
  assert.deepEqual(told(items.addItem(catalogue.indexOf("[0924]布[特殊]"))), ["特殊物品最多10个"]);
  items.close();
  items.delete();
  editor.delete();

  putSave(core, "short.osv", syntheticSave(5, layout.minimumSize - 1));
  const short = mainEditor();
  const problem = '存档文件"short.osv"只有 6677 字节, 不足 6678 字节, 不是有效的存档';
  assert.deepEqual(told(short.chooseSave(short.state().saves.indexOf("short.osv"))), [problem]);
  assert.equal(short.state().chosenSave, -1);
  assert.equal(getSave(core, "short.osv").length, layout.minimumSize - 1);
  short.delete();
});

// Decimal texts as every build reads them (the page reads them with the browser's own number
// reading): rounded to the nearest double, then half to even, and beyond the range refused.
test("typed numbers read and round as in every build", () => {
  const { valueTooLarge } = core.windows().layout.messages;
  const cases = [
    ["2.5", 2], ["3.5", 4], [".5e1", 5], ["1E3", 1000], ["12abc", 12], ["-0", 0],
    ["1e-400", 0], ["0." + "0".repeat(400) + "1", 0], ["2147483647", 2147483647],
    // the nearest doubles are 2147483646.5 and 2147483645.5: the tails are below their precision
    ["2147483646.50000000000000000001", 2147483646],
    ["2147483645.49999999999999999999", 2147483646],
    ["-2147483648.5", -2147483648],
    ["1" + "0".repeat(300), "overflow"], ["1e400", "overflow"], ["0.001e400", "overflow"],
    ["2147483647.5", "overflow"],
  ];
  for (const [text, expected] of cases) {
    putSave(core, "number.osv", baseSave());
    const before = getSave(core, "number.osv");
    const editor = shown("number.osv", ROSTER_INDEX);
    editor.editMoney(text);
    const result = editor.save();
    const written = getSave(core, "number.osv");
    if (expected === "overflow") {
      assert.deepEqual([result.saved, told(result)], [false, [valueTooLarge]], text);
      assert.equal(hex(written), hex(before), text);
    } else {
      assert.deepEqual([result.saved, told(result)], [true, [SAVED]], text);
      assert.equal(hex(written.subarray(layout.money, layout.money + 4)), hex(le32(expected)), text);
    }
    editor.delete();
  }
});

test("an outside change is asked about before anything is written, and asked again if it changed again", () => {
  putSave(core, "outside.osv", baseSave());
  const editor = shown("outside.osv", ROSTER_INDEX);
  const changeMoney = (bit) => {
    const changed = getSave(core, "outside.osv");
    changed[layout.money + 1] ^= bit;  // the game saved meanwhile
    putSave(core, "outside.osv", changed);
    return changed;
  };
  changeMoney(1);
  editor.editMoney("7");
  const asked = editor.save();
  assert.equal(asked.saved, false);
  assert.deepEqual(asked.question, { ...asked.question, icon: "warning", cancelIsDefault: true });
  assert.match(asked.question.text, /outside\.osv/);
  const changedAgain = changeMoney(2);  // before the player answers
  const askedAgain = editor.answer(true);
  assert.ok(askedAgain.question && !askedAgain.saved, "the second change was not asked about");
  assert.equal(hex(getSave(core, "outside.osv")), hex(changedAgain));
  const saved = editor.answer(true);
  assert.deepEqual([saved.saved, told(saved)], [true, [SAVED]]);
  assert.equal(hex(getSave(core, "outside.osv").subarray(layout.money, layout.money + 4)), "07 00 00 00");
  assert.ok(core.FS.readdir("/save/backup").some((name) => name.startsWith("outside.osv.")), "no backup made");
  editor.delete();
});

test("after a write that did not reach the player's file, the next save asks nothing", () => {
  putSave(core, "kept.osv", baseSave());
  const editor = shown("kept.osv", ROSTER_INDEX);
  const before = getSave(core, "kept.osv");
  editor.editMoney("8");
  assert.ok(editor.save().saved);
  putSave(core, "kept.osv", before);  // the page puts its copy back when the folder refused it
  quiet(editor.readFileAgainKeepingEdits());
  assert.equal(editor.state().money, "8");
  const again = editor.save();
  assert.deepEqual([again.saved, told(again), again.question], [true, [SAVED], undefined]);
  editor.delete();
});

test("a new list keeps the shown save only when it holds that file", () => {
  core.FS.mkdir("/elsewhere");
  putSave(core, "listed.osv", baseSave());
  core.FS.writeFile("/elsewhere/listed.osv", baseSave());
  const editor = shown("listed.osv", ROSTER_INDEX);
  editor.editMoney("9");
  const again = editor.listSaves("/save");
  assert.equal(again.state.saves[again.state.chosenSave], "listed.osv");
  assert.equal(again.state.money, "9");
  const other = editor.listSaves("/elsewhere");
  assert.deepEqual([other.state.chosenSave, other.state.money, other.state.party], [-1, "", []]);
  assert.deepEqual(told(editor.save()), [core.windows().layout.messages.openASave]);
  editor.delete();
});

test("the journal the page looks for is named as the core names it, long names shortened", () => {
  assert.equal(core.journalName("/save/第一章.osv"), "第一章.osv.journal");
  const long = "长".repeat(82) + ".osv";  // 250 bytes: with ".journal" too long for a name
  const journal = core.journalName("/save/" + long);
  assert.ok(journal.endsWith(".journal"), journal);
  assert.ok(new TextEncoder().encode(journal).length <= 255, journal);
  assert.notEqual(journal, long + ".journal");
});
