import { afterEach, describe, expect, it } from 'vitest';
import { settings } from '../config/settings';
import {
  buildGameRunUrl,
  gameConfig,
  getAttributionParams,
  getLaunchParams,
  getReferralParams,
  mergeUrlQuery,
  type QueryRecord,
} from './launchParams';

const LAUNCH_QUERY = 'ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&account_id=Q7K&type=微端';

function visit(search: string) {
  window.history.replaceState(null, '', `/index.html${search}`);
}

afterEach(() => visit(''));

// Entries in order, so that key order is part of every comparison.
const entries = (record: object) => Object.entries(record);

describe('reading the page query', () => {
  it.each([
    ['launch query', `?${LAUNCH_QUERY}`, { ad_platform: 'wb', gameid: 'r58kqa2nvw3pe0zt9h00', referfrom: 'lcsingle_exe', account_id: 'Q7K', type: '微端' }],
    ['repeated key becomes a list', '?bd_vid=1&bd_vid=2', { bd_vid: ['1', '2'] }],
    ['"+" is a space, "%2B" a plus', '?q=a+b%2Bc', { q: 'a b+c' }],
    ['key without "=" has no value, "k=" is empty', '?plan_id&k=', { plan_id: null, k: '' }],
    ['only the first "=" splits', '?a=b=c', { a: 'b=c' }],
    ['malformed percent sequence kept as written', '?v=%E5%BE%AE%zz', { v: '微%zz' }],
    ['empty pieces skipped, leading "&" dropped', '?&&a=1&&b=2&', { a: '1', b: '2' }],
    ['fragment ignored', '?a=1#b=2', { a: '1' }],
    ['values stay text', '?n=10&t=true', { n: '10', t: 'true' }],
    ['bracket keys are plain keys under the default rule', '?x[]=1', { 'x[]': '1' }],
    ['no query', '', {}],
  ])('%s', (_name, search, expected) => {
    visit(search);
    expect(entries(getLaunchParams())).toEqual(entries(expected));
  });

  it('reads the address afresh at every call', () => {
    visit('?gameid=G1');
    expect(getLaunchParams().gameid).toBe('G1');
    visit('?gameid=G2');
    expect(getLaunchParams().gameid).toBe('G2');
  });
});

describe('attribution and referral sets', () => {
  it.each([
    ['launch query alone', `?${LAUNCH_QUERY}`, { account_id: 'Q7K', ad_platform: 'wb' }],
    ['sourceid replaces qhclickid', '?qhclickid=Q1&sourceid=S1', { qhclickid: 'S1' }],
    ['empty sourceid keeps qhclickid', '?qhclickid=Q1&sourceid=', { qhclickid: 'Q1' }],
    ['sourceid alone gives qhclickid', '?sourceid=S1', { qhclickid: 'S1' }],
    ['last occurrence wins', '?bd_vid=1&bd_vid=2', { bd_vid: '2' }],
    ['"[]" keys collect a list', '?bd_vid[]=1&bd_vid[]=2', { bd_vid: ['1', '2'] }],
    ['key without "=" is present with no value', '?plan_id', { plan_id: null }],
    [
      'listed order, other keys dropped',
      '?gdt_vid=g&zz=1&ad_platform=wb&bd_vid=b&qz_gdt=q&module_id=m',
      { bd_vid: 'b', module_id: 'm', ad_platform: 'wb', qz_gdt: 'q', gdt_vid: 'g' },
    ],
  ])('%s', (_name, search, expected) => {
    visit(search);
    expect(entries(getAttributionParams())).toEqual(entries(expected));
  });

  it('always has the four referral keys in order', () => {
    visit(`?${LAUNCH_QUERY}`);
    expect(entries(getReferralParams())).toEqual([
      ['referfrom', 'lcsingle_exe'],
      ['aidfrom', undefined],
      ['actfrom', undefined],
      ['lcgame_act_no', undefined],
    ]);
  });
});

