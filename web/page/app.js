// app.js: the page (index.html). Plays songs (files, a URL, the demo song) or
// the microphone through WebAudio: source -> the visualisation's tap ->
// volume -> speakers, so the picture follows exactly what plays, before the
// volume as in Winamp. Keys as the desktop host has them. ?demo=1 starts the
// demo song at once where the browser allows autoplay; ?scale=N and
// ?threads=N set the board; ?fps=1 shows the frame rate. The scale, volume
// and frame-rate display are kept for the next visit (localStorage).
import { boardThreads, startView, wavBlob } from './ondrel-view.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const audioContext = new AudioContext({ latencyHint: 'interactive' });
const volume = new GainNode(audioContext, { gain: 0.8 });
volume.connect(audioContext.destination);
const element = new Audio();
element.crossOrigin = 'anonymous';
element.preload = 'auto';
const elementSource = new MediaElementAudioSourceNode(audioContext, { mediaElement: element });

// The scale, volume and frame-rate display the user chose last time (kept in
// this browser only); the query's values come first.
const saved = (() => {
  try { return JSON.parse(localStorage.getItem('vis_ondrel') || '{}'); } catch { return {}; }
})();
function save() {
  try {
    localStorage.setItem('vis_ondrel', JSON.stringify({
      scale: Number($('scale').value), volume: Number($('volume').value), fps: $('show-fps').checked,
    }));
  } catch { /* storage refused: nothing is kept */ }
}
const initialScale = Math.min(3, Math.max(1,
  Number(params.get('scale')) || Number(saved.scale) || (self.crossOriginIsolated ? 2 : 1)));
$('scale').value = String(initialScale);
if (Number.isFinite(saved.volume)) $('volume').value = String(saved.volume);
volume.gain.value = $('volume').value / 100;
const state = { view: null, playlist: [], index: 0, mic: null, demoUrl: null, element };
window.ondrel = state;  // for the page's tests and the curious

function status(text) { $('status').textContent = text; }
function clock(s) {
  if (!Number.isFinite(s)) return '0:00';
  const m = Math.floor(s / 60), r = Math.floor(s % 60);
  return `${m}:${String(r).padStart(2, '0')}`;
}

function showStats(s) {
  $('fps').textContent = `${s.fps.toFixed(1)} fps   frame ${s.frameMs.toFixed(2)} ms ` +
    `(board ${s.renderMs.toFixed(2)}, present ${s.presentMs.toFixed(2)})\n` +
    `${s.width} x ${s.height}, ${s.threaded ? `${s.threads} threads` : 'no threads'}`;
}

async function start() {
  state.view = await startView({
    canvas: $('screen'), audioContext, scale: initialScale, threads: boardThreads(params), onStats: showStats,
  });
  // The worker draws at the canvas's size on the screen, in device pixels.
  const fit = () => {
    const c = $('screen');
    state.view.setSize(c.clientWidth * devicePixelRatio, c.clientHeight * devicePixelRatio);
  };
  new ResizeObserver(fit).observe($('screen'));
  fit();
  elementSource.connect(state.view.input);
  state.view.output.connect(volume);
  if (params.get('fps') === '1' || (saved.fps && params.get('fps') !== '0')) toggleFps(true);
  if (params.get('demo') === '1') await playDemo();
}

function stopMic() {
  if (!state.mic) return;
  state.mic.source.disconnect();
  state.mic.stream.getTracks().forEach((t) => t.stop());
  state.mic = null;
  volume.gain.value = $('volume').value / 100;
}

async function playTrack(i) {
  if (!state.playlist.length) return;
  stopMic();
  state.index = (i + state.playlist.length) % state.playlist.length;
  const track = state.playlist[state.index];
  element.src = track.url;
  state.view.resetAudio();
  status(track.name);
  await play();
}

async function play() {
  if (!state.playlist.length) return playDemo();  // nothing chosen yet: the demo song
  await audioContext.resume();
  try {
    await element.play();
  } catch (err) {
    status(`Press Play to start (${err.message})`);
  }
}

function setPlaylist(tracks) {
  for (const t of state.playlist) if (t.url.startsWith('blob:') && t.url !== state.demoUrl) URL.revokeObjectURL(t.url);
  state.playlist = tracks;
  return playTrack(0);
}

async function playDemo() {
  if (!state.demoUrl) {
    const { demo, rate } = await state.view.demoSong();
    state.demoUrl = URL.createObjectURL(wavBlob(demo, rate));
  }
  await setPlaylist([{ name: 'Demo song', url: state.demoUrl }]);
}

