// Runs the serving benchmark (Google Benchmark, bench/serving) once and returns the ratio of
// serving every embedded asset to plain brotli decoding of the same bytes, by processor time.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const exec = promisify(execFile);

interface BenchmarkRun {
  name: string;
  cpu_time: number;
  real_time: number;
  time_unit: string;
}

export interface ServingTimes {
  serveUs: number;
  plainUs: number;
  ratio: number;
}

export async function servingRatio(binary: string, minSeconds: number): Promise<ServingTimes> {
  const { stdout } = await exec(binary, ['--benchmark_format=json', `--benchmark_min_time=${minSeconds}`], {
    maxBuffer: 16 * 1024 * 1024,
  });
  const runs = (JSON.parse(stdout) as { benchmarks: BenchmarkRun[] }).benchmarks;
  const time = (name: string) => {
    const run = runs.find((r) => r.name === name);
    if (!run) throw new Error(`the serving benchmark printed no ${name}`);
    return run.cpu_time;
  };
  const serveUs = time('ServeEveryAsset');
  const plainUs = time('PlainBrotliDecode');
  return { serveUs, plainUs, ratio: serveUs / plainUs };
}
