// Where a process's memory is, by mapping: /proc/<pid>/smaps summed per mapped file or kind of
// anonymous memory (the heap, unnamed anonymous mappings, shared-memory files), and what grew
// between two readings. WebKit's script heap, Mesa's buffers and decoded pictures are anonymous
// mappings of different sizes and names; the libraries are their files.

/** Proportional set size per mapping name, in KiB. */
export type MappingPss = Record<string, number>;

/** The name a mapping is summed under: its file, or its kind for anonymous memory. */
export function mappingName(header: string): string {
  // start-end perms offset dev inode [name]
  const name = header.split(/\s+/).slice(5).join(' ').replace(/ \(deleted\)$/, '');
  if (name === '') return '[anonymous]';
  if (name.startsWith('/memfd:') || name.startsWith('memfd:')) return `memfd:${name.replace(/^\/?memfd:/, '').replace(/[-_.]?\d+$/, '')}`;
  if (name.startsWith('[stack')) return '[stack]';
  return name;
}

/** Sums the Pss lines of an smaps text per mapping name. */
export function pssByMapping(smaps: string): MappingPss {
  const sums: MappingPss = {};
  let current: string | undefined;
  for (const line of smaps.split('\n')) {
    if (/^[0-9a-f]+-[0-9a-f]+ /.test(line)) {
      current = mappingName(line);
      sums[current] ??= 0;
    } else if (current !== undefined && line.startsWith('Pss:')) {
      sums[current] += Number(/^Pss:\s+(\d+)/.exec(line)?.[1] ?? 0);
    }
  }
  return sums;
}

export interface Growth {
  mapping: string;
  beforeKiB: number;
  afterKiB: number;
}

/** The mappings whose PSS changed the most between two readings, largest change (either way) first. */
export function mappingGrowth(before: MappingPss, after: MappingPss, count = 10): Growth[] {
  const names = new Set([...Object.keys(before), ...Object.keys(after)]);
  return [...names]
    .map((mapping) => ({ mapping, beforeKiB: before[mapping] ?? 0, afterKiB: after[mapping] ?? 0 }))
    .filter((g) => g.afterKiB !== g.beforeKiB)
    .sort((a, b) => Math.abs(b.afterKiB - b.beforeKiB) - Math.abs(a.afterKiB - a.beforeKiB))
    .slice(0, count);
}
