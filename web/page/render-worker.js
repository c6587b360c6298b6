// render-worker.js: the render worker. Loads the plug-in's WebAssembly module
// (the build with threads when the page is cross-origin isolated, else the
// one without), keeps the audio the tap sends, shows a frame on every
// animation frame, drawn by the board just after the one before (or renders
// one when the host asks, with {frameOnRequest}), and shows the board's
// RGB 5-6-5 picture on its OffscreenCanvas as a WebGL texture.
// Messages in: {init}, {scale}, {resetAudio}, {size}, {render}, {demo}, {bench},
// {probe}; out: {ready}, {stats}, {rendered}, {demo}, {bench}, {probe}, {error}.
'use strict';

let M = null;          // the module
let gl = null, canvas = null, texture = null;
let threads = 1, scale = 1, frameOnRequest = false, stopped = false;
let textureSize = [0, 0];
let busy = false;
const stats = { frames: 0, fps: 0, frameMs: 0, renderMs: 0, presentMs: 0, audioFrames: 0, peak: 0, width: 0,
                height: 0, threaded: false, threads: 1, scale: 1, ended: false };
let windowStart = 0, windowFrames = 0, windowWork = 0, windowRender = 0, windowPresent = 0;

// Views of the module's memory as it is now: with threads the memory may
// have grown on another thread, which leaves this thread's views short.
function heap(View) {
  return new View(M.wasmMemory ? M.wasmMemory.buffer : M.HEAPU8.buffer);
}

const vertexShader = `#version 300 es
in vec2 corner;
out vec2 uv;
void main() {
  uv = vec2(corner.x * 0.5 + 0.5, 0.5 - corner.y * 0.5);
  gl_Position = vec4(corner, 0.0, 1.0);
}`;
const fragmentShader = `#version 300 es
precision mediump float;
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(texture(picture, uv).rgb, 1.0); }`;

function compile(type, text) {
  const s = gl.createShader(type);
  gl.shaderSource(s, text);
  gl.compileShader(s);
  if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
  return s;
}

function setUpGl() {
  gl = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false, preserveDrawingBuffer: false });
  if (!gl) throw new Error('this browser gives no WebGL 2 context to a worker');
  const program = gl.createProgram();
  gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexShader));
  gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentShader));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
  gl.useProgram(program);
  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  const corner = gl.getAttribLocation(program, 'corner');
  gl.enableVertexAttribArray(corner);
  gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
  texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 2);
}

// The picture into the texture (rows `stride` pixels apart), then onto the
// canvas, keeping its 4:3 shape.
function present() {
  const w = M._ow_width(), h = M._ow_height();
  if (!w || !h) return;
  const stride = M._ow_stride(), at = M._ow_pixels() >> 1;
  const pixels = heap(Uint16Array).subarray(at, at + stride * (h - 1) + w);
  gl.pixelStorei(gl.UNPACK_ROW_LENGTH, stride);
  if (textureSize[0] !== w || textureSize[1] !== h) {
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB565, w, h, 0, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, pixels);
    textureSize = [w, h];
  } else {
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, pixels);
  }
  const cw = canvas.width, ch = canvas.height;
  const fit = Math.min(cw / w, ch / h);
  const vw = Math.round(w * fit), vh = Math.round(h * fit);
  gl.viewport(0, 0, cw, ch);
  gl.clearColor(0, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.viewport((cw - vw) >> 1, (ch - vh) >> 1, vw, vh);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  stats.width = w;
  stats.height = h;
}

// The board's next picture, drawn ahead of the animation frame that shows it:
// false when the song has ended.
let boardMs = 0, drawn = false;
function draw() {
  const t0 = performance.now();
  const ended = M._ow_render(0, 0) !== 0;
  boardMs = performance.now() - t0;
  if (ended) {
    stopped = stats.ended = true;
    postMessage({ stats });
    return false;
  }
  drawn = true;
  return true;
}

// The drawn picture onto the canvas, and the frame counted.
function show() {
  const t1 = performance.now();
  present();
  const t2 = performance.now();
  drawn = false;
  const spectrum = M._ow_spectrum();
  let peak = 0;
  const bytes = heap(Uint8Array);
  for (let e = 0; e < 144; ++e) peak = Math.max(peak, bytes[spectrum + e]);
  stats.peak = peak;
  ++stats.frames;
  ++windowFrames;
  windowWork += boardMs + (t2 - t1);
  windowRender += boardMs;
  windowPresent += t2 - t1;
  if (t2 - windowStart >= 500) {
    stats.fps = (1000 * windowFrames) / (t2 - windowStart);
    stats.frameMs = windowWork / windowFrames;
    stats.renderMs = windowRender / windowFrames;
    stats.presentMs = windowPresent / windowFrames;
    windowStart = t2;
    windowFrames = windowWork = windowRender = windowPresent = 0;
    postMessage({ stats });
  }
}

