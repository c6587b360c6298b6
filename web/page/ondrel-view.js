// ondrel-view.js: the visualisation on a page, for both pages (index.html and
// webamp.html). Starts the render worker on a canvas handed over as an
// OffscreenCanvas, and the audio tap that feeds it: connect a source to
// `view.input` and the audio passes through it unchanged to `view.output`.
// The build with threads is chosen when the page is cross-origin isolated.
import { wavBytes } from './wav.js';

// The thread count the board gets: ?threads=N, else the machine's, at most 16.
export function boardThreads(params) {
  const asked = Number(params.get('threads'));
  if (asked >= 1) return Math.min(64, Math.floor(asked));
  return Math.max(1, Math.min(16, navigator.hardwareConcurrency || 1));
}

export async function startView({ canvas, audioContext, scale = 1, threads, frameOnRequest = false, onStats }) {
  const threaded = self.crossOriginIsolated === true;
  await audioContext.audioWorklet.addModule(new URL('./tap-worklet.js', import.meta.url));
  const tap = new AudioWorkletNode(audioContext, 'ondrel-tap', {
    numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2], channelCount: 2, channelCountMode: 'explicit',
  });
  const worker = new Worker(new URL('./render-worker.js', import.meta.url));
  const channel = new MessageChannel();
  tap.port.postMessage({ worker: channel.port1 }, [channel.port1]);
  const offscreen = canvas.transferControlToOffscreen();
  let rendering = false;
  const ask = (what) => new Promise((resolve) => {
    const listen = (e) => {
      if (!(what in e.data)) return;
      worker.removeEventListener('message', listen);
      resolve(e.data);
    };
    worker.addEventListener('message', listen);
    worker.postMessage({ [what]: true });
  });
  const view = {
    input: tap,
    output: tap,
    threaded,
    stats: null,
    worker,
    setScale(s) { worker.postMessage({ scale: s }); },
    resetAudio() { worker.postMessage({ resetAudio: true }); },
    setSize(w, h) { worker.postMessage({ size: [Math.max(1, w | 0), Math.max(1, h | 0)] }); },
    // One frame now (with frameOnRequest); skipped while the last is being drawn.
    render() {
      if (rendering) return;
      rendering = true;
      worker.postMessage({ render: true });
    },
    // Lit pixels of the last picture, sampled on a 4-pixel grid.
    probe() { return ask('probe').then((d) => d.probe); },
    // The built-in demo song: {demo: Int16Array of stereo frames, rate}.
    demoSong() { return ask('demo'); },
    close() { worker.terminate(); tap.disconnect(); },
  };
  await new Promise((resolve, reject) => {
    worker.addEventListener('message', (e) => {
      if (e.data.ready) resolve();
      if (e.data.rendered) rendering = false;
      if (e.data.error) reject(new Error(e.data.error));
      if (e.data.stats) {
        view.stats = e.data.stats;
        if (onStats) onStats(e.data.stats);
      }
    });
    worker.addEventListener('error', (e) => reject(new Error(e.message)));
    offscreen.width = 640 * scale;
    offscreen.height = 480 * scale;
    worker.postMessage({ init: true, canvas: offscreen, port: channel.port2, threaded, threads, scale, frameOnRequest },
      [offscreen, channel.port2]);
  });
  return view;
}

// The demo song as a WAV file (16-bit stereo), from the samples the module makes.
export function wavBlob(samples, rate) {
  return new Blob([wavBytes(samples, rate)], { type: 'audio/wav' });
}
