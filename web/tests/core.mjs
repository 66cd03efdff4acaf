// Loads the page's WebAssembly core under Node, and makes synthetic saves for the tests.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repository = path.resolve(here, "../..");
export const site = process.env.OSV_SITE_DIR || path.join(repository, "build", "web", "site");

// A fresh instance of the module, as a page load gets one.
export async function loadCore() {
  const OsvCore = createRequire(import.meta.url)(path.join(site, "osvweb.js"));
  const core = await OsvCore({ wasmBinary: readFileSync(path.join(site, "osvweb.wasm")) });
  core.FS.mkdir("/save");
  return core;
}

export const layout = {
  record: (index) => 2660 + 36 * index,
  recordSize: 33,
  party: 5687,
  normalItems: 5760,
  specialItems: 5820,
  money: 5834,
  heroName: 6674,
  minimumSize: 6678,
};

// Pseudo-random bytes from a seed (xorshift32), the same on every run.
export function syntheticSave(seed, size = layout.minimumSize) {
  let state = seed >>> 0 || 1;
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; ++i) {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    bytes[i] = state & 0xff;
  }
  return bytes;
}

export function putSave(core, name, bytes) {
  core.FS.writeFile("/save/" + name, bytes);
}

export function getSave(core, name) {
  return core.FS.readFile("/save/" + name);
}

export const hex = (bytes) => [...bytes].map((b) => b.toString(16).toUpperCase().padStart(2, "0")).join(" ");

// The first offsets at which two byte arrays differ, for failure messages.
export function differences(actual, expected) {
  const found = [];
  const length = Math.max(actual.length, expected.length);
  for (let i = 0; i < length && found.length < 8; ++i) {
    if (actual[i] !== expected[i]) found.push(`@${i}: ${actual[i]} != ${expected[i]}`);
  }
  return found.join(", ");
}
