import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clearSession,
  getUnexpired,
  loadSession,
  loadUsername,
  rememberUsername,
  saveSession,
  setWithExpiry,
} from './sessionStore';

const START = Date.UTC(2026, 0, 5, 8, 0, 0);
const WEEK = 604_800_000;
const MONTH = 2_592_000_000;

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(START);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('records', () => {
  it('writes the JSON text {"data","expire"} with data first', () => {
    setWithExpiry('k', 'v', 1000);
    expect(localStorage.getItem('k')).toBe(`{"data":"v","expire":${START + 1000}}`);
  });

  it('keeps a number as a number', () => {
    setWithExpiry('k', 42, 1000);
    expect(getUnexpired('k')).toBe(42);
  });

  it.each([
    ['not JSON', '{data:'],
    ['JSON text that is a string', '"abc"'],
    ['null', 'null'],
    ['an array', '[1,2]'],
    ['no expire', '{"data":"v"}'],
    ['no data', `{"expire":${START + 1000}}`],
    ['expire as text', `{"data":"v","expire":"${START + 1000}"}`],
    ['data as an object', `{"data":{"a":1},"expire":${START + 1000}}`],
    ['data null', `{"data":null,"expire":${START + 1000}}`],
  ])('reads %s as absent', (_label, text) => {
    localStorage.setItem('k', text);
    expect(getUnexpired('k')).toBeUndefined();
  });

  it('reads a missing record as absent', () => {
    expect(getUnexpired('missing')).toBeUndefined();
  });
});

describe('session', () => {
  it('is valid for 604800000 ms, then absent while its records stay in storage', () => {
    saveSession({ userid: 1001, sessionid: 'S-1' });
    expect(loadSession()).toEqual({ sessionid: 'S-1', userid: 1001 });

    vi.setSystemTime(START + WEEK - 1);
    expect(loadSession()).toEqual({ sessionid: 'S-1', userid: 1001 });

    vi.setSystemTime(START + WEEK);
    expect(loadSession()).toBeUndefined();
    expect(localStorage.getItem('local_userid')).toBe(`{"data":1001,"expire":${START + WEEK}}`);
    expect(localStorage.getItem('local_sessionid')).toBe(`{"data":"S-1","expire":${START + WEEK}}`);
  });

  it('needs both records', () => {
    saveSession({ userid: 'U', sessionid: 'S' });
    localStorage.removeItem('local_sessionid');
    expect(loadSession()).toBeUndefined();

    saveSession({ userid: 'U', sessionid: 'S' });
    setWithExpiry('local_sessionid', 'S', 10);
    vi.setSystemTime(START + 10);
    expect(loadSession()).toBeUndefined();
  });

  it('is not extended by reading it', () => {
    saveSession({ userid: 'U', sessionid: 'S' });
    vi.setSystemTime(START + WEEK / 2);
    loadSession();
    vi.setSystemTime(START + WEEK);
    expect(loadSession()).toBeUndefined();
  });

  it('clearSession removes the session and keeps the account name', () => {
    rememberUsername({ username: 'player01' });
    saveSession({ userid: 'U', sessionid: 'S' });
    clearSession();
    expect(localStorage.getItem('local_userid')).toBeNull();
    expect(localStorage.getItem('local_sessionid')).toBeNull();
    expect(loadSession()).toBeUndefined();
    expect(loadUsername()).toBe('player01');
  });
});

describe('account name', () => {
  it('is remembered for 2592000000 ms', () => {
    rememberUsername({ username: 'player01' });
    vi.setSystemTime(START + MONTH - 1);
    expect(loadUsername()).toBe('player01');
    vi.setSystemTime(START + MONTH);
    expect(loadUsername()).toBeUndefined();
  });
});

describe('damaged storage', () => {
  const E = START + WEEK;
  const sound = (data: unknown, expire: unknown = E) => JSON.stringify({ data, expire });
  const USERID = sound('U-1');
  const SESSIONID = sound('S-1');
  const USERNAME = sound('player01', START + MONTH);

  it.each<[string, string | null, string | null, string | null, boolean, string | undefined]>([
    // label, local_userid, local_sessionid, local_username, session found, name found
    ['all three sound', USERID, SESSIONID, USERNAME, true, 'player01'],
    ['garbage in the session', '\u0000\uFFFD garbage ]]', SESSIONID, USERNAME, false, 'player01'],
    ['garbage everywhere', 'garbage', '%%%', '\uD800', false, undefined],
    ['an empty text', '', SESSIONID, '', false, undefined],
    ['the user id as a list', sound(['U-1']), SESSIONID, USERNAME, false, 'player01'],
    ['the session id as a record', USERID, sound({ id: 'S-1' }), USERNAME, false, 'player01'],
    ['the session id as a truth value', USERID, sound(true), USERNAME, false, 'player01'],
    ['the account name as null', USERID, SESSIONID, sound(null, START + MONTH), true, undefined],
    ['an expiry as text', sound('U-1', String(E)), sound('S-1', String(E)), USERNAME, false, 'player01'],
    ['an expiry far in the future as text', sound('U-1', '99999999999999'), sound('S-1', '99999999999999'), sound('player01', '99999999999999'), false, undefined],
    ['an expiry that JSON reads as Infinity', '{"data":"U-1","expire":1e999}', '{"data":"S-1","expire":1e999}', '{"data":"player01","expire":1e999}', false, undefined],
    ['an expiry as null, a list, a record', sound('U-1', null), sound('S-1', [E]), sound('player01', { at: E }), false, undefined],
    ['a number id that JSON reads as Infinity', '{"data":1e999,"expire":' + E + '}', SESSIONID, USERNAME, false, 'player01'],
    ['records of two different saves', USERID, sound('S-1', E - 1), USERNAME, false, 'player01'],
    ['only the user id', USERID, null, USERNAME, false, 'player01'],
    ['only the session id', null, SESSIONID, null, false, undefined],
  ])('%s: a session %s, a name %s', (_label, userid, sessionid, username, sessionFound, name) => {
    for (const [key, text] of [['local_userid', userid], ['local_sessionid', sessionid], ['local_username', username]] as const) {
      if (text !== null) localStorage.setItem(key, text);
    }
    expect(loadSession()).toEqual(sessionFound ? { userid: 'U-1', sessionid: 'S-1' } : undefined);
    expect(loadUsername()).toBe(name);
  });

  it('reads every truncation of a record as absent', () => {
    for (const record of [USERID, sound(1001), USERNAME]) {
      for (let length = 0; length < record.length; length++) {
        localStorage.setItem('k', record.slice(0, length));
        expect(getUnexpired('k'), record.slice(0, length)).toBeUndefined();
      }
    }
  });

  it('a later save replaces both session records together', () => {
    saveSession({ userid: 'U-1', sessionid: 'S-1' });
    vi.setSystemTime(START + 5);
    saveSession({ userid: 'U-2', sessionid: 'S-2' });
    expect(loadSession()).toEqual({ userid: 'U-2', sessionid: 'S-2' });
    expect(JSON.parse(localStorage.getItem('local_userid')!).expire).toBe(JSON.parse(localStorage.getItem('local_sessionid')!).expire);
  });
});
