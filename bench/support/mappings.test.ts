import { describe, expect, it } from 'vitest';
import { mappingGrowth, mappingName, pssByMapping } from './mappings.ts';

const header = (name: string) => `7f0000000000-7f0000100000 rw-p 00000000 00:00 0                          ${name}`.trimEnd();

describe('mappingName', () => {
  it.each([
    ['', '[anonymous]'],
    ['[heap]', '[heap]'],
    ['[stack:1234]', '[stack]'],
    ['/usr/lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0.19.6', '/usr/lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0.19.6'],
    ['/memfd:WebKitSharedMemory (deleted)', 'memfd:WebKitSharedMemory'],
    ['/memfd:gdk-wayland-12 (deleted)', 'memfd:gdk-wayland'],
    ['/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'],
  ])('%j is summed as %j', (name, expected) => {
    expect(mappingName(header(name))).toBe(expected);
  });
});

const SMAPS = [
  header(''),
  'Size:               1024 kB',
  'Rss:                 512 kB',
  'Pss:                 500 kB',
  header('[heap]'),
  'Pss:                 300 kB',
  'Pss_Dirty:           300 kB',
  header(''),
  'Pss:                  24 kB',
  header('/memfd:WebKitSharedMemory (deleted)'),
  'Pss:                  64 kB',
  header('/memfd:WebKitSharedMemory (deleted)'),
  'Pss:                  64 kB',
  '',
].join('\n');

describe('pssByMapping', () => {
  it('sums Pss (not Pss_Dirty or Rss) per mapping name', () => {
    expect(pssByMapping(SMAPS)).toEqual({ '[anonymous]': 524, '[heap]': 300, 'memfd:WebKitSharedMemory': 128 });
  });
});

describe('mappingGrowth', () => {
  it('lists what changed, largest change first, growth or shrinkage, new and gone mappings too', () => {
    const before = { '[anonymous]': 1000, '[heap]': 300, libA: 50, gone: 40 };
    const after = { '[anonymous]': 9000, '[heap]': 290, libA: 50, fresh: 700 };
    expect(mappingGrowth(before, after)).toEqual([
      { mapping: '[anonymous]', beforeKiB: 1000, afterKiB: 9000 },
      { mapping: 'fresh', beforeKiB: 0, afterKiB: 700 },
      { mapping: 'gone', beforeKiB: 40, afterKiB: 0 },
      { mapping: '[heap]', beforeKiB: 300, afterKiB: 290 },
    ]);
    expect(mappingGrowth(before, after, 1)).toHaveLength(1);
  });
});