describe('mergeUrlQuery', () => {
  it.each([
    ['empty value removes, keys ascend, fragment dropped', 'hxqd://localhost/index.html?b=2&a=1#top', '?c=3&a=', 'hxqd://localhost/index.html?b=2&c=3'],
    ['nothing to merge into an address without query', 'hxqd://localhost/index.html', '', 'hxqd://localhost/index.html'],
    ['present values replace, missing ones keep', '/p?a=1&b=2', '/q?b=3', '/p?a=1&b=3'],
    ['a key without "=" removes', '/p?a=1&b=2', '/q?a', '/p?b=2'],
    ['order by character code: upper case, "_", lower case', '/p?b=1', '?_c=2&A=3&a=4', '/p?A=3&_c=2&a=4&b=1'],
    ['lists are written one pair per element', '/p', '?x=1&x=2', '/p?x=1&x=2'],
  ])('%s', (_name, address, source, expected) => {
    expect(mergeUrlQuery(address, source)).toBe(expected);
  });

  it.each([
    ['record source, undefined keeps', '/p?a=1', { a: undefined, b: 'x y' }, '/p?a=1&b=x%20y'],
    ['null removes', '/p?a=1&b=2', { a: null }, '/p?b=2'],
    ['list elements merged element by element, empty ones dropped', '/p?x=1&x=2', { x: [undefined, '', '3'] }, '/p?x=1&x=3'],
    ['strict encoding of !\'()* with upper-case hex', '/p', { v: "!'()*~-_." }, '/p?v=%21%27%28%29%2A~-_.'],
    ['non-ASCII as UTF-8', '/p', { type: '微端' }, '/p?type=%E5%BE%AE%E7%AB%AF'],
  ] as [string, string, QueryRecord, string][])('%s', (_name, address, query, expected) => {
    expect(mergeUrlQuery(address, { query })).toBe(expected);
  });

  it('leaves the record it merges from as it was', () => {
    const query: QueryRecord = { x: ['3', undefined], y: null };
    mergeUrlQuery('/p?x=1&x=2&x=4', { query });
    expect(query).toEqual({ x: ['3', undefined], y: null });
    expect(mergeUrlQuery('/p?x=1&x=2&x=4', { query })).toBe('/p?x=3&x=2&x=4');
  });
});

describe('buildGameRunUrl', () => {
  const gameRun = `${new URL(settings.hosts.web).origin}/gamerun?`;

  it('carries the launch query and the sign-in entries, keys ascending', () => {
    visit(`?${LAUNCH_QUERY}`);
    const address = buildGameRunUrl({ userid: 'u1', sessionid: 's1', realnameType: '3', lcgame_act_no: gameConfig.lcgame_act_no });
    expect(address).toBe(
      `${gameRun}account_id=Q7K&ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&lcgame_act_no=rookie&realnameType=3` +
        '&referfrom=lcsingle_exe&sessionid=s1&type=%E5%BE%AE%E7%AB%AF&userid=u1',
    );
  });

  it.each([
    ['empty gameid falls back to game_id', '?gameid=&game_id=G7', 'gameid=G7'],
    ['gameid preferred over game_id', '?gameid=G1&game_id=G7', 'gameid=G1'],
    ['no query gives a bare "?"', '', ''],
    ['attribution key without value left out', '?plan_id&gameid=G1', 'gameid=G1'],
    ['extra-free call keeps the page lcgame_act_no', '?lcgame_act_no=a1', 'lcgame_act_no=a1'],
    ['sourceid becomes qhclickid', '?sourceid=S1&qhclickid=Q1', 'qhclickid=S1'],
  ])('%s', (_name, search, query) => {
    visit(search);
    expect(buildGameRunUrl()).toBe(gameRun + query);
  });

  it('lets extra entries replace page entries', () => {
    visit('?lcgame_act_no=a1&type=t');
    expect(buildGameRunUrl({ lcgame_act_no: 'rookie', type: undefined })).toBe(`${gameRun}lcgame_act_no=rookie`);
  });
});

describe('gameConfig', () => {
  it('holds the build-time game settings', () => {
    expect(gameConfig).toEqual({ page_logo: settings.pageLogo, lcgame_act_no: 'rookie', login_type: 'username' });
  });
});
