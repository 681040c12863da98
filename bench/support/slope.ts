// How fast memory grows over a long run: the least-squares line through samples taken at a steady
// pace, as MiB per hour. One reading of a web process's memory moves with its garbage collections
// and caches; the line through an hour of them is the growth that stays.

export interface Sample {
  /** Time since the run began, in milliseconds. */
  ms: number;
  mib: number;
}

const MS_PER_HOUR = 3_600_000;

/** Slope of the least-squares line through the samples, in MiB per hour. */
export function slopePerHour(samples: readonly Sample[]): number {
  if (samples.length < 2) throw new Error(`a slope needs two samples or more, not ${samples.length}`);
  const n = samples.length;
  const meanT = samples.reduce((sum, s) => sum + s.ms, 0) / n;
  const meanY = samples.reduce((sum, s) => sum + s.mib, 0) / n;
  let covariance = 0;
  let variance = 0;
  for (const s of samples) {
    covariance += (s.ms - meanT) * (s.mib - meanY);
    variance += (s.ms - meanT) ** 2;
  }
  if (variance === 0) throw new Error('a slope needs samples taken at two different times');
  return (covariance / variance) * MS_PER_HOUR;
}

/** The samples taken once the warm-up was over (at `warmUpMs` or later). */
export function afterWarmUp<T extends Sample>(samples: readonly T[], warmUpMs: number): T[] {
  return samples.filter((s) => s.ms >= warmUpMs);
}
