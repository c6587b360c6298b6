// render_frames.cjs: the web module's side of the frame comparison, run by
// frames_test.mjs: loads a web module under Node, renders frames of the test
// pattern and writes their pictures, packed row after row, as web-frames does.
//   node render_frames.cjs MODULE.js THREADS SCALE FRAMES OUT
'use strict';
const fs = require('fs');
const path = require('path');

const [modulePath, threadsArg, scaleArg, framesArg, out] = process.argv.slice(2);
const threads = Number(threadsArg), scale = Number(scaleArg), frames = Number(framesArg);
const dir = path.dirname(path.resolve(modulePath));

require(path.resolve(modulePath))({
  boardThreads: Math.max(threads, 1),
  locateFile: (name) => path.join(dir, name),
  print: () => {},
}).then((M) => {
  if (M._ow_open(threads, scale) !== 0) throw new Error('the plug-in did not start');
  const fd = fs.openSync(out, 'w');
  for (let f = 0; f < frames; ++f) {
    if (M._ow_render(1, f) !== 0) throw new Error(`frame ${f}: the plug-in stopped`);
    const w = M._ow_width(), h = M._ow_height(), stride = M._ow_stride(), at = M._ow_pixels();
    for (let y = 0; y < h; ++y) fs.writeSync(fd, M.HEAPU8.subarray(at + 2 * y * stride, at + 2 * (y * stride + w)));
  }
  fs.closeSync(fd);
  M._ow_close();
  process.exit(0);
}).catch((e) => {
  console.error(e);
  process.exit(1);
});