// One frame at once: the board, then the screen (for {render}).
function frame() {
  if (stopped || !M) return;
  if (draw()) show();
}

// The animation frame only shows the picture drawn before it, and the board
// draws the next one after the frame is handed to the screen: drawing inside
// the animation frame's callback put 14 ms of work before each frame's
// hand-over, which then missed every other vsync (44 fps at 14 ms a frame).
const afterFrame = new MessageChannel();
afterFrame.port1.onmessage = () => {
  if (stopped) return;
  if (!drawn && !draw()) return;
  if (self.requestAnimationFrame) self.requestAnimationFrame(loop);
  else setTimeout(loop, 1000 / 60);
};

function loop() {
  if (stopped) return;
  if (drawn) show();
  afterFrame.port2.postMessage(0);
}

function audio(data) {
  if (!M) return;
  const ptr = M._ow_audio_buffer(data.frames);
  heap(Float32Array).set(data.audio.subarray(0, 2 * data.frames), ptr >> 2);
  M._ow_audio_commit(data.frames, data.rate);
  stats.audioFrames += data.frames;
}

function open(newScale) {
  if (M._ow_open(threads, newScale) !== 0) throw new Error('the plug-in did not start');
  scale = stats.scale = newScale;
}

async function init(msg) {
  canvas = msg.canvas;
  frameOnRequest = !!msg.frameOnRequest;
  const threaded = !!msg.threaded;
  threads = threaded ? Math.max(1, msg.threads | 0) : 1;
  stats.threaded = threaded;
  stats.threads = threads;
  const name = threaded ? 'ondrel-mt' : 'ondrel-st';
  const base = new URL('./', self.location.href).href;
  importScripts(base + name + '.js');
  M = await self.createOndrel({
    boardThreads: threads,
    locateFile: (file) => base + file,
    mainScriptUrlOrBlob: base + name + '.js',
  });
  setUpGl();
  if (msg.port) msg.port.onmessage = (e) => audio(e.data);
  open(msg.scale || 1);
  postMessage({ ready: true, threaded, threads });
  windowStart = performance.now();
  if (!frameOnRequest) loop();
}

onmessage = (e) => {
  const msg = e.data;
  try {
    if (msg.init) {
      init(msg).catch((err) => postMessage({ error: String(err && err.stack || err) }));
    } else if (!M) {
      return;
    } else if (msg.scale) {
      M._ow_close();
      open(msg.scale);
    } else if (msg.resetAudio) {
      M._ow_audio_reset();
    } else if (msg.size) {
      canvas.width = msg.size[0];
      canvas.height = msg.size[1];
    } else if (msg.render) {
      frame();
      postMessage({ rendered: true });
    } else if (msg.demo) {
      const count = M._malloc(4);
      const at = M._ow_demo_song(count) >> 1, frames = heap(Int32Array)[count >> 2];
      M._free(count);
      const samples = heap(Int16Array).slice(at, at + 2 * frames);
      postMessage({ demo: samples, rate: 44100 }, [samples.buffer]);
    } else if (msg.bench) {
      // The scene on the test pattern as fast as it goes: {frames, present}.
      const { frames, present: show } = msg.bench;
      for (let f = 0; f < 10; ++f) M._ow_render(1, f);
      const t0 = performance.now();
      for (let f = 0; f < frames; ++f) {
        M._ow_render(1, 10 + f);
        if (show) present();
      }
      const ms = (performance.now() - t0) / frames;
      postMessage({ bench: { ms, fps: 1000 / ms, threads, scale, threaded: stats.threaded } });
    } else if (msg.probe) {
      // What the last frame put on the screen: lit pixels of the picture.
      const w = M._ow_width(), h = M._ow_height(), stride = M._ow_stride(), at = M._ow_pixels() >> 1;
      const pixels = heap(Uint16Array);
      let lit = 0;
      for (let y = 0; y < h; y += 4)
        for (let x = 0; x < w; x += 4) lit += pixels[at + y * stride + x] !== 0;
      postMessage({ probe: { lit, samples: Math.ceil(w / 4) * Math.ceil(h / 4), stats } });
    }
  } catch (err) {
    postMessage({ error: String(err && err.stack || err) });
  }
};
