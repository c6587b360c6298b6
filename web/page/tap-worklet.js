// tap-worklet.js: the audio tap. An AudioWorklet processor that passes its
// input through unchanged and sends copies of it, as interleaved stereo
// blocks, to the render worker (over the port it is given), so the spectrum
// is computed from exactly the audio that plays.
const kBlockFrames = 512;

class OndrelTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.worker = null;
    this.block = new Float32Array(2 * kBlockFrames);
    this.filled = 0;
    this.port.onmessage = (e) => {
      if (e.data && e.data.worker) this.worker = e.data.worker;
    };
  }

  process(inputs, outputs) {
    const input = inputs[0], output = outputs[0];
    for (let c = 0; c < output.length; ++c) {
      if (input.length) output[c].set(input[Math.min(c, input.length - 1)]);
      else output[c].fill(0);
    }
    if (!this.worker) return true;
    const left = input[0], right = input[1] || input[0];
    const frames = left ? left.length : 128;
    for (let i = 0; i < frames; ++i) {
      this.block[2 * this.filled] = left ? left[i] : 0;
      this.block[2 * this.filled + 1] = right ? right[i] : 0;
      if (++this.filled === kBlockFrames) {
        this.worker.postMessage({ audio: this.block, frames: kBlockFrames, rate: sampleRate }, [this.block.buffer]);
        this.block = new Float32Array(2 * kBlockFrames);
        this.filled = 0;
      }
    }
    return true;
  }
}

registerProcessor('ondrel-tap', OndrelTap);
