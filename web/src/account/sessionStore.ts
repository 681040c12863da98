// Records the launcher keeps across restarts in the front end's local storage: the signed-in
// session (user id and session id) and the last account name typed. Each record is the JSON text
// {"data", "expire"}; an expired or unreadable record reads as absent and is left where it is.

/** A stored value: text, or a number where the account service sent one. */
export type StoredValue = string | number;

export interface StoredSession {
  sessionid: StoredValue;
  userid: StoredValue;
}

export const SESSION_LIFETIME_MS = 604_800_000; // 7 days
export const USERNAME_LIFETIME_MS = 2_592_000_000; // 30 days

const USERID_KEY = 'local_userid';
const SESSIONID_KEY = 'local_sessionid';
const USERNAME_KEY = 'local_username';

export function setWithExpiry(key: string, value: StoredValue, lifetimeMs: number): void {
  // Member order is part of the record format: "data" first, then "expire".
  localStorage.setItem(key, JSON.stringify({ data: value, expire: Date.now() + lifetimeMs }));
}

/** The record's value while it is valid; absent when missing, expired or not a record at all. */
export function getUnexpired(key: string): StoredValue | undefined {
  const text = localStorage.getItem(key);
  if (text === null) return undefined;
  const record = parseRecord(text);
  if (record === undefined || record.expire <= Date.now()) return undefined;
  return record.data;
}

export function removeEntry(key: string): void {
  localStorage.removeItem(key);
}

export function saveSession({ userid, sessionid }: StoredSession): void {
  setWithExpiry(USERID_KEY, userid, SESSION_LIFETIME_MS);
  setWithExpiry(SESSIONID_KEY, sessionid, SESSION_LIFETIME_MS);
}

/** The stored session, only when both of its records are valid. */
export function loadSession(): StoredSession | undefined {
  const userid = getUnexpired(USERID_KEY);
  const sessionid = getUnexpired(SESSIONID_KEY);
  if (userid === undefined || sessionid === undefined) return undefined;
  return { sessionid, userid };
}

export function rememberUsername({ username }: { username: string }): void {
  setWithExpiry(USERNAME_KEY, username, USERNAME_LIFETIME_MS);
}

export function loadUsername(): StoredValue | undefined {
  return getUnexpired(USERNAME_KEY);
}

/** Signs out: the session goes, the remembered account name stays. */
export function clearSession(): void {
  removeEntry(USERID_KEY);
  removeEntry(SESSIONID_KEY);
}

function parseRecord(text: string): { data: StoredValue; expire: number } | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return undefined;
  const { data, expire } = parsed as Record<string, unknown>;
  if (typeof expire !== 'number' || Number.isNaN(expire)) return undefined;
  if (typeof data !== 'string' && typeof data !== 'number') return undefined;
  return { data, expire };
}
