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

// The bytes a C string literal's contents stand for: UTF-8 text with \x, \0 and \n escapes.
function literalBytes(literal) {
  const bytes = [];
  for (let i = 0; i < literal.length;) {
    if (literal[i] !== "\\") {
      const character = String.fromCodePoint(literal.codePointAt(i));
      bytes.push(...Buffer.from(character, "utf8"));
      i += character.length;
    } else if (literal[i + 1] === "x") {
      const digits = /^[0-9A-Fa-f]+/.exec(literal.slice(i + 2))[0];
      bytes.push(parseInt(digits, 16));
      i += 2 + digits.length;
    } else {
      bytes.push({ "0": 0, n: 0x0a }[literal[i + 1]] ?? literal.charCodeAt(i + 1));
      i += 2;
    }
  }
  return Uint8Array.from(bytes);
}

// The cases every build runs, read from the C++ tests' own table, one case a line.
function sharedCases() {
  const header = readFileSync(path.join(repository, "tests/savefile/codepage_cases.h"), "utf8");
  const string = String.raw`"((?:[^"\\]|\\.)*)"(?:sv)?`;
  const entry = new RegExp(String.raw`^\s*\{${string}, ${string}, ${string}, Cp936Way::(\w+)\},$`);
  const lines = header.split("\n").filter((line) => line.includes("Cp936Way::k"));
  return lines.map((line) => {
    const match = entry.exec(line);
    assert.ok(match, "a case line the test cannot read: " + line);
    const [, why, text, bytes, way] = match;
    return { why, text: Buffer.from(literalBytes(text)).toString("utf8"), bytes: literalBytes(bytes), way };
  });
}

test("the shared table of code page cases", () => {
  const cases = sharedCases();
  assert.ok(cases.length > 0, "no case read");
  for (const c of cases) {
    assert.equal(hex(encode(c.text)), hex(c.bytes), c.why);
    if (c.way === "kBoth") assert.equal(decode(c.bytes), c.text, c.why);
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
