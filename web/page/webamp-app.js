// webamp-app.js: the Webamp page (webamp.html). Webamp (the browser
// re-creation of Winamp, npm package `webamp`, version pinned) with our
// visualisation in its visualiser window, through Webamp's private
// visualiser hook (__butterchurnOptions): Webamp asks for a visualiser with
// createVisualizer(audioContext, canvas, opts), connects its analyser (taken
// before the volume) with connectAudio, sizes it with setRendererSize and
// calls render() from its own loop. ?demo=1 plays the built-in demo song
// (demo-song.wav, written at build time) where the browser allows autoplay.
import Webamp from './webamp.bundle.min.mjs';
import { boardThreads, startView } from './ondrel-view.js';

const params = new URLSearchParams(location.search);
const scale = Math.min(3, Math.max(1, Number(params.get('scale')) || 1));
const state = { view: null, webamp: null, error: null };
window.ondrel = state;  // for the page's tests and the curious

// One visualiser: our canvas over Webamp's (which stays untouched, so Webamp
// may size it as it likes), drawn by the render worker a frame per render().
function createVisualizer(audioContext, canvas) {
  if (state.view) {  // the window was closed and opened again: one visualiser at a time
    state.view.close();
    state.view = null;
    document.getElementById('ondrel-screen')?.remove();
  }
  const ours = document.createElement('canvas');
  ours.id = 'ondrel-screen';
  ours.style.display = 'block';
  canvas.style.display = 'none';
  canvas.after(ours);
  let size = [canvas.width || 275, canvas.height || 232];
  let source = null;
  const silent = new GainNode(audioContext, { gain: 0 });
  silent.connect(audioContext.destination);  // keeps the tap running; Webamp plays the sound itself
  const sizeTo = ([w, h]) => {
    ours.style.width = `${w}px`;
    ours.style.height = `${h}px`;
    if (state.view) state.view.setSize(w * devicePixelRatio, h * devicePixelRatio);
  };
  sizeTo(size);
  startView({ canvas: ours, audioContext, scale, threads: boardThreads(params), frameOnRequest: true })
    .then((view) => {
      state.view = view;
      view.output.connect(silent);
      if (source) source.connect(view.input);
      sizeTo(size);
    })
    .catch((err) => { state.error = String(err.message || err); });
  return {
    connectAudio(node) {
      source = node;
      if (state.view) node.connect(state.view.input);
    },
    setRendererSize(w, h) {
      size = [w, h];
      sizeTo(size);
    },
    render() {
      if (state.view) state.view.render();
    },
    loadPreset() {},  // one scene, no presets
    launchSongTitleAnim() {},
  };
}

const visualiser = { createVisualizer };
visualiser.default = visualiser;

const tracks = [{ metaData: { artist: 'vis_ondrel', title: 'Demo song' }, url: 'demo-song.wav' }];
const webamp = new Webamp({
  initialTracks: tracks,
  windowLayout: {
    main: { position: { top: 20, left: 20 } },
    equalizer: { position: { top: 136, left: 20 } },
    playlist: { position: { top: 252, left: 20 } },
    milkdrop: { position: { top: 20, left: 295 }, size: { extraHeight: 8, extraWidth: 12 } },
  },
  __butterchurnOptions: {
    importButterchurn: () => Promise.resolve(visualiser),
    getPresets: () => Promise.resolve([{ name: 'Brelvix 3Dfx Ondrel', butterchurnPresetObject: {} }]),
    butterchurnOpen: true,
  },
});
state.webamp = webamp;
webamp.renderWhenReady(document.getElementById('app')).then(() => {
  if (params.get('demo') === '1') webamp.play();
});
