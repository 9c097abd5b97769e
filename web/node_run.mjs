// The browser build's headless mode under node, with the same options as the
// desktop's stackrun: node web/node_run.mjs build-web/stackrun.js --headless ...
//
// - The machine's folders are shown to the game at their own paths (the
//   game's content and font come from its package at /content and /usr), so
//   --data, --script and --platform take ordinary paths; the working folder
//   is the caller's.
// - Exits with the game's exit code; its summary line goes to standard output.

import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(import.meta.url);
const [gameJs, ...args] = process.argv.slice(2);
if (!gameJs) {
  console.error('usage: node web/node_run.mjs build-web/stackrun.js [stackrun options]');
  process.exit(2);
}
const { default: Recast } = await import('@recast-navigation/wasm/wasm-compat');
const recast = await Recast();
const StackRun = require(path.resolve(gameJs));

// Folders of the machine the game may see; never /usr (its package writes the
// font there) nor the system's own.
const hidden = new Set(['dev', 'proc', 'sys', 'usr', 'content', 'run', 'boot']);

await StackRun({
  arguments: args,
  // This emscripten would fetch() the file, which node cannot do for a path.
  wasmBinary: fs.readFileSync(path.resolve(gameJs).replace(/\.js$/, '.wasm')),
  locateFile: (name) => path.join(path.dirname(path.resolve(gameJs)), name),
  recast,
  print: (line) => process.stdout.write(line + '\n'),
  printErr: (line) => process.stderr.write(line + '\n'),
  preRun: [(m) => {
    for (const entry of fs.readdirSync('/', { withFileTypes: true })) {
      if (!entry.isDirectory() || hidden.has(entry.name)) continue;
      const at = '/' + entry.name;
      try { m.FS.mkdir(at); } catch (e) { /* there already (/tmp, /home) */ }
      m.FS.mount(m.NODEFS, { root: at }, at);
    }
    m.FS.chdir(process.cwd());
  }],
});
