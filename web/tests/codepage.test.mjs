// Code page 936 in the WebAssembly core: the table of cases that every build runs, and every
// character and byte pair against glibc's own iconv program on this machine.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { hex, loadCore, repository } from "./core.mjs";

const core = await loadCore();
const encode = (text) => core.encodeCp936(text);
const decode = (bytes) => core.decodeCp936(bytes);
const ESCAPES = [0xf780, 0xf7ff];  // U+F700 + byte: bytes that decode to no character

function sharedCases() {
  const file = path.join(repository, "tests/data/codepage936_cases.tsv");
  const fromHex = (field) => (field === "-" ? [] : field.split(" ").map((digits) => parseInt(digits, 16)));
  return readFileSync(file, "utf8").split("\n")
    .filter((line) => line && !line.startsWith("#"))
    .map((line) => {
      const [direction, codePoints, bytes, why] = line.split("\t");
      return { direction, text: String.fromCodePoint(...fromHex(codePoints)), bytes: fromHex(bytes), why };
    });
}

test("the shared table of code page cases", () => {
  const cases = sharedCases();
  assert.ok(cases.length > 0, "no case read");
  for (const c of cases) {
    if (c.direction !== "decode") assert.equal(hex(encode(c.text)), hex(c.bytes), c.why);
    if (c.direction !== "encode") assert.equal(decode(new Uint8Array(c.bytes)), c.text, c.why);
  }
});

// One conversion per line through glibc's iconv program; a line it cannot convert comes out
// empty (-c drops what does not convert).
function glibc(from, to, input) {
  const run = spawnSync("iconv", ["-c", "-f", from, "-t", to], { input, maxBuffer: 1 << 26 });
  assert.ok(run.stdout.length > 0, "iconv did not run: " + run.stderr);
  return run.stdout;
}

function splitLines(bytes) {
  const lines = [];
  let start = 0;
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 0x0a) {
      lines.push(bytes.subarray(start, i));
      start = i + 1;
    }
  }
  return lines;
}

test("every character encodes as glibc's CP936 encodes it", () => {
  const characters = [];
  for (let cp = 0x80; cp <= 0x2ffff; ++cp) {
    const surrogate = cp >= 0xd800 && cp <= 0xdfff;
    const escape = cp >= ESCAPES[0] && cp <= ESCAPES[1];
    if (!surrogate && !escape) characters.push(String.fromCodePoint(cp));
  }
  const input = characters.join("\n") + "\n";
  const expected = splitLines(glibc("UTF-8", "CP936", Buffer.from(input, "utf8")));
  const actual = splitLines(encode(input));
  assert.equal(actual.length, characters.length);
  assert.equal(expected.length, characters.length);
  for (let i = 0; i < characters.length; ++i) {
    const wanted = expected[i].length === 0 ? "3F" : hex(expected[i]);
    if (hex(actual[i]) !== wanted) {
      assert.fail(`U+${characters[i].codePointAt(0).toString(16).toUpperCase()}: ${hex(actual[i])}, glibc ${wanted}`);
    }
  }
});

test("every byte and byte pair decodes as glibc's CP936 decodes it", () => {
  const inputs = [];
  for (let byte = 0x80; byte <= 0xff; ++byte) inputs.push([byte]);
  for (let lead = 0x81; lead <= 0xfe; ++lead) {
    for (let trail = 0x40; trail <= 0xfe; ++trail) inputs.push([lead, trail]);
  }
  const input = Uint8Array.from(inputs.flatMap((bytes) => [...bytes, 0x0a]));
  const expected = splitLines(glibc("CP936", "UTF-8", input)).map((line) => Buffer.from(line).toString("utf8"));
  const actual = decode(input).split("\n").slice(0, -1);
  assert.equal(expected.length, inputs.length);
  assert.equal(actual.length, inputs.length);
  for (let i = 0; i < inputs.length; ++i) {
    const glibcChar = [...expected[i]].length === 1 && expected[i].codePointAt(0) >= 0x80 ? expected[i] : null;
    const escapedLead = String.fromCodePoint(0xf700 + inputs[i][0]);
    const ok = glibcChar !== null ? actual[i] === glibcChar : actual[i].startsWith(escapedLead);
    if (!ok) assert.fail(`${hex(inputs[i])}: ${JSON.stringify(actual[i])}, glibc ${JSON.stringify(expected[i])}`);
  }
});
