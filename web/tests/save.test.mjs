// The page's core on synthetic saves: what it reads, what one edit of each kind writes, what a
// save with nothing edited leaves (every byte, but for what the file format normalises), and
// what it refuses.
import assert from "node:assert/strict";
import { test } from "node:test";

import { differences, getSave, hex, layout, loadCore, putSave, syntheticSave } from "./core.mjs";

const core = await loadCore();
const ROSTER = core.catalogues().roster.length;

// Reads a save as the page does on choosing it with character `roster` chosen.
function openShown(name, roster) {
  const save = core.openSave(name, roster);
  assert.equal(save.failure, undefined, save.failure);
  return save;
}

function planOf(roster, save) {
  return { roster, sheet: save.sheet, heroName: save.heroName, money: save.money, party: save.party };
}

const texts = (entries) => entries.map((entry) => entry.text);

// The item editor's load, save and close.
function saveInventory(name, edit = (lists) => lists) {
  const lists = core.openInventory(name);
  assert.equal(lists.failure, undefined, lists.failure);
  const result = core.saveInventory(edit(lists), false);
  core.closeInventory();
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
    const roster = (seed * 7) % ROSTER;
    const shown = openShown(name, roster);
    assert.equal(core.saveMain(planOf(roster, shown), false).outcome, "saved", `seed ${seed}`);
    assert.equal(saveInventory(name).outcome, "saved", `seed ${seed}`);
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
const withBoxes = (plan, values) => {
  const sheet = { ...plan.sheet, boxes: [...plan.sheet.boxes] };
  for (const [box, text] of values) sheet.boxes[box] = text;
  return { ...plan, sheet };
};

// Each edit: the boxes it types into, and the bytes it writes (offset, bytes).
const EDITS = [
  ["level", (p) => withBoxes(p, [[LEVEL, "20"]]), [[RECORD, le16(20)]]],
  ["experience read as signed", (p) => withBoxes(p, [[EXP, "-25536"]]), [[RECORD + 2, [0x40, 0x9c]]]],
  ["life", (p) => withBoxes(p, [[LIFE_LEFT, "-1"]]), [[RECORD + 4, [0xff, 0xff]]]],
  ["attribute rounded before its range test", (p) => withBoxes(p, [[POWER, "255.4"]]), [[RECORD + 12, [255]]]],
  ["magic row carries into the high bits", (p) => withBoxes(p, [[boxes.magicLeft, "1"], [boxes.magicRight, "20"]]), [[RECORD + 8, [0x24]]]],
  ["rune", (p) => { p.sheet.runes[2] = { caption: core.runeCaption(5), stored: "5" }; return p; }, [[RECORD + 22, [5]]]],
  ["armour", (p) => { p.sheet.armour[1] = { selected: 31, unlisted: -1 }; return p; }, [[RECORD + 25, [31]]]],
  ["hero name filled with blanks", (p) => ({ ...p, heroName: "乔" }), [[layout.heroName, [0xc7, 0xc7, 0x20, 0x20]]]],
  ["money", (p) => ({ ...p, money: "-5" }), [[layout.money, le32(-5)]]],
  ["party", (p) => ({ ...p, party: [81, 1] }), [[layout.party, [81, 1, 0, 0, 0, 0]]]],
];

test("one edit of each kind writes exactly its bytes", () => {
  for (const [what, edit, writes] of EDITS) {
    const original = baseSave();
    putSave(core, "edit.osv", original);
    const plan = planOf(ROSTER_INDEX, openShown("edit.osv", ROSTER_INDEX));
    const unedited = getSave(core, "edit.osv");
    assert.equal(core.saveMain(edit(plan), false).outcome, "saved", what);
    const expected = Uint8Array.from(unedited);
    for (const [offset, bytes] of writes) expected.set(bytes, offset);
    const saved = getSave(core, "edit.osv");
    assert.ok(saved.every((b, i) => b === expected[i]), `${what}: ${differences(saved, expected)}`);
  }
});

test("the inventory: added, removed and written slot by slot", () => {
  putSave(core, "items.osv", baseSave());
  const catalogue = core.catalogues().items;
  const result = saveInventory("items.osv", (read) => {
    assert.deepEqual(read, { normal: [], special: [] });
    let lists = read;
    for (const entry of ["[0901]草药", "[0924]布[特殊]", "[1001]头巾", "[0902]特效药"]) {
      lists = core.addItem(lists, catalogue.indexOf(entry));
    }
    assert.deepEqual(texts(lists.special), ["[0924]布[特殊]"]);
    lists.normal.splice(1, 1);  // removes [1001]
    return lists;
  });
  assert.equal(result.outcome, "saved");
  const saved = getSave(core, "items.osv");
  assert.equal(hex(saved.subarray(layout.normalItems, layout.normalItems + 6)), "01 09 02 09 00 00");
  assert.equal(hex(saved.subarray(layout.specialItems, layout.specialItems + 2)), "24 00");
  assert.deepEqual(texts(core.openInventory("items.osv").normal), ["[0901]草药", "[0902]特效药"]);
  core.closeInventory();
});

test("refusals write nothing and say why", () => {
  putSave(core, "refuse.osv", baseSave());
  const plan = planOf(ROSTER_INDEX, openShown("refuse.osv", ROSTER_INDEX));
  const before = getSave(core, "refuse.osv");
  const refused = [
    ["money beyond 32 bits", { ...plan, money: "1e10" }],
    ["level beyond 16 bits", withBoxes(plan, [[LEVEL, "32768"]])],
    ["negative attribute", withBoxes(plan, [[MAGIC_POWER, "-1"]])],
    ["magic row beyond a byte", withBoxes(plan, [[boxes.magicLeft, "16"], [boxes.magicRight, "0"]])],
  ];
  for (const [what, bad] of refused) {
    assert.equal(core.saveMain(bad, false).outcome, "overflow", what);
    assert.equal(hex(getSave(core, "refuse.osv")), hex(before), what);
  }

  const key = (category, number) => ({ category, number, text: "" });
  const full = { normal: Array(30).fill(key(0x09, 0x01)), special: Array(10).fill(key(0x09, 0x24)) };
  const catalogue = core.catalogues().items;
  assert.equal(core.addItem(full, catalogue.indexOf("[0902]特效药")).refusal, "普通物品最多30个");
  assert.equal(core.addItem(full, catalogue.indexOf("[0924]布[特殊]")).refusal, "特殊物品最多10个");

  putSave(core, "short.osv", syntheticSave(5, layout.minimumSize - 1));
  for (const read of [core.openSave("short.osv", 0), core.openInventory("short.osv")]) {
    assert.equal(read.failure, '存档文件"short.osv"只有 6677 字节, 不足 6678 字节, 不是有效的存档');
  }
  assert.equal(getSave(core, "short.osv").length, layout.minimumSize - 1);
});

test("an outside change is found before anything is written, and overwritten only when asked", () => {
  putSave(core, "outside.osv", baseSave());
  const plan = planOf(ROSTER_INDEX, openShown("outside.osv", ROSTER_INDEX));
  const changed = getSave(core, "outside.osv");
  changed[layout.money] ^= 0xff;  // the game saved meanwhile
  putSave(core, "outside.osv", changed);
  plan.money = "7";
  const refused = core.saveMain(plan, false);
  assert.deepEqual([refused.outcome, refused.message], ["changed", "outside.osv"]);
  assert.equal(hex(getSave(core, "outside.osv")), hex(changed));
  assert.equal(core.saveMain(plan, true).outcome, "saved");
  assert.equal(hex(getSave(core, "outside.osv").subarray(layout.money, layout.money + 4)), "07 00 00 00");
  assert.ok(core.FS.readdir("/save/backup").some((name) => name.startsWith("outside.osv.")), "no backup made");
});

test("the journal the page looks for is named as the core names it, long names shortened", () => {
  assert.equal(core.journalName("第一章.osv"), "第一章.osv.journal");
  const long = "长".repeat(82) + ".osv";  // 250 bytes: with ".journal" too long for a name
  const journal = core.journalName(long);
  assert.ok(journal.endsWith(".journal"), journal);
  assert.ok(new TextEncoder().encode(journal).length <= 255, journal);
  assert.notEqual(journal, long + ".journal");
});
