// Runs the serving benchmark (Google Benchmark, bench/serving) once: three repetitions, medians
// of processor time. Serving every embedded asset against plain brotli decoding of the same bytes
// into new buffers; decoding into warm buffers (the decoder alone) for information.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const exec = promisify(execFile);

interface BenchmarkRun {
  run_name: string;
  aggregate_name?: string;
  cpu_time: number;
}

export interface ServingTimes {
  serveUs: number;
  plainUs: number;
  warmUs: number;
  ratio: number;
}

export async function servingRatio(binary: string, minSeconds: number): Promise<ServingTimes> {
  const { stdout } = await exec(
    binary,
    ['--benchmark_format=json', `--benchmark_min_time=${minSeconds}`, '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true'],
    { maxBuffer: 16 * 1024 * 1024 },
  );
  const runs = (JSON.parse(stdout) as { benchmarks: BenchmarkRun[] }).benchmarks;
  const time = (name: string) => {
    const run = runs.find((r) => r.run_name === name && r.aggregate_name === 'median');
    if (!run) throw new Error(`the serving benchmark printed no median for ${name}`);
    return run.cpu_time;
  };
  const serveUs = time('ServeEveryAsset');
  const plainUs = time('PlainBrotliDecode');
  return { serveUs, plainUs, warmUs: time('PlainBrotliDecodeWarmBuffers'), ratio: serveUs / plainUs };
}
