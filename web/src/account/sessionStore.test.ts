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
