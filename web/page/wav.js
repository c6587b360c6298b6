// wav.js: a WAV file (16-bit PCM, stereo) of interleaved samples, for the
// demo song: the page plays it from a Blob, the build writes demo-song.wav.
export function wavBytes(samples, rate) {
  const bytes = new Uint8Array(44 + samples.byteLength);
  const header = new DataView(bytes.buffer);
  const text = (at, s) => { for (let i = 0; i < s.length; ++i) header.setUint8(at + i, s.charCodeAt(i)); };
  text(0, 'RIFF'); header.setUint32(4, 36 + samples.byteLength, true); text(8, 'WAVE');
  text(12, 'fmt '); header.setUint32(16, 16, true); header.setUint16(20, 1, true); header.setUint16(22, 2, true);
  header.setUint32(24, rate, true); header.setUint32(28, rate * 4, true); header.setUint16(32, 4, true);
  header.setUint16(34, 16, true); text(36, 'data'); header.setUint32(40, samples.byteLength, true);
  bytes.set(new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength), 44);
  return bytes;
}
