import { describe, expect, it } from 'vitest';
import { bannerListOf, newsListOf } from './replyShapes';

const NEWS = { id: 7, title: '新闻', top: 1, onlineTime: '2026-03-05' };

describe('bannerListOf', () => {
  it.each<[string, unknown, unknown[]]>([
    ['a good list, in order', [{ id: 1, url: 'a.png' }, { id: 'b', url: 'b.png', extra: true }], [{ id: 1, url: 'a.png' }, { id: 'b', url: 'b.png', extra: true }]],
    ['a reply that is not a list', { list: [{ id: 1, url: 'a.png' }] }, []],
    ['no reply', undefined, []],
    ['text', 'a.png', []],
    ['null and a bare id among good entries', [null, { id: 1 }, { id: 2, url: 'b.png' }], [{ id: 2, url: 'b.png' }]],
    ['entries of other types', [1, 'x', [], true, { id: 3, url: 'c.png' }], [{ id: 3, url: 'c.png' }]],
    ['an id that is no key', [{ id: null, url: 'a.png' }, { id: {}, url: 'b.png' }, { id: '', url: 'c.png' }, { id: Number.NaN, url: 'd.png' }], []],
    ['a url that is not text', [{ id: 1, url: 5 }, { id: 2, url: '' }, { id: 3, url: { href: 'x' } }], []],
    ['a repeated id: the first is kept', [{ id: 1, url: 'a.png' }, { id: '1', url: 'b.png' }, { id: 1, url: 'c.png' }], [{ id: 1, url: 'a.png' }]],
  ])('%s', (_label, reply, expected) => {
    expect(bannerListOf(reply)).toEqual(expected);
  });
});

describe('newsListOf', () => {
  it.each<[string, unknown, unknown[]]>([
    ['a good page', { list: [NEWS, { ...NEWS, id: 8, onlineTime: 1_772_668_800_000 }], total: 2 }, [NEWS, { ...NEWS, id: 8, onlineTime: 1_772_668_800_000 }]],
    ['the reply seen in the field', { list: [null, { id: 1 }] }, []],
    ['a page without a list', { total: 3 }, []],
    ['a list instead of a page', [NEWS], []],
    ['no reply', null, []],
    ['a title that is not text', { list: [{ ...NEWS, title: { text: 'x' } }, { ...NEWS, id: 9, title: 5 }] }, []],
    ['a date of another kind', { list: [{ ...NEWS, onlineTime: null }, { ...NEWS, id: 9, onlineTime: ['2026'] }, { ...NEWS, id: 10, onlineTime: Infinity }] }, []],
    ['one bad entry among good ones', { list: [NEWS, 'x', { ...NEWS, id: 9 }] }, [NEWS, { ...NEWS, id: 9 }]],
    ['a repeated id: the first is kept', { list: [NEWS, { ...NEWS, title: 'again' }] }, [NEWS]],
  ])('%s', (_label, reply, expected) => {
    expect(newsListOf(reply)).toEqual(expected);
  });
});
