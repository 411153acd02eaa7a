// The peers' side of bench/side_by_side: times one peer's parse of a text
// inside node, after a warm-up that lets the JIT settle, and prints one line
// of key=value pairs like sft_parse_driver.
//
//   node bench/peers.mjs PEERS_FOLDER mrz|aamva SECONDS FILE
//
// PEERS_FOLDER holds node_modules with npm mrz and npm aamva.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, peer, secondsText, file] = process.argv.slice(2);
const seconds = Number(secondsText);
if (!file || !['mrz', 'aamva'].includes(peer) || !(seconds > 0)) {
  console.error('usage: node bench/peers.mjs PEERS_FOLDER mrz|aamva SECONDS FILE');
  process.exit(2);
}

async function load(name) {
  const path = createRequire(join(folder, 'package.json')).resolve(name);
  const module = await import(pathToFileURL(path).href);
  return typeof module.parse === 'function' ? module : module.default;
}

// A parse of the text by the peer, which tells whether the peer read it.
async function parser() {
  if (peer === 'mrz') {
    const { parse } = await load('mrz');
    // It takes the lines, not the text: a host splits the text on every
    // parse, so the split is timed with it.
    return () => {
      const result = parse(text.split(/\r?\n/).filter((line) => line.length > 0));
      return result.format !== undefined;
    };
  }
  const { parse } = await load('aamva');
  // npm aamva writes to the console on some versions of the standard;
  // writing is not parsing, so it is switched off while it is timed.
  console.log = () => {};
  return () => {
    const result = parse(text);
    return result !== undefined && result.id !== undefined;
  };
}

const text = readFileSync(file, 'latin1');
const parseOnce = await parser();
if (!parseOnce()) {
  console.error(`peers.mjs: npm ${peer} did not read ${file}`);
  process.exit(1);
}

function elapsedSince(start) {
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// Parses for at least the given time, the clock read once per batch; the
// results are counted so that no parse can be left out as unused.
function run(minSeconds) {
  const batch = 64;
  let parses = 0;
  let read = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0;
  do {
    for (let i = 0; i < batch; ++i) if (parseOnce()) ++read;
    parses += batch;
    elapsed = elapsedSince(start);
  } while (elapsed < minSeconds);
  if (read !== parses) throw new Error(`npm ${peer} read ${read} of ${parses} parses`);
  return { parses, elapsed };
}

run(0.5);
const { parses, elapsed } = run(seconds);
process.stdout.write(`ns_per_parse=${((elapsed * 1e9) / parses).toFixed(1)} parses=${parses}\n`);