async function useMic() {
  element.pause();
  try {
    // The sound as it is: no echo cancelling, noise suppression or gain control.
    const stream = await navigator.mediaDevices.getUserMedia({
      audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false },
    });
    stopMic();
    const source = new MediaStreamAudioSourceNode(audioContext, { mediaStream: stream });
    source.connect(state.view.input);
    state.mic = { stream, source };
    volume.gain.value = 0;  // no echo of the room through the speakers
    state.view.resetAudio();
    await audioContext.resume();
    status('Microphone');
  } catch (err) {
    status(`No microphone: ${err.message}`);
  }
}

function toggleFps(on) {
  const show = on ?? $('fps').style.display !== 'block';
  $('fps').style.display = show ? 'block' : 'none';
  $('show-fps').checked = show;
  save();
}

function fullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else $('stage').requestFullscreen().catch(() => {});
}

function seekBy(seconds) {
  if (!Number.isFinite(element.duration)) return;
  element.currentTime = Math.min(Math.max(0, element.currentTime + seconds), element.duration);
  state.view.resetAudio();
}

function setVolume(v) {
  $('volume').value = String(Math.min(100, Math.max(0, v)));
  if (!state.mic) volume.gain.value = $('volume').value / 100;
  save();
}

$('choose').onclick = () => $('files').click();
$('files').onchange = () => {
  const files = [...$('files').files];
  if (files.length) setPlaylist(files.map((f) => ({ name: f.name, url: URL.createObjectURL(f) })));
};
$('load-url').onclick = () => {
  const url = $('url').value.trim();
  if (url) setPlaylist([{ name: url, url }]);
};
$('mic').onclick = useMic;
$('demo').onclick = playDemo;
$('play').onclick = () => (element.paused ? play() : element.pause());
$('volume').oninput = () => setVolume(Number($('volume').value));
$('scale').onchange = () => {
  state.view.setScale(Number($('scale').value));
  save();
};
$('show-fps').onchange = () => toggleFps($('show-fps').checked);
$('full').onclick = fullScreen;
$('seek').oninput = () => {
  if (Number.isFinite(element.duration)) {
    element.currentTime = (Number($('seek').value) / 1000) * element.duration;
    state.view.resetAudio();
  }
};
element.addEventListener('timeupdate', () => {
  $('time').textContent = `${clock(element.currentTime)} / ${clock(element.duration)}`;
  if (Number.isFinite(element.duration) && element.duration > 0)
    $('seek').value = String(Math.round((element.currentTime / element.duration) * 1000));
});
element.addEventListener('play', () => { $('play').textContent = 'Pause'; });
element.addEventListener('pause', () => { $('play').textContent = 'Play'; });
element.addEventListener('ended', () => { if (state.playlist.length > 1) playTrack(state.index + 1); });
element.addEventListener('error', () => status(`Cannot play ${state.playlist[state.index]?.name ?? 'this'} in this browser`));

const stage = $('stage');
stage.addEventListener('dragover', (e) => { e.preventDefault(); stage.classList.add('drop'); });
stage.addEventListener('dragleave', () => stage.classList.remove('drop'));
stage.addEventListener('drop', (e) => {
  e.preventDefault();
  stage.classList.remove('drop');
  const files = [...e.dataTransfer.files].filter((f) => !f.type || /^(audio|video)\//.test(f.type));
  if (files.length) setPlaylist(files.map((f) => ({ name: f.name, url: URL.createObjectURL(f) })));
});

// Winamp's keys, as the desktop host has them.
document.addEventListener('keydown', (e) => {
  if (e.target instanceof HTMLInputElement && e.target.type === 'url') return;
  const key = e.key;
  let handled = true;
  if (key === 'Enter' && e.altKey) fullScreen();
  else if (e.ctrlKey || e.metaKey || e.altKey) handled = false;
  else if (key === 'z') playTrack(state.index - 1);
  else if (key === 'b') playTrack(state.index + 1);
  else if (key === 'x') { element.currentTime = 0; state.view.resetAudio(); play(); }
  else if (key === 'c') { if (element.paused) play(); else element.pause(); }
  else if (key === 'v') { element.pause(); element.currentTime = 0; state.view.resetAudio(); }
  else if (key === 'ArrowLeft') seekBy(-5);
  else if (key === 'ArrowRight') seekBy(5);
  else if (key === 'ArrowUp') setVolume(Number($('volume').value) + 5);
  else if (key === 'ArrowDown') setVolume(Number($('volume').value) - 5);
  else if (key === 'f' || key === 'F') toggleFps();
  else if (key === 'F1') $('help').style.display = $('help').style.display === 'block' ? 'none' : 'block';
  else if (key === 'F11') fullScreen();
  else handled = false;
  if (handled) e.preventDefault();
});

start().catch((err) => status(`The visualisation did not start: ${err.message}`));
