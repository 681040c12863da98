// The stand-in game's opening clip: two seconds of H.264 video (a test pattern, 320 × 240) with
// AAC sound in an MP4 file, made once per simulator run with GStreamer's command-line tool (the
// media plugins that the program's webview plays it with also make it). Nothing binary is kept
// in the repository.
import { execFile } from 'node:child_process';
import { existsSync, readFileSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

const exec = promisify(execFile);

export const CLIP_WIDTH = 320;
export const CLIP_HEIGHT = 240;
const SECONDS = 2;
const FRAME_RATE = 25;
const SAMPLE_RATE = 44_100;
/** Samples per buffer of audiotestsrc's default. */
const SAMPLES_PER_BUFFER = 1024;

/** The gst-launch-1.0 pipeline: moov first ("faststart"), so playback needs no seek to the end. */
export function clipPipeline(file: string): string[] {
  const frames = SECONDS * FRAME_RATE;
  const audioBuffers = Math.ceil((SECONDS * SAMPLE_RATE) / SAMPLES_PER_BUFFER);
  return [
    '-q',
    'mp4mux', 'name=mux', 'faststart=true', '!', 'filesink', `location=${file}`,
    'videotestsrc', `num-buffers=${frames}`, '!',
    `video/x-raw,width=${CLIP_WIDTH},height=${CLIP_HEIGHT},framerate=${FRAME_RATE}/1,format=I420`, '!',
    'x264enc', 'tune=zerolatency', 'speed-preset=ultrafast', 'bitrate=150', '!', 'video/x-h264,profile=constrained-baseline', '!',
    'h264parse', '!', 'mux.',
    'audiotestsrc', `num-buffers=${audioBuffers}`, 'wave=sine', 'freq=440', '!',
    `audio/x-raw,rate=${SAMPLE_RATE},channels=2`, '!', 'audioconvert', '!',
    'avenc_aac', 'bitrate=64000', '!', 'aacparse', '!', 'mux.',
  ];
}

/** Makes the clip in `folder` the first time it is asked for; later calls share the result. */
export class OpeningClip {
  private made: Promise<Buffer> | undefined;

  constructor(private readonly folder: string) {}

  bytes(): Promise<Buffer> {
    this.made ??= this.make().catch((error: unknown) => {
      this.made = undefined; // a later request tries again
      throw error;
    });
    return this.made;
  }

  private async make(): Promise<Buffer> {
    const file = join(this.folder, 'opening.mp4');
    if (!existsSync(file)) {
      const partial = `${file}.partial`;
      await exec('gst-launch-1.0', clipPipeline(partial), { timeout: 60_000 });
      renameSync(partial, file);
    }
    return readFileSync(file);
  }
}
