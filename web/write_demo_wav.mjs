// write_demo_wav.mjs: writes the built-in demo song as a WAV file, made by
// the web module without threads (the same song vishost plays), for the
// Webamp page's playlist.
//   node write_demo_wav.mjs ondrel-st.js OUT.wav
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { wavBytes } from './page/wav.js';

const [modulePath, out] = process.argv.slice(2);
const dir = path.dirname(path.resolve(modulePath));
const create = createRequire(import.meta.url)(path.resolve(modulePath));
const M = await create({ locateFile: (name) => path.join(dir, name), print: () => {} });
const count = M._malloc(4);
const at = M._ow_demo_song(count) >> 1, frames = M.HEAP32[count >> 2];
const samples = M.HEAP16.slice(at, at + 2 * frames);
fs.writeFileSync(out, wavBytes(samples, 44100));
