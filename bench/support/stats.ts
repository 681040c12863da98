// Per-round figures summed up as median, minimum and maximum, and the table the runner prints.

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export interface Figure {
  name: string;
  /** What the ratio is: "program ÷ reference", "bytes", ... */
  measure: string;
  /** One value per round (a single value for figures that do not vary between rounds). */
  values: number[];
  /** The goal: the median must be at most this; none for figures kept for information. */
  atMost?: number;
  /** A goal the other way, for figures where more is better (a speed-up): the median must be at least this. */
  atLeast?: number;
  digits: number;
  /** The absolute figures behind the ratio (medians), for the notes under the table. */
  context?: string;
}

export function verdict(figure: Figure): string {
  if ((figure.atMost === undefined && figure.atLeast === undefined) || figure.values.length === 0) return '—';
  const value = median(figure.values);
  const met = (figure.atMost === undefined || value <= figure.atMost) && (figure.atLeast === undefined || value >= figure.atLeast);
  return met ? 'met' : 'not met';
}

function goal(figure: Figure): string {
  const bounds = [
    figure.atLeast === undefined ? undefined : `≥ ${format(figure.atLeast, figure.digits)}`,
    figure.atMost === undefined ? undefined : `≤ ${format(figure.atMost, figure.digits)}`,
  ].filter((bound) => bound !== undefined);
  return bounds.length ? bounds.join(', ') : '—';
}

function format(value: number, digits: number): string {
  return value.toLocaleString('en-US', { minimumFractionDigits: digits, maximumFractionDigits: digits });
}

/** The table as Markdown, which reads as plain text in a terminal too. */
export function table(figures: Figure[]): string {
  const rows = figures.map((f) => {
    const cell = (v: number) => (f.values.length ? format(v, f.digits) : 'n/a');
    return [
      f.name,
      f.measure,
      cell(median(f.values)),
      cell(Math.min(...f.values)),
      cell(Math.max(...f.values)),
      goal(f),
      verdict(f),
    ];
  });
  const header = ['figure', 'measure', 'median', 'min', 'max', 'goal', 'goal met'];
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  const line = (cells: string[]) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
  return [line(header), line(widths.map((w) => '-'.repeat(w))), ...rows.map(line)].join('\n');
}
